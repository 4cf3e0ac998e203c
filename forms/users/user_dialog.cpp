/*
 * Gives a window the shared look of the user dialogs: a grid of labelled boxes above a row of
 * buttons. The caller creates the widgets and connects the buttons.
 */
#include "user_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "forms/common/controls.h"

namespace velmora {

namespace {

constexpr int kBoxWidth = 180;

}  // namespace

void BuildUserDialog(QWidget& dialog, const QString& name, const QString& caption,
                     std::initializer_list<LabelledBox> rows,
                     std::initializer_list<QPushButton*> buttons) {
  dialog.setObjectName(name);
  dialog.setWindowTitle(caption);
  // The window must therefore be created with new; one on the stack would be deleted twice.
  dialog.setAttribute(Qt::WA_DeleteOnClose);
  dialog.setFont(FieldFont());

  auto* fields = new QGridLayout;
  int row = 0;
  for (const LabelledBox& entry : rows) {
    entry.box->setMinimumWidth(kBoxWidth);
    PlaceField(fields, row++, 0, entry.label, entry.box);
  }
  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(fields);
  column->addLayout(CentredButtonRow(buttons));
}

}  // namespace velmora
