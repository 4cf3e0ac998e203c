/*
 * Stands in for the user and for the user's eyes in GUI tests. The recorder takes over the message
 * box handler, so code that would stop at a box gets an answer at once. The typing helpers send
 * key events to the widget that really takes the text, which for an editable combo box is its line
 * edit. FontFault and ProgramOutput report trouble as text that a test can compare.
 */
#include "gui.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace velmora::test {

MessageBoxRecorder::MessageBoxRecorder() {
  // The handler points at this object, so it must be removed before the object goes. The
  // destructor sets an empty handler, not an earlier one, so recorders do not nest.
  SetMessageBoxHandler([this](const MessageBoxRequest& request) {
    // `watched_` is a QPointer: a window destroyed in the meantime counts as not visible.
    boxes_.append({request.icon, request.buttons, request.caption, request.text,
                   watched_ && watched_->isVisible()});
    return answers_.isEmpty() ? true : answers_.takeFirst();
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler({}); }

void MessageBoxRecorder::watch(const QWidget* window) { watched_ = window; }

QStringList MessageBoxRecorder::texts() const {
  QStringList texts;
  for (const auto& box : boxes_) texts.append(box.text);
  return texts;
}

void TypeText(QWidget* widget, const QString& text) {
  widget->setFocus(Qt::OtherFocusReason);
  QWidget* target = widget;
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    target = combo->lineEdit();
  // One key event per character: a character outside the BMP is sent whole, as a
  // keyboard or input method sends it (a lone surrogate half is refused as input).
  for (char32_t c : text.toUcs4()) {
    // A line break goes as the Return key, so in a single-line field it acts as Enter and adds no
    // text.
    if (c == U'\n')
      QTest::keyClick(target, Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
  }
}

void ReplaceText(QWidget* widget, const QString& text) {
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    combo->lineEdit()->selectAll();
  else if (auto* line = qobject_cast<QLineEdit*>(widget))
    line->selectAll();
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
    plain->selectAll();
  else if (auto* rich = qobject_cast<QTextEdit*>(widget))
    rich->selectAll();
  // Typing an empty text would send no key and leave the old text selected but in place, so Delete
  // removes it.
  if (text.isEmpty()) {
    QWidget* target = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
      target = combo->lineEdit();
    QTest::keyClick(target, Qt::Key_Delete);
    return;
  }
  TypeText(widget, text);
}

void PasteText(QWidget* widget, const QString& text) {
  // Overwrites the clipboard and leaves `text` there afterwards.
  QGuiApplication::clipboard()->setText(text);
  widget->setFocus(Qt::OtherFocusReason);
  QWidget* target = widget;
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    target = combo->lineEdit();
  QTest::keySequence(target, QKeySequence::SelectAll);
  QTest::keySequence(target, QKeySequence::Paste);
}

namespace {

// Other kinds of widget give an empty text, for which FontFault checks its sample instead.
QString shownText(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  return {};
}

}  // namespace

QString FontFault(const QWidget* widget, qreal points, bool bold) {
  QStringList faults;
  const QFontInfo info = widget->fontInfo();
  // Text is drawn at a whole number of pixels.
  const qreal onePixel = 72.0 / widget->logicalDpiY();
  // At 96 dpi a pixel is 72 / 96 = 0.75 pt, so a font asked for at 9 pt passes from 8.25 to 9.75
  // pt.
  if (qAbs(info.pointSizeF() - points) > onePixel)
    faults.append(QStringLiteral("drawn at %1 pt, not %2 pt").arg(info.pointSizeF()).arg(points));
  if (info.bold() != bold)
    faults.append(bold ? QStringLiteral("not bold") : QStringLiteral("bold"));
  QString text = shownText(widget);
  if (text.isEmpty()) text = QStringLiteral("初中一年级");
  const QFontMetrics metrics = widget->fontMetrics();
  // Goes by code point, so a character outside the BMP is looked up whole. A missing character
  // that occurs twice is reported twice.
  for (char32_t c : text.toUcs4())
    if (!metrics.inFontUcs4(c))
      faults.append(
          QStringLiteral("no glyph for %1 in %2").arg(QString::fromUcs4(&c, 1), info.family()));
  return faults.join(QStringLiteral("; "));
}

QString ProgramOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Also false when the program never started. One that is still running after 30 seconds is
  // killed as `process` is destroyed.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning("%s failed (tools/install-deps installs it): %s", qPrintable(program),
             qPrintable(process.errorString() + process.readAllStandardError()));
    return QStringLiteral("<failed>");
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace velmora::test
