#pragma once

// Building the controls that the forms share: their fonts and colours, push
// buttons, the drop-down combo box that takes typed text, and label-and-field pairs
// in a grid.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "data/record_rules.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace velmora {

// The most characters a one-line field takes. Stated, not left to Qt's default,
// which cuts a longer paste off without a word: a paste or keystroke beyond the
// limit is cut there, never inside a character, and the user is told so.
inline constexpr int kFieldMaxLength = static_cast<int>(data::kFieldMaxLength);

// "宋体", 10.8 point, bold: labels, fields and frame captions.
QFont FieldFont();

// "MS Sans Serif", 12 point: the record browsers' push buttons.
QFont ButtonFont();

// Takes out a NUL character that a paste brings into the box, and says so; the
// line edits made here do the same.
void RefuseNul(QPlainTextEdit* box);

QLabel* NewLabel(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* NewLineEdit(const QString& objectName, QWidget* parent);
// A line edit that shows each character of its text as "*".
QLineEdit* NewPasswordEdit(const QString& objectName, QWidget* parent);
// Return or Enter presses the button while it has the focus, as Space does; in a
// dialog it is the default button while it has the focus.
QPushButton* NewPushButton(const QString& objectName, const QString& caption, QWidget* parent);

// The contrast of two colours as accessibility guidelines measure it, from 1 (alike)
// to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast of a disabled control's text against its background.
inline constexpr double kReadableContrast = 4.5;

// Gives `window` and everything in it disabled colours that stay readable: every
// disabled text colour whose contrast against its background is below
// kReadableContrast is moved towards black (or white, on a dark background) until it
// is not. The controls still look disabled, and the enabled colours stay as they are.
void UseReadableDisabledColours(QWidget& window);

// The buttons side by side, in order, centred below a form's fields.
QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons);

// A drop-down combo box whose text may also be typed, and is kept as typed: no
// inline completion from the list, Return does not add the text to the list, and
// typing an entry of the list does not choose it. Only a pick from the list (or
// with the arrow keys) emits `activated`.
QComboBox* NewTypedComboBox(const QString& objectName, QWidget* parent);

// Puts `label` and, to its right, `field` into pair `column` (0 = left) of `row`;
// the label becomes the field's buddy so that assistive tools find the field by it.
void PlaceField(QGridLayout* grid, int row, int column, QLabel* label, QWidget* field);

}  // namespace velmora
