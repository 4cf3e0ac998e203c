#include "checks.h"

#include <QComboBox>
#include <QLineEdit>

#include "message_box.h"
#include "text.h"

namespace velmora {

bool RunChecks(QWidget* parent, const std::vector<Check>& checks) {
  for (const Check& check : checks) {
    if (!check.fails()) continue;
    WarningBox(parent, check.message);
    if (check.focus) check.focus->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

Check RequireFilled(QLineEdit* control, const QString& message) {
  return {[control] { return !IsFilled(control->text()); }, message, control};
}

Check RequireFilled(QComboBox* control, const QString& message) {
  return {[control] { return !IsFilled(control->currentText()); }, message, control};
}

Check RequireNumber(QLineEdit* control, const QString& message, QWidget* focus) {
  return {[control] { return !IsNumeric(TrimBlanks(control->text())); }, message, focus};
}

}  // namespace velmora
