#pragma once

// What a user can do with a query's result besides reading it, from the grid's
// context menu or by shortcut while the grid has the focus:
// - 复制 (Ctrl+C, object name gridCopyAction): the selected cells, or the whole
//   result when nothing is selected, go to the clipboard as tab-separated text,
//   titles first;
// - 导出为 CSV… (Ctrl+S, gridExportAction): the whole result goes to a CSV file chosen
//   in a save dialog that offers "<caption>-yyyy-mm-dd.csv", the caption being that of
//   the grid's print heading; for the programs that read plain text;
// - 导出为 Excel… (gridExcelAction): the whole result, in the order shown, goes to an
//   Excel workbook "<caption>-yyyy-mm-dd.xlsx" (grid_xlsx.h), for spreadsheets;
// - 打印… (Ctrl+P, gridPrintAction): a print preview of the result as a table, from
//   which it can be printed or saved as PDF.
// Copying and exporting show a progress dialog with a cancel button when they take
// longer than a moment; a cancelled export leaves no file. A failed export or
// printout says why in the warning box.

namespace velmora {

class ResultGrid;

void AddGridActions(ResultGrid* grid);

}  // namespace velmora
