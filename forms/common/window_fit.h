#pragma once

class QWidget;

namespace velmora {

// Sizes the child window that holds `form` (inside the main window's work area) to
// what the form asks for, up to the work area and never below the form's minimum,
// and moves it in from the work area's right and bottom edges: wholly inside when it
// fits, its top-left corner inside when not. With `growOnly` it never gets smaller.
// Does nothing for a form that is not in a child window.
void FitIntoWorkArea(QWidget* form, bool growOnly = false);

}  // namespace velmora
