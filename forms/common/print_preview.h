#pragma once

// The print preview every printout opens in, and the one way it reports a printout
// that could not be made.

#include <functional>

class QPrinter;
class QWidget;

namespace velmora {

// Paints the printout on a printer; false when the printer could not be started.
using PaintPrintout = std::function<bool(QPrinter& printer)>;

// Shows a modal print preview of what `paint` paints on `printer`. While it paints
// the cursor shows that the program is busy. A PDF file it prints to is readable by
// its owner only, as the exported files are: a printout holds names and scores. A
// printout that could not be made is reported in the warning box.
void ShowPrintPreview(QWidget* parent, QPrinter& printer, const PaintPrintout& paint);

}  // namespace velmora
