/*
 * Turns a grid model's titles and cell texts into delimited text, for the clipboard or a CSV file.
 * Both send their lines through appendLine, which fetches each cell through a callable, so titles
 * and rows follow one quoting rule. Clipboard text is built whole in memory; CSV goes out in
 * chunks to a QSaveFile, whose commit must come last. Only the CSV cells pass through
 * spreadsheetCell first.
 */
#include "grid_export.h"

#include <QItemSelection>
#include <QSaveFile>
#include <numeric>

#include "data/number_text.h"
#include "result_grid_model.h"

namespace velmora {

namespace {

// Rows between two progress reports, and for CSV also the rows gathered before a write.
constexpr int kRowsPerStep = 2048;

bool needsQuotes(const QString& text, QChar separator) {
  for (QChar c : text)
    if (c == separator || c == u'"' || c == u'\n' || c == u'\r') return true;
  return false;
}

// Appends a"b as "a""b". The leading ' for spreadsheets is already in `text` by now, so the CSV
// cell =a,b comes out as "'=a,b", with the mark inside the quotes.
void appendField(QString& out, const QString& text, QChar separator) {
  if (!needsQuotes(text, separator)) {
    out += text;
    return;
  }
  out += u'"';
  for (QChar c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

template <class CellText>
void appendLine(QString& out, const std::vector<int>& columns, QChar separator, QStringView lineEnd,
                CellText cellText) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += separator;
    appendField(out, cellText(columns[i]), separator);
  }
  out += lineEnd;
}

// A text cell that a spreadsheet would take for a formula is written with a
// leading ' (which it shows as text); a number, a negative score too, stays one.
QString spreadsheetCell(const QString& text) {
  if (text.isEmpty() || !QStringView(u"=+-@").contains(text.front())) return text;
  if (data::IsNumeric(text.toStdString())) return text;
  return u'\'' + text;
}

// Counts from 0 to count - 1; `count` must not be negative, as the cast would make it huge.
std::vector<int> upTo(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), 0);
  return numbers;
}

std::vector<int> marked(const std::vector<char>& marks) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i]) numbers.push_back(static_cast<int>(i));
  return numbers;
}

}  // namespace

GridCells AllCells(const ResultGridModel& model) {
  return {upTo(model.resultRows()), upTo(model.columnCount())};
}

// Gives every marked row crossed with every marked column, not just the selected cells: model
// cells (2, 0) and (5, 3) yield result rows 1 and 4 with columns 0 and 3, four cells in all.
// Marking also drops duplicates from overlapping ranges and keeps grid order.
GridCells SelectedCells(const ResultGridModel& model, const QItemSelection& selection) {
  std::vector<char> rows(static_cast<std::size_t>(model.resultRows()));
  std::vector<char> columns(static_cast<std::size_t>(model.columnCount()));
  bool any = false;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != &model) continue;
    // Set even when only the title row is selected; the result then has columns but no rows, and
    // only the titles are copied.
    any = true;
    // Model row 0 holds the titles; result row r is model row r + 1.
    for (int row = std::max(range.top(), 1); row <= range.bottom(); ++row) rows[row - 1] = 1;
    for (int column = range.left(); column <= range.right(); ++column) columns[column] = 1;
  }
  if (!any) return AllCells(model);
  return {marked(rows), marked(columns)};
}

std::optional<QString> TabSeparatedText(const ResultGridModel& model, const GridCells& cells,
                                        const Progress& progress) {
  constexpr QChar kTab = u'\t';
  constexpr QStringView kLineEnd = u"\n";
  QString text;
  appendLine(text, cells.columns, kTab, kLineEnd, [&](int c) { return model.title(c); });
  for (std::size_t i = 0; i < cells.rows.size(); ++i) {
    // Asked before rows 0, 2048, 4096 and so on, so `i` is the number of rows already done.
    // Stopping drops the partial text.
    if (progress && i % kRowsPerStep == 0 && !progress(static_cast<int>(i))) return std::nullopt;
    const int row = cells.rows[i];
    appendLine(text, cells.columns, kTab, kLineEnd, [&](int c) { return model.cellText(row, c); });
  }
  return text;
}

GridFileWrite WriteCsvFile(const QString& path, const ResultGridModel& model,
                           const Progress& progress) {
  constexpr QChar kComma = u',';
  constexpr QStringView kLineEnd = u"\r\n";
  QSaveFile file(path);
  const auto failed = [&file] {
    return GridFileWrite{GridFileWrite::Outcome::Failed, file.errorString()};
  };
  // Access is narrowed before the first write, so no row is ever in a file with wider permissions.
  if (!file.open(QIODevice::WriteOnly)) return failed();
  // Names, telephone numbers and addresses: for the user's eyes alone.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return failed();

  const std::vector<int> columns = upTo(model.columnCount());
  // The byte-order mark is put in the first chunk only; later chunks start empty.
  QString chunk = QStringLiteral("\uFEFF");
  appendLine(chunk, columns, kComma, kLineEnd,
             [&](int c) { return spreadsheetCell(model.title(c)); });
  const int rows = model.resultRows();
  for (int row = 0; row < rows; ++row) {
    appendLine(chunk, columns, kComma, kLineEnd,
               [&](int c) { return spreadsheetCell(model.cellText(row, c)); });
    // With 5000 rows the chunk is written after rows 2048, 4096 and 5000. Chunks end at a line
    // end, so converting them one by one to UTF-8 cannot split a character.
    if ((row + 1) % kRowsPerStep != 0 && row + 1 < rows) continue;
    if (file.write(chunk.toUtf8()) < 0) return failed();
    chunk.clear();
    // QSaveFile removes its temporary file when it goes out of scope uncommitted.
    if (progress && !progress(row + 1)) return {GridFileWrite::Outcome::Cancelled, {}};
  }
  // Reached with text only when there are no rows: the loop never ran, and the mark and titles are
  // still waiting.
  if (!chunk.isEmpty() && file.write(chunk.toUtf8()) < 0) return failed();
  if (!file.commit()) return failed();
  return {GridFileWrite::Outcome::Written, {}};
}

}  // namespace velmora
