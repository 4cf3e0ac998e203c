#pragma once

// What GUI tests share: every message box recorded and answered, and typing that
// works for Chinese text too.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "forms/common/message_box.h"

class QWidget;

namespace velmora::test {

// The first line of the warning box for a database that cannot be reached.
inline const QString kConnectionFailure = QStringLiteral("无法连接数据库，请检查网络和连接设置。");

struct RecordedBox {
  MessageBoxRequest::Icon icon;
  MessageBoxRequest::Buttons buttons;
  QString caption;
  QString text;
  bool watchedVisible = false;  // whether the watched window was visible as it came
};

// While it lives, message boxes are not shown but recorded; each is answered
// with the next queued answer (true = OK), or OK when none is queued.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  void answerNext(bool ok) { answers_.append(ok); }
  // From now on each box records whether `window` was visible when it came.
  void watch(const QWidget* window);
  const QList<RecordedBox>& boxes() const { return boxes_; }
  // The texts of the boxes shown so far, in order.
  QStringList texts() const;
  // Forgets the boxes recorded so far.
  void clear() { boxes_.clear(); }

 private:
  QList<RecordedBox> boxes_;
  QList<bool> answers_;
  QPointer<const QWidget> watched_;
};

// Gives `widget` the focus and types `text` into it as key events carrying the
// text (QTest::keyClicks aborts on Chinese). Replaces nothing: select first to
// overwrite.
void TypeText(QWidget* widget, const QString& text);

// Selects everything in a line edit or an editable combo box and types `text`
// over it.
void ReplaceText(QWidget* widget, const QString& text);

// Selects everything in a text box or an editable combo box and pastes `text` over
// it from the clipboard with the paste keys, as a user pastes text copied from
// elsewhere: tabs, line breaks and control characters come in as they are.
void PasteText(QWidget* widget, const QString& text);

// The standard output of `program` run with `arguments` to its end; "<failed>", with
// a warning naming the program, when it could not run or failed (the tools the tests
// read files back with, such as pdftotext, come from tools/install-deps).
QString ProgramOutput(const QString& program, const QStringList& arguments);

// What is wrong with the font `widget` draws its text in, as the font system
// resolved it (QFontInfo, QFontMetrics) rather than as asked: a family that is not
// installed gives way to another. Empty when the size is `points` to within a
// pixel, the text is bold exactly when `bold` says, and every character of the text
// on show has a glyph in the font or its fallbacks (no box is drawn); a widget that
// shows no text yet is checked with Chinese as a user would type it. Else the
// faults, separated by "; ".
QString FontFault(const QWidget* widget, qreal points, bool bold);

}  // namespace velmora::test
