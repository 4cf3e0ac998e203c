#pragma once

// A grid's result on paper: a table of its titles and rows over as many pages as
// it takes, below a heading that says what the result is.

#include <QDate>
#include <QFont>
#include <QString>
#include <optional>

class QPrinter;

namespace velmora {

class ResultGridModel;

// Printed above the table on the first page.
struct PrintHeading {
  QString caption;   // the form's caption
  QString criteria;  // the criteria the result was chosen by, in words; may be empty
  QString details =
      {};  // what the criteria name, such as a class's grade and teacher; may be empty
};

// The least margin of a printout on each side, in millimetres, and the size of its
// body text in points.
inline constexpr qreal kPrintMarginMm = 15;
inline constexpr qreal kPrintBodyPoints = 10;

// Turns the page to landscape when the table is wider than a portrait page; widens
// margins narrower than kPrintMarginMm.
void SuitPageToResult(QPrinter& printer, const ResultGridModel& model, const QFont& font);

// Paints the printout on `printer`, within margins of at least kPrintMarginMm: on the
// first page the caption, the details when there are any, then the criteria and `date`
// (yyyy-mm-dd); on every page the column titles, then as many result rows
// as fit, and the page number at the foot ("第 2 页，共 5 页"). Columns too wide for
// the page share its width and their texts are cut short with "…"; line breaks in a
// cell print as spaces. Texts are in `font`'s family, which the font system falls back
// from for characters it lacks. Only the pages within the printer's page ranges are
// painted, when it has any.
//
// Returns the number of pages of the whole printout, or nullopt when the printer
// could not be started (an output file that cannot be written).
std::optional<int> PrintResult(QPrinter& printer, const ResultGridModel& model,
                               const PrintHeading& heading, const QFont& font, QDate date);

}  // namespace velmora
