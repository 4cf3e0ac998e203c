/*
 * Streams query results row by row through a callback, so memory holds a block of rows rather than
 * a table. The view reader does the fetching; the copying reader wraps it, and the reader that
 * takes SQL text executes it first and serves the row count and the byte sum. The row handed over
 * is reused, so a callback must copy what it wants to keep.
 */
#include "table_rows.h"

#include "odbc.h"

namespace velmora::data {

namespace {

constexpr std::size_t kRowsPerBlock = 512;
constexpr std::size_t kBoundWidth = 256;

}  // namespace

std::string SelectColumns(const TableDefinition& table) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    sql += std::string(i ? ", " : "") + table.columns[i];
  return sql + " FROM " + table.name;
}

void ForEachRow(odbc::Connection& connection, const std::string& select,
                const std::function<void(const Row&)>& each) {
  odbc::Statement statement(connection);
  statement.execute(select, {});
  ForEachRow(statement, each);
}

std::size_t ForEachRowView(odbc::Statement& statement,
                           const std::function<void(const RowView&)>& each,
                           const std::function<std::unique_ptr<odbc::Statement>()>& readAgain) {
  using LongValues = odbc::Statement::LongValues;
  const auto columns = static_cast<std::size_t>(statement.columnCount());
  // Bound buffers a block of rows deep, handed over where they are; a value longer
  // than its buffer is read on its own, into a buffer of its column.
  statement.bindText(kRowsPerBlock, kBoundWidth,
                     readAgain ? LongValues::Restart : LongValues::ReadWhole);
  odbc::Statement* reading = &statement;
  std::unique_ptr<odbc::Statement> again;
  RowView row(columns);
  std::vector<std::vector<char>> overflow(columns);
  std::size_t count = 0;
  while (const std::size_t rows = reading->fetchBlock()) {
    // The block is dropped before its rows are counted, so count tells where the second read
    // resumes. If two full blocks went out and the third does not fit, count is 1024: that many
    // rows are skipped and the next fetch gives row 1025. From then on rows come one at a time.
    if (!reading->blockFits()) {
      statement.closeCursor();
      again = readAgain();
      again->bindText(1, kBoundWidth, LongValues::ReadWhole);
      // A second result that ends within the rows already handed over is not the same result, so
      // the read stops with an error.
      for (std::size_t skipped = 0; skipped < count; ++skipped)
        if (again->fetchBlock() == 0) throw DbError(DbError::Fact::RowChanged);
      reading = again.get();
      continue;
    }
    count += rows;
    for (std::size_t at = 0; at < rows; ++at) {
      for (std::size_t i = 0; i < columns; ++i) {
        const auto column = static_cast<SQLUSMALLINT>(i + 1);
        const char* text = nullptr;
        std::size_t size = 0;
        // A false return means the value must be fetched through the column's overflow buffer; a
        // true one with a null text stands for NULL.
        if (!reading->boundInPlace(at, column, text, size))
          row[i] = reading->boundView(at, column, overflow[i]);
        else if (text)
          row[i].emplace(text, size);
        else
          row[i].reset();
      }
      each(row);
    }
  }
  return count;
}

std::size_t ForEachRow(odbc::Statement& statement, const std::function<void(const Row&)>& each) {
  // Each value copied once, into strings that keep their room from row to row.
  Row row;
  return ForEachRowView(statement, [&](const RowView& values) {
    row.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i])
        row[i].reset();
      else if (row[i])
        row[i]->assign(*values[i]);
      else
        row[i].emplace(*values[i]);
    }
    each(row);
  });
}

std::string StoredTextBytesSelect(const Dialect& dialect, const TableDefinition& table) {
  // SUM gives NULL for an empty table or a column of NULLs, and NULL plus a number is NULL, so
  // each sum needs its own COALESCE: 10 and NULL then add up to 10.
  std::string sum;
  for (const char* column : table.columns)
    sum += std::string(sum.empty() ? "" : " + ") + "COALESCE(SUM(" +
           WithPlaceholder(dialect.textBytes, "column", column) + "), 0)";
  return "SELECT " + sum + " FROM " + table.name;
}

std::size_t StoredTextBytes(odbc::Connection& connection, const TableDefinition& table) {
  std::size_t bytes = 0;
  // An aggregate without GROUP BY gives one row, so the callback runs once.
  ForEachRow(connection, StoredTextBytesSelect(connection.dialect(), table),
             [&](const Row& row) { bytes = row[0] ? std::stoull(*row[0]) : 0; });
  return bytes;
}

std::size_t CountRows(odbc::Connection& connection, const std::string& table) {
  std::size_t count = 0;
  ForEachRow(connection, "SELECT COUNT(*) FROM " + table,
             [&](const Row& row) { count = row[0] ? std::stoull(*row[0]) : 0; });
  return count;
}

}  // namespace velmora::data
