#include "gui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace velmora::test {

MessageBoxRecorder::MessageBoxRecorder() {
  SetMessageBoxHandler([this](const MessageBoxRequest& request) {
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
  for (QChar c : text) {
    if (c == QLatin1Char('\n'))
      QTest::keyClick(target, Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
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
  if (text.isEmpty()) {
    QWidget* target = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
      target = combo->lineEdit();
    QTest::keyClick(target, Qt::Key_Delete);
    return;
  }
  TypeText(widget, text);
}

}  // namespace velmora::test
