#include "bulk_insert.h"

#include <algorithm>
#include <cstring>

namespace velmora::data {

BulkInsert::BulkInsert(odbc::Connection& connection, const TableDefinition& table,
                       std::size_t batchRows)
    : connection_(connection),
      statement_(connection),
      batchRows_(std::max<std::size_t>(batchRows, 1)) {
  sql_ = std::string("INSERT INTO ") + table.name + " (";
  std::string marks;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    sql_ += std::string(i ? ", " : "") + table.columns[i];
    marks += i ? ", ?" : "?";
  }
  sql_ += ") VALUES (" + marks + ")";
  const SQLHSTMT handle = statement_.handle();
  odbc::check(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_BIND_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, handle, "SQLSetStmtAttr");
  odbc::check(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(sql_.data()),
                         static_cast<SQLINTEGER>(sql_.size())),
              SQL_HANDLE_STMT, handle, "SQLPrepare");
  rowStatus_.resize(batchRows_);
  odbc::check(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_STATUS_PTR, rowStatus_.data(), 0),
              SQL_HANDLE_STMT, handle, "SQLSetStmtAttr");
  odbc::check(SQLSetStmtAttr(handle, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0),
              SQL_HANDLE_STMT, handle, "SQLSetStmtAttr");
  columns_.resize(table.columns.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) widen(i, 64);
}

void BulkInsert::widen(std::size_t column, std::size_t width) {
  Column& c = columns_[column];
  std::vector<char> bytes(width * batchRows_);
  for (std::size_t row = 0; row < queued_; ++row)
    if (c.lengths[row] > 0)
      std::memcpy(&bytes[row * width], &c.bytes[row * c.width],
                  static_cast<std::size_t>(c.lengths[row]));
  c.bytes = std::move(bytes);
  c.width = width;
  c.lengths.resize(batchRows_);
  bind(column);
}

void BulkInsert::bind(std::size_t column) {
  Column& c = columns_[column];
  const SQLHSTMT handle = statement_.handle();
  odbc::check(SQLBindParameter(handle, static_cast<SQLUSMALLINT>(column + 1), SQL_PARAM_INPUT,
                               SQL_C_CHAR, SQL_VARCHAR, c.width, 0, c.bytes.data(),
                               static_cast<SQLLEN>(c.width), c.lengths.data()),
              SQL_HANDLE_STMT, handle, "SQLBindParameter");
}

void BulkInsert::Add(const Row& row) {
  if (failed_) throw DbError::usage("批量插入已经失败");
  if (row.size() != columns_.size()) throw DbError::usage("行的列数与表不符");
  if (std::any_of(row.begin(), row.end(),
                  [](const auto& value) { return value && value->size() > kWidestBatched; })) {
    if (queued_ > 0) send();
    return sendAlone(row);
  }
  for (std::size_t i = 0; i < row.size(); ++i) {
    Column& c = columns_[i];
    if (!row[i]) {
      c.lengths[queued_] = SQL_NULL_DATA;
      continue;
    }
    const std::string& value = *row[i];
    if (value.size() > c.width) {
      std::size_t width = c.width;
      while (width < value.size()) width *= 2;
      widen(i, width);
    }
    std::memcpy(&c.bytes[queued_ * c.width], value.data(), value.size());
    c.lengths[queued_] = static_cast<SQLLEN>(value.size());
  }
  if (++queued_ == batchRows_) send();
}

void BulkInsert::Finish() {
  if (failed_) throw DbError::usage("批量插入已经失败");
  if (queued_ > 0) send();
}

void BulkInsert::send() {
  const SQLHSTMT handle = statement_.handle();
  failed_ = true;
  if (paramsetSize_ != queued_) {
    odbc::check(SQLSetStmtAttr(handle, SQL_ATTR_PARAMSET_SIZE,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queued_)), 0),
                SQL_HANDLE_STMT, handle, "SQLSetStmtAttr");
    paramsetSize_ = queued_;
  }
  processed_ = 0;
  std::fill(rowStatus_.begin(), rowStatus_.end(), SQLUSMALLINT{SQL_PARAM_UNUSED});
  const SQLRETURN rc = SQLExecute(handle);
  odbc::check(rc, SQL_HANDLE_STMT, handle, "SQLExecute");
  if (rc == SQL_SUCCESS_WITH_INFO) refuseFailedRows();
  // A driver that runs each row of the array on its own may have a result per row.
  for (SQLRETURN rc; (rc = SQLMoreResults(handle)) != SQL_NO_DATA;)
    odbc::check(rc, SQL_HANDLE_STMT, handle, "SQLMoreResults");
  failed_ = false;
  sent_ += queued_;
  queued_ = 0;
}

void BulkInsert::sendAlone(const Row& row) {
  failed_ = true;
  try {
    odbc::Statement statement(connection_);
    statement.execute(sql_, row);
  } catch (const DbError& error) {
    throw DbError(error.category(), error.sqlState(), error.nativeCode(),
                  "第 " + std::to_string(sent_ + 1) + " 行未能写入：" + error.what());
  }
  failed_ = false;
  ++sent_;
}

void BulkInsert::refuseFailedRows() {
  // The SQLite driver counts the rows it processed but leaves their statuses alone.
  std::size_t firstFailed = processed_ < queued_ ? processed_ : queued_;
  for (std::size_t row = 0; row < firstFailed; ++row)
    if (rowStatus_[row] == SQL_PARAM_ERROR) firstFailed = row;
  if (firstFailed == queued_) return;
  // The execution as a whole succeeded, so its diagnostics say why this row did not.
  try {
    odbc::check(SQL_ERROR, SQL_HANDLE_STMT, statement_.handle(), "SQLExecute");
  } catch (const DbError& error) {
    throw DbError(error.category(), error.sqlState(), error.nativeCode(),
                  "第 " + std::to_string(sent_ + firstFailed + 1) + " 行未能写入：" + error.what());
  }
}

}  // namespace velmora::data
