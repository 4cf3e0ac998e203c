#pragma once

// A grid's result as text for other programs: tab-separated for the clipboard,
// where spreadsheet programs paste it as cells, and CSV for a file. Plain
// functions over the grid's model; the dialogs around them are in grid_actions.h.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QItemSelection;

namespace velmora {

class ResultGridModel;

// Some columns of some result rows, both in grid order.
struct GridCells {
  std::vector<int> rows;  // result rows, 0 = the first record
  std::vector<int> columns;
};

// Every result row and every column.
GridCells AllCells(const ResultGridModel& model);

// The result rows and the columns that hold a selected cell of the model (whose row
// 0 holds the titles, so selecting it adds no row); every cell when nothing is
// selected.
GridCells SelectedCells(const ResultGridModel& model, const QItemSelection& selection);

// Told how many of the rows are done; returning false stops the work. Called after
// every few thousand rows, so it may process events.
using Progress = std::function<bool(int rowsDone)>;

// The titles of the columns, then one line per row, cells separated by tabs and
// every line ending in "\n". A cell holding a tab, a line break or a double quote
// is put in double quotes, its quotes doubled, the way spreadsheet programs read
// pasted text. nullopt when `progress` stopped it.
std::optional<QString> TabSeparatedText(const ResultGridModel& model, const GridCells& cells,
                                        const Progress& progress = {});

// How writing a grid's result to a file ended, whatever the file's format.
struct GridFileWrite {
  enum class Outcome { Written, Cancelled, Failed };
  Outcome outcome;
  QString reason;  // why it failed, as the system put it
};

// Writes the titles, then every result row, as CSV (RFC 4180: fields separated by
// commas, lines ended by CR LF, a field holding a comma, a double quote or a line
// break put in double quotes with its quotes doubled), in UTF-8 behind a byte-order
// mark, readable by the user alone. The cells are the texts the grid shows; one
// that starts with =, +, - or @ and is no number gets a leading ' so that a
// spreadsheet shows it rather than runs it as a formula. The text goes to a temporary file
// beside `path` that is renamed to it only once the whole text is written, so the
// file under `path` is either the new text whole or what it was before; nothing is
// left behind when the write fails or `progress` stops it.
GridFileWrite WriteCsvFile(const QString& path, const ResultGridModel& model,
                           const Progress& progress = {});

}  // namespace velmora
