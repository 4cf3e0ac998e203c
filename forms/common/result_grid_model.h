#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/record_set.h"

namespace velmora {

// The rows of a query's result as the query forms show them: the column titles in
// the first row, then one row per record in the order of the result, or in the
// order of one column once sorted by it. The header holds no text. Every cell is
// centred, read-only and selectable.
//
// A result's rows keep the record set's own texts (it may be closed at once), and
// only texts a column shows otherwise than stored are made; texts worked out
// elsewhere are kept in one compact copy (one buffer and an offset per cell). A
// view reads only the cells it paints.
class ResultGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // How a column's stored value is shown; nullptr shows it as stored, NULL as empty.
  using Show = std::string (*)(std::optional<std::string_view> stored);

  // What a column holds, for sorting and for spreadsheets. Sorted up, cells that do
  // not read as their kind come after those that do, by their text; sorted down, the
  // whole order turns round, as in a spreadsheet. Empty cells come last either way.
  enum class Kind {
    Text,        // in the order of Chinese pinyin, then of the Latin alphabet
    Identifier,  // student, class, course and telephone numbers: sorted as numbers,
                 // kept as text in a spreadsheet (every digit, leading zeros included)
    Number,      // scores: sorted as numbers, numbers in a spreadsheet
    Date,        // yyyy-mm-dd: sorted by the day
  };

  struct Column {
    QString title;
    std::size_t field;  // the column's position in the result
    Show show = nullptr;
    Kind kind = Kind::Text;
  };

  ResultGridModel(std::vector<Column> columns, QObject* parent);

  // Replaces every result row by the records of `records` from its current one to
  // EOF, where it leaves the record set, in the order of the result. Throws DbError
  // for a column position the result lacks, leaving the rows shown before.
  void showRecords(data::RecordSet& records);

  // Replaces the columns and every result row by texts worked out elsewhere (a table
  // of figures): the columns' titles and kinds (Text where `kinds` ends), then per
  // row one text per column. The last `summaryRows` rows (figures over the rows
  // above them) stay last, in their order, however the rest is sorted.
  void showTexts(const std::vector<std::string>& titles,
                 const std::vector<std::vector<std::string>>& rows,
                 const std::vector<Kind>& kinds = {}, int summaryRows = 0);

  int resultRows() const {
    return static_cast<int>(records_.rows() > 0 ? records_.rows() : rowStarts_.size());
  }
  const QString& title(int column) const { return columns_[column].title; }
  Kind kind(int column) const { return columns_[column].kind; }
  // The text of a cell of result row `row` (0 = the first row as shown).
  QString cellText(int row, int column) const;
  // The position in the result of the row shown at `row` (0 = the first row as shown).
  int resultRowShownAt(int row) const { return order_.empty() ? row : order_[row]; }

  // Puts the result rows in the order of `column` (the titles stay first); rows that
  // sort alike keep their order of the result. A column outside the model restores
  // the order of the result.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::string_view storedCell(int resultRow, int column) const;

  std::vector<Column> columns_;
  // The rows of a record set, and a text of its own for each cell that shows
  // otherwise than stored (a date not written as yyyy-mm-dd, NULL shown as
  // something), by result row * columns + column: few, and mostly none.
  data::RowTexts records_;
  std::unordered_map<std::size_t, std::string> shown_;
  // Or texts worked out elsewhere: row r's start at rowStarts_[r] in text_; cell c
  // of it ends cellEnds_[r * columns + c] bytes after that start (a row is far below
  // 4 GiB).
  std::string text_;
  std::vector<std::size_t> rowStarts_;
  std::vector<std::uint32_t> cellEnds_;
  // Shown row r is result row order_[r]; empty while in the order of the result.
  std::vector<int> order_;
  int summaryRows_ = 0;
};

}  // namespace velmora
