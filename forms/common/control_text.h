#pragma once

// The text of a field control, whatever its kind: a line edit, a combo box that
// takes typed text, or a multi-line box.

#include <QString>

class QWidget;

namespace velmora {

// The text as the user sees it; empty for a control of another kind.
QString ControlText(const QWidget* control);

// Replaces the text; a combo box takes it as its text, whether or not it is in
// its list.
void SetControlText(QWidget* control, const QString& text);

}  // namespace velmora
