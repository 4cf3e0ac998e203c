#include "controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

QFont FieldFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSizeF(10.8);
  font.setBold(true);
  return font;
}

QFont ButtonFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(12);
  return font;
}

QLabel* NewLabel(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(objectName);
  return label;
}

QLineEdit* NewLineEdit(const QString& objectName, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  return edit;
}

QPushButton* NewPushButton(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(objectName);
  return button;
}

QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch();
  return row;
}

QComboBox* NewTypedComboBox(const QString& objectName, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(objectName);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  // Qt makes an item current and emits `activated` when editing ends on a text
  // equal to that item: typed text would then act as a pick.
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  return combo;
}

void AppendItemsKeepingText(QComboBox* combo, const QStringList& items) {
  const QString shown = combo->currentText();
  combo->addItems(items);
  combo->setEditText(shown);
}

void PlaceField(QGridLayout* grid, int row, int column, QLabel* label, QWidget* field) {
  label->setBuddy(field);
  grid->addWidget(label, row, 2 * column);
  grid->addWidget(field, row, 2 * column + 1);
}

}  // namespace velmora
