/*
 * Inserts rows into one table with multi-row INSERT statements whose parameters stay bound to
 * per-column buffers. Add copies a row into the buffers and send executes them once batchRows_
 * rows are queued; Finish sends the remainder and has to be called last. When a batch is refused,
 * its rows are sent again one at a time, so that the error can name the row at fault. Once a row
 * is refused, failed_ stays set and further calls are turned away.
 */
#include "bulk_insert.h"

#include <algorithm>
#include <cstring>

namespace velmora::data {

// The division rounds down to keep rows times columns within the parameter limit: a limit of 1000
// and 12 columns would allow 83 rows. A table wider than the limit still gets one row.
BulkInsert::BulkInsert(odbc::Connection& connection, const TableDefinition& table,
                       std::size_t batchRows)
    : connection_(connection),
      table_(table),
      batchRows_(std::clamp<std::size_t>(
          batchRows, 1, std::max<std::size_t>(kParametersPerStatement / table.columns.size(), 1))) {
  // Inside a transaction only: in autocommit a refused statement spoils nothing.
  savepoints_ = connection.dialect().savepoint && !connection.autoCommit();
  columns_.resize(table.columns.size());
  numbers_.resize(batchRows_);
  for (Column& c : columns_) {
    c.width = 64;
    c.bytes.resize(c.width * batchRows_);
    c.lengths.resize(batchRows_);
  }
}

// Two rows of columns a and b give INSERT INTO t (a, b) VALUES (?, ?), (?, ?).
std::string BulkInsert::insertSql(std::size_t rows) const {
  std::string sql = std::string("INSERT INTO ") + table_.name + " (";
  std::string marks = "(";
  for (std::size_t i = 0; i < table_.columns.size(); ++i) {
    sql += std::string(i ? ", " : "") + table_.columns[i];
    marks += i ? ", ?" : "?";
  }
  marks += ")";
  sql += ") VALUES ";
  sql.reserve(sql.size() + rows * (marks.size() + 2));
  for (std::size_t row = 0; row < rows; ++row) {
    if (row) sql += ", ";
    sql += marks;
  }
  return sql;
}

void BulkInsert::prepare(Batch& batch, std::size_t rows) {
  batch.statement.reset();
  // Stays 0 until SQLPrepare has succeeded, so a statement that failed there is not taken for a
  // ready one.
  batch.rows = 0;
  std::string sql = insertSql(rows);
  batch.statement.emplace(connection_);
  const SQLHSTMT handle = batch.statement->handle();
  odbc::check(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                         static_cast<SQLINTEGER>(sql.size())),
              SQL_HANDLE_STMT, handle, "SQLPrepare");
  batch.rows = rows;
  // The last parameter first: drivers grow their table of parameters to the
  // highest number bound, psqlODBC one entry at a time.
  for (std::size_t column = columns_.size(); column-- > 0;) bind(batch, column);
}

// Parameters are numbered row by row from 1: with four columns, row 2 and column 1, both counted
// from 0, make parameter 10. The driver keeps the addresses and reads them at SQLExecute, so the
// buffers must not move without a new bind.
void BulkInsert::bind(Batch& batch, std::size_t column) {
  Column& c = columns_[column];
  const SQLHSTMT handle = batch.statement->handle();
  for (std::size_t row = batch.rows; row-- > 0;)
    odbc::check(
        SQLBindParameter(handle, static_cast<SQLUSMALLINT>(row * columns_.size() + column + 1),
                         SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, c.width, 0,
                         &c.bytes[row * c.width], static_cast<SQLLEN>(c.width), &c.lengths[row]),
        SQL_HANDLE_STMT, handle, "SQLBindParameter");
}

void BulkInsert::widen(std::size_t column, std::size_t width) {
  Column& c = columns_[column];
  std::vector<char> bytes(width * batchRows_);
  // Rows move to the new spacing. NULL has a negative length and an empty value has 0, so neither
  // has bytes to copy.
  for (std::size_t row = 0; row < queued_; ++row)
    if (c.lengths[row] > 0)
      std::memcpy(&bytes[row * width], &c.bytes[row * c.width],
                  static_cast<std::size_t>(c.lengths[row]));
  c.bytes = std::move(bytes);
  c.width = width;
  // The old buffer is gone, and both prepared statements may still point to it.
  for (Batch* batch : {&full_, &partial_})
    if (batch->statement) bind(*batch, column);
}

void BulkInsert::Add(const Row& row, std::size_t number) {
  if (failed_) throw DbError::usage("the bulk insert failed before");
  if (row.size() != columns_.size())
    throw DbError::usage("the row does not have one value per column");
  // Rows count from 1: after 200 sent and 3 queued, the next is 204.
  if (number == 0) number = sent_ + queued_ + 1;
  if (std::any_of(row.begin(), row.end(),
                  [](const auto& value) { return value && value->size() > kWidestBatched; })) {
    // The queue goes first to keep the rows in order. The long value then bypasses the buffers,
    // which would otherwise grow to its width for the whole batch.
    if (queued_ > 0) send();
    return sendAlone(row, number);
  }
  for (std::size_t i = 0; i < row.size(); ++i) {
    Column& c = columns_[i];
    if (!row[i]) {
      c.lengths[queued_] = SQL_NULL_DATA;
      continue;
    }
    const std::string& value = *row[i];
    // The width doubles until the value fits: 200 bytes take a column from 64 to 256.
    if (value.size() > c.width) {
      std::size_t width = c.width;
      while (width < value.size()) width *= 2;
      widen(i, width);
    }
    std::memcpy(&c.bytes[queued_ * c.width], value.data(), value.size());
    c.lengths[queued_] = static_cast<SQLLEN>(value.size());
  }
  numbers_[queued_] = number;
  if (++queued_ == batchRows_) send();
}

void BulkInsert::Finish() {
  if (failed_) throw DbError::usage("the bulk insert failed before");
  if (queued_ > 0) send();
}

void BulkInsert::savepoint(const char* Dialect::*statement) {
  if (savepoints_) connection_.execute(connection_.dialect().*statement);
}

void BulkInsert::send() {
  // Set before the work, so a refused row leaves it set when the exception passes through.
  failed_ = true;
  Batch& batch = queued_ == batchRows_ ? full_ : partial_;
  // A statement is prepared again only when its row count differs; full batches keep reusing
  // theirs.
  if (batch.rows != queued_) prepare(batch, queued_);
  savepoint(&Dialect::savepoint);
  const SQLHSTMT handle = batch.statement->handle();
  try {
    odbc::check(SQLExecute(handle), SQL_HANDLE_STMT, handle, "SQLExecute");
    sent_ += queued_;
  } catch (const DbError&) {
    SQLFreeStmt(handle, SQL_CLOSE);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back to a savepoint. The savepoint itself survives that, so the release below suits both
    // paths.
    savepoint(&Dialect::rollbackToSavepoint);
    sendQueuedRowByRow();
  }
  savepoint(&Dialect::releaseSavepoint);
  failed_ = false;
  queued_ = 0;
}

// Only after a refused batch: finds the row refused, keeping the rows before it.
void BulkInsert::sendQueuedRowByRow() {
  Row row(columns_.size());
  for (std::size_t at = 0; at < queued_; ++at) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      if (c.lengths[at] == SQL_NULL_DATA)
        row[i].reset();
      else
        row[i].emplace(&c.bytes[at * c.width], static_cast<std::size_t>(c.lengths[at]));
    }
    // Adds to sent_ itself for each row, which is why send counts the batch only when it went
    // through whole.
    sendAlone(row, numbers_[at]);
  }
}

void BulkInsert::sendAlone(const Row& row, std::size_t number) {
  failed_ = true;
  savepoint(&Dialect::savepoint);
  try {
    odbc::Statement statement(connection_);
    statement.execute(insertSql(1), row);
  } catch (const DbError& error) {
    savepoint(&Dialect::rollbackToSavepoint);
    // Carries the caller's row number, or the one Add counted.
    throw BulkRowRefused(error, number);
  }
  savepoint(&Dialect::releaseSavepoint);
  failed_ = false;
  ++sent_;
}

}  // namespace velmora::data
