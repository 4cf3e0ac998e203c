/*
 * Reads and writes a control's text by trying each supported Qt class in turn, so that callers
 * such as the checks need only a QWidget pointer.
 */
#include "control_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmora {

QString ControlText(const QWidget* control) {
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* box = qobject_cast<const QPlainTextEdit*>(control)) return box->toPlainText();
  return {};
}

// Does nothing for null or another kind of control, as every cast gives null.
void SetControlText(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->setEditText(text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
    box->setPlainText(text);
  }
}

}  // namespace velmora
