/*
 * Holds a query result for a table view, with the titles as row 0 and the result below. A result
 * arrives either as records or as ready texts, and storedCell reads from whichever of the two is
 * held. Sorting moves no text: it fills order_, a list of stored rows in display order, which
 * cellText goes through and which is empty while the result stands in its own order. Each new
 * result is built in locals first and then swapped in between beginResetModel and endResetModel.
 */
#include "result_grid_model.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <numeric>
#include <unordered_map>

#include "busy_cursor.h"
#include "data/date_text.h"
#include "data/number_text.h"
#include "data/record_set.h"

namespace velmora {

namespace {

// How one distinct cell text sorts within its column: by group first (a text of
// the column's kind, another text, no text), then by number, then by text.
struct SortKey {
  int group;
  // Stays 0 in a key without a parsed number, so that the text decides within the group.
  double number;
  QCollatorSortKey text;
};

// `none` is the collation key of the empty text, shared by the keys that need no text.
SortKey sortKeyOf(std::string_view cell, ResultGridModel::Kind kind, const QCollator& collator,
                  const QCollatorSortKey& none) {
  using Kind = ResultGridModel::Kind;
  if (cell.empty()) return {2, 0, none};
  if (kind == Kind::Identifier || kind == Kind::Number) {
    // The size test keeps a lone "%" whole, so `number` has at least one character when front() is
    // read.
    double value = 0;
    // A rate "30.6%" sorts by its number.
    const std::string_view number = kind == Kind::Number && cell.size() > 1 && cell.back() == '%'
                                        ? cell.substr(0, cell.size() - 1)
                                        : cell;
    // from_chars takes no leading "+", which the numeric test allows.
    const std::string_view digits = number.front() == '+' ? number.substr(1) : number;
    // A numeric text that from_chars cannot convert, such as one out of range for a double, falls
    // through and sorts as text in group 1.
    if (data::IsNumeric(number) &&
        std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc())
      return {0, value, none};
  } else if (kind == Kind::Date) {
    // Dates compare by their normal form, so two spellings of one day get equal keys.
    if (const auto day = data::NormalDate(cell))
      return {0, 0, collator.sortKey(QString::fromStdString(*day))};
  }
  const QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
  return {kind == Kind::Text ? 0 : 1, 0, collator.sortKey(text)};
}

// Equal keys are less in neither direction, which std::sort needs and which the ranking in sort
// uses to recognise ties.
bool lessKey(const SortKey& a, const SortKey& b) {
  if (a.group != b.group) return a.group < b.group;
  if (a.number != b.number) return a.number < b.number;
  return a.text.compare(b.text) < 0;
}

}  // namespace

ResultGridModel::ResultGridModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// Whatever can throw while reading the records comes before beginResetModel, so a failure leaves
// the earlier result and its order untouched.
void ResultGridModel::showRecords(data::RecordSet& records) {
  for (const Column& column : columns_) records.Fields(column.field);  // throws for one it lacks
  data::RowTexts rows = records.TextsToEof();
  std::unordered_map<std::size_t, std::string> shown;
  std::vector<std::size_t> showing;
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].show) showing.push_back(c);
  // Row by row: each row's texts are read while they are in the cache.
  if (!showing.empty())
    for (std::size_t row = 0; row < rows.rows(); ++row)
      for (const std::size_t c : showing) {
        const std::optional<std::string_view> stored = rows.cell(row, columns_[c].field);
        std::string text = columns_[c].show(stored);
        // Only texts that differ from the stored ones are kept; NULL counts as empty. The key
        // numbers cells row by row as storedCell does: with 5 columns, row 2 and column 3 give 13.
        if (text != stored.value_or(std::string_view()))
          shown.emplace(row * columns_.size() + c, std::move(text));
      }
  beginResetModel();
  records_ = std::move(rows);
  shown_ = std::move(shown);
  text_.clear();
  rowStarts_.clear();
  cellEnds_.clear();
  order_.clear();
  endResetModel();
}

void ResultGridModel::showTexts(const std::vector<std::string>& titles,
                                const std::vector<std::vector<std::string>>& rows,
                                const std::vector<Kind>& kinds, int summaryRows) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < titles.size(); ++i)
    columns.push_back(
        {QString::fromStdString(titles[i]), i, nullptr, i < kinds.size() ? kinds[i] : Kind::Text});
  // All cells lie end to end in one string. cellEnds counts from the start of the row: a row "ab",
  // "c" adds the ends 2 and 3. The 32-bit ends thus limit the length of one row, not of the whole
  // text.
  std::string text;
  std::vector<std::size_t> rowStarts;
  std::vector<std::uint32_t> cellEnds;
  rowStarts.reserve(rows.size());
  cellEnds.reserve(rows.size() * titles.size());
  for (const auto& row : rows) {
    const std::size_t start = text.size();
    rowStarts.push_back(start);
    for (std::size_t c = 0; c < titles.size(); ++c) {
      // A row shorter than the titles gets empty cells, and cells beyond the titles are dropped,
      // so every row has the same number of ends.
      if (c < row.size()) text += row[c];
      cellEnds.push_back(static_cast<std::uint32_t>(text.size() - start));
    }
  }
  beginResetModel();
  columns_ = std::move(columns);
  records_ = {};
  shown_.clear();
  text_ = std::move(text);
  rowStarts_ = std::move(rowStarts);
  cellEnds_ = std::move(cellEnds);
  order_.clear();
  // Clamped once the new rows are in place, because resultRows() must count them and not the
  // earlier result.
  summaryRows_ = std::clamp(summaryRows, 0, resultRows());
  endResetModel();
}

// Takes a row of the result as stored, not as shown. The view points into the model's own texts
// and holds only until the next result replaces them.
std::string_view ResultGridModel::storedCell(int resultRow, int column) const {
  const std::size_t cell = static_cast<std::size_t>(resultRow) * columns_.size() + column;
  if (records_.rows() > 0) {
    if (!shown_.empty())
      if (const auto found = shown_.find(cell); found != shown_.end()) return found->second;
    return records_.cell(static_cast<std::size_t>(resultRow), columns_[column].field)
        .value_or(std::string_view());
  }
  // The first cell starts at 0, since the end before it in cellEnds_ belongs to the previous row.
  const std::size_t begin = column == 0 ? 0 : cellEnds_[cell - 1];
  return std::string_view(text_).substr(rowStarts_[resultRow] + begin, cellEnds_[cell] - begin);
}

QString ResultGridModel::cellText(int row, int column) const {
  const std::string_view cell = storedCell(resultRowShownAt(row), column);
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

// Ranks the distinct texts of the column, sorts the row numbers by rank, then moves the persistent
// indexes along. The last summaryRows_ rows keep their places at the bottom. A column outside the
// table, such as -1, leaves `sorted` empty and so restores the result's own order.
void ResultGridModel::sort(int column, Qt::SortOrder order) {
  const int rows = resultRows();
  const int sortedRows = rows - summaryRows_;
  std::vector<int> sorted;
  if (column >= 0 && column < columnCount()) {
    // Collation keys cost far more than comparing them: one per distinct text.
    const BusyCursor busy;
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Digits within a text compare as numbers, so "9" comes before "10".
    collator.setNumericMode(true);
    // The keys are views into the stored texts, which do not change during the sort.
    std::unordered_map<std::string_view, int> distinct;
    std::vector<int> textOfRow(static_cast<std::size_t>(sortedRows));
    std::vector<SortKey> keys;
    const QCollatorSortKey none = collator.sortKey(QString());
    for (int row = 0; row < sortedRows; ++row) {
      const std::string_view cell = storedCell(row, column);
      auto [at, added] = distinct.try_emplace(cell, static_cast<int>(keys.size()));
      if (added) keys.push_back(sortKeyOf(cell, kind(column), collator, none));
      textOfRow[row] = at->second;
    }
    std::vector<int> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return lessKey(keys[a], keys[b]); });
    // Texts that sort alike share a rank, so that their rows keep the result's order.
    std::vector<int> rank(keys.size());
    // A rank is the position of the first text that sorts alike: for sorted keys A, B, B, C the
    // ranks are 0, 1, 1, 3.
    for (std::size_t i = 0; i < byKey.size(); ++i)
      rank[byKey[i]] = i > 0 && !lessKey(keys[byKey[i - 1]], keys[byKey[i]]) ? rank[byKey[i - 1]]
                                                                             : static_cast<int>(i);
    sorted.resize(static_cast<std::size_t>(rows));
    std::iota(sorted.begin(), sorted.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    std::stable_sort(sorted.begin(), sorted.begin() + sortedRows, [&](int a, int b) {
      const SortKey& keyA = keys[textOfRow[a]];
      const SortKey& keyB = keys[textOfRow[b]];
      // Decided before the direction is looked at, so empty cells come last both ways. Groups 0
      // and 1 do swap in descending order.
      if ((keyA.group == 2) != (keyB.group == 2)) return keyB.group == 2;
      const int rankA = rank[textOfRow[a]];
      const int rankB = rank[textOfRow[b]];
      return ascending ? rankA < rankB : rankB < rankA;
    });
  }

  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selection and the current cell go with their rows. Model row 0 holds the titles.
  std::vector<int> shownRowOf(static_cast<std::size_t>(rows));
  // The inverse of `sorted`: with stored rows {2, 0, 1} shown in that order, shownRowOf is {1, 2,
  // 0}.
  for (int row = 0; row < static_cast<int>(sorted.size()); ++row) shownRowOf[sorted[row]] = row;
  if (sorted.empty()) std::iota(shownRowOf.begin(), shownRowOf.end(), 0);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    if (index.row() == 0) {
      after.append(index);
      continue;
    }
    const int shown = index.row() - 1;
    // order_ must still hold the previous order here, as the old indexes count rows by it; the new
    // one is stored only after this loop.
    const int stored = resultRowShownAt(shown);
    after.append(this->index(1 + shownRowOf[stored], index.column()));
  }
  order_ = std::move(sorted);
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// `row` may equal resultRows(), because the titles row shifts the last result row down by one.
QModelIndex ResultGridModel::index(int row, int column, const QModelIndex& parent) const {
  // The checks of the base class without its two virtual calls: a view of every
  // cell asks for an index per cell.
  if (parent.isValid() || row < 0 || column < 0 || row > resultRows() ||
      column >= static_cast<int>(columns_.size()))
    return {};
  return createIndex(row, column);
}

// A valid parent is a cell, and cells have no children in a table.
int ResultGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1 + resultRows();
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return index.row() == 0 ? title(index.column()) : cellText(index.row() - 1, index.column());
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignCenter);
    default:
      return {};
  }
}

// Empty for every section; the base class would put section numbers in the header.
QVariant ResultGridModel::headerData(int, Qt::Orientation, int) const { return {}; }

// The titles row can be selected like the others, and no cell is editable.
Qt::ItemFlags ResultGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace velmora
