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
  // Stated, not left unset: an unset weight is taken from the parent, whose field font is bold.
  font.setBold(false);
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
  // On Return or on leaving the field, QComboBox looks the typed text up in the
  // list and, when it is there, makes that entry current and emits `activated` as
  // if it had been picked.
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  return combo;
}

void PlaceField(QGridLayout* grid, int row, int column, QLabel* label, QWidget* field) {
  label->setBuddy(field);
  grid->addWidget(label, row, 2 * column);
  grid->addWidget(field, row, 2 * column + 1);
}

}  // namespace velmora
