#pragma once

// Building the controls that the forms share: their fonts, the drop-down combo
// box that takes typed text, and label-and-field pairs in a grid.

#include <QFont>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

// "宋体", 10.8 point, bold: labels, fields and frame captions.
QFont FieldFont();

// "MS Sans Serif", 12 point: the record browsers' push buttons.
QFont ButtonFont();

QLabel* NewLabel(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* NewLineEdit(const QString& objectName, QWidget* parent);
QPushButton* NewPushButton(const QString& objectName, const QString& caption, QWidget* parent);

// The buttons side by side, in order, centred below a form's fields.
QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons);

// A drop-down combo box whose text may also be typed, and is kept as typed: no
// inline completion from the list, and Return does not add the text to the list.
// Typed text is never a pick: `activated` comes from choosing in the list only,
// not from leaving the box with a text that happens to equal an item.
QComboBox* NewTypedComboBox(const QString& objectName, QWidget* parent);

// Appends `items` to the list and leaves the text on show as it was (appending
// to an empty list would otherwise put its first item there).
void AppendItemsKeepingText(QComboBox* combo, const QStringList& items);

// Puts `label` and, to its right, `field` into pair `column` (0 = left) of `row`;
// the label becomes the field's buddy so that assistive tools find the field by it.
void PlaceField(QGridLayout* grid, int row, int column, QLabel* label, QWidget* field);

}  // namespace velmora
