#include "controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "message_box.h"

namespace velmora {

namespace {

// The application's style, masking passwords with "*".
class PasswordCharacterStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

const QString kNulRemoved = QStringLiteral("输入的内容含有空字符（NUL），已被去掉。");

// A NUL (from a paste) would be stored cut or with a tail nobody sees.
void refuseNul(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    if (!text.contains(QChar::Null)) return;
    const int cursor = edit->cursorPosition() -
                       static_cast<int>(text.left(edit->cursorPosition()).count(QChar::Null));
    edit->setText(QString(text).remove(QChar::Null));
    edit->setCursorPosition(cursor);
    WarningBox(edit->window(), kNulRemoved);
  });
}

void limitLength(QLineEdit* edit) {
  refuseNul(edit);
  edit->setMaxLength(kFieldMaxLength);
  QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
    // The cut may fall between the two halves of a character outside the BMP.
    if (const QString text = edit->text(); !text.isEmpty() && text.back().isHighSurrogate())
      edit->setText(text.chopped(1));
    WarningBox(edit->window(),
               QStringLiteral("输入的内容超过%1个字符，超出的部分未被接受。").arg(kFieldMaxLength));
  });
}

}  // namespace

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

void RefuseNul(QPlainTextEdit* box) {
  QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
    const QString text = box->toPlainText();
    if (!text.contains(QChar::Null)) return;
    box->setPlainText(QString(text).remove(QChar::Null));
    box->moveCursor(QTextCursor::End);
    WarningBox(box->window(), kNulRemoved);
  });
}

QLabel* NewLabel(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(objectName);
  return label;
}

QLineEdit* NewLineEdit(const QString& objectName, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  limitLength(edit);
  return edit;
}

QLineEdit* NewPasswordEdit(const QString& objectName, QWidget* parent) {
  QLineEdit* edit = NewLineEdit(objectName, parent);
  edit->setEchoMode(QLineEdit::Password);
  // A style rather than a style sheet: a widget with a style sheet no longer takes
  // the font its form sets.
  auto* style = new PasswordCharacterStyle;
  style->setParent(edit);
  edit->setStyle(style);
  return edit;
}

QPushButton* NewPushButton(const QString& objectName, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(objectName);
  // Outside a dialog a push button takes only Space unless it is auto-default.
  button->setAutoDefault(true);
  return button;
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double channel) {
      return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void UseReadableDisabledColours(QWidget& window) {
  struct Pair {
    QPalette::ColorRole text;
    QPalette::ColorRole background;
  };
  // Fields, labels and check boxes, buttons, and the chosen entry of a list.
  constexpr Pair kPairs[] = {{QPalette::Text, QPalette::Base},
                             {QPalette::WindowText, QPalette::Window},
                             {QPalette::ButtonText, QPalette::Button},
                             {QPalette::HighlightedText, QPalette::Highlight}};
  QPalette palette = window.palette();
  for (const Pair& pair : kPairs) {
    const QColor background = palette.color(QPalette::Disabled, pair.background);
    QColor text = palette.color(QPalette::Disabled, pair.text);
    const QColor goal = background.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    // Steps of a twentieth of the way: the least change that reads, never past the goal.
    for (int step = 1; ContrastRatio(text, background) < kReadableContrast && step <= 20; ++step) {
      const QColor from = palette.color(QPalette::Disabled, pair.text);
      const double t = step / 20.0;
      text =
          QColor::fromRgbF(static_cast<float>(from.redF() + (goal.redF() - from.redF()) * t),
                           static_cast<float>(from.greenF() + (goal.greenF() - from.greenF()) * t),
                           static_cast<float>(from.blueF() + (goal.blueF() - from.blueF()) * t));
    }
    palette.setColor(QPalette::Disabled, pair.text, text);
  }
  window.setPalette(palette);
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
  limitLength(combo->lineEdit());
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
