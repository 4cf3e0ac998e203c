/*
 * Builds checks on single controls and runs a list of them until one refuses the input. The
 * Require functions only capture the control's pointer; its text is read when RunChecks calls the
 * test, so a check sees the text as earlier checks left it, and the control must live until then.
 */
#include "checks.h"

#include <QWidget>

#include "control_text.h"
#include "data/score_marks.h"
#include "message_box.h"
#include "text.h"

namespace velmora {

bool RunChecks(QWidget* parent, const std::vector<Check>& checks) {
  for (const Check& check : checks) {
    try {
      if (!check.fails()) continue;
    } catch (const CheckAbandoned&) {
      // False as for a failed check, so that the caller does not take an unanswered test for
      // accepted input.
      return false;
    }
    WarningBox(parent, check.message);
    if (check.focus) check.focus->setFocus(Qt::OtherFocusReason);
    for (QWidget* control : check.emptied) SetControlText(control, QString());
    return false;
  }
  return true;
}

Check RequireFilled(QWidget* control, const QString& message) {
  return {[control] { return !IsFilled(ControlText(control)); }, message, control};
}

Check RequireNumber(QWidget* control, const QString& message, QWidget* focus) {
  return {[control] { return !IsNumeric(TrimBlanks(ControlText(control))); }, message, focus};
}

Check RequireScore(QWidget* control, const QString& message) {
  return {[control] { return !data::IsScoreEntry(ControlText(control).toStdString()); }, message,
          nullptr};
}

Check RequireDate(QWidget* control, const QString& message) {
  const auto fails = [control] {
    const std::optional<QString> date = NormalDate(ControlText(control));
    if (date) SetControlText(control, *date);
    return !date;
  };
  return {fails, message, control};
}

}  // namespace velmora
