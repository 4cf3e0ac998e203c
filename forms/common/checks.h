#pragma once

// Input checks that run field by field in a fixed order: the first one that fails
// is reported and ends the handler.

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace velmora {

struct Check {
  // Runs the test when the check's turn comes; true when the input is refused.
  std::function<bool()> fails;
  QString message;
  // Receives the focus after the message; nullptr leaves the focus where it is.
  QWidget* focus = nullptr;
  // Emptied after the message.
  std::vector<QWidget*> emptied = {};
};

// Thrown by a check's test that could not be made (a lookup that failed) once it
// has shown why: the checks stop there with no message of their own.
struct CheckAbandoned {};

// Runs the checks in order. The first that fails shows its message in the warning
// box, moves the focus and empties its controls; the rest do not run. True when
// none failed, false also when a check was abandoned.
bool RunChecks(QWidget* parent, const std::vector<Check>& checks);

// Fails when the control's text is blank; the focus then goes into the control.
Check RequireFilled(QWidget* control, const QString& message);

// Fails when the control's text, trimmed of blanks, is not a number.
Check RequireNumber(QWidget* control, const QString& message, QWidget* focus);

// Fails when the control's text is neither a number nor a mark (缺考, 缓考, 免考),
// blanks around either allowed; the focus stays where it is.
Check RequireScore(QWidget* control, const QString& message);

// Fails when the control's text is not a date (NormalDate); the focus then goes
// into the control. When it is one, the control is rewritten at once with the
// date as yyyy-mm-dd, so the rewrite stands even when a later check fails.
Check RequireDate(QWidget* control, const QString& message);

}  // namespace velmora
