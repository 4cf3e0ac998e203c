#pragma once

// Many rows into one table through one prepared INSERT. Its parameters are
// bound once, as arrays, and rows go to the driver a batch at a time: psqlODBC
// spends a round trip to the server on every execution, which for 100,000 rows
// one by one takes seconds. A column's array is as wide as its longest value in
// the batch, up to kWidestBatched; a row with a longer value goes alone, bound
// where it lies, so that one long value costs its own size and not the batch's.

#include <cstddef>
#include <string>
#include <vector>

#include "odbc.h"
#include "table_rows.h"

namespace velmora::data {

class BulkInsert {
 public:
  static constexpr std::size_t kWidestBatched = 4096;

  // Prepares "INSERT INTO table (columns…) VALUES (?, …)". Throws DbError.
  BulkInsert(odbc::Connection& connection, const TableDefinition& table,
             std::size_t batchRows = 256);
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;

  // Queues a row with one value per column, UTF-8 text or NULL, sent byte for
  // byte; a full batch is sent at once. Throws DbError when the database refuses
  // a row of the batch, after which nothing more may be added.
  void Add(const Row& row);
  // Sends the queued rows. Throws DbError.
  void Finish();
  // Rows sent so far.
  std::size_t Sent() const { return sent_; }

 private:
  // One parameter's array: `width` bytes for each of the batch's rows.
  struct Column {
    std::size_t width = 0;
    std::vector<char> bytes;
    std::vector<SQLLEN> lengths;
  };

  void refuseFailedRows();

  void widen(std::size_t column, std::size_t width);
  void bind(std::size_t column);
  void send();
  void sendAlone(const Row& row);

  odbc::Connection& connection_;
  std::string sql_;
  odbc::Statement statement_;
  std::size_t batchRows_;
  std::vector<Column> columns_;
  std::size_t queued_ = 0;
  std::size_t sent_ = 0;
  std::size_t paramsetSize_ = 0;
  // Per row of the batch, how the driver took it: a failing row need not fail
  // the whole execution (SQL_SUCCESS_WITH_INFO).
  std::vector<SQLUSMALLINT> rowStatus_;
  SQLULEN processed_ = 0;
  bool failed_ = false;
};

}  // namespace velmora::data
