#pragma once

// Many rows into one table. Rows go to the database a batch at a time in one
// multi-row INSERT (VALUES (?, …), (?, …), …) prepared once per batch size: the
// SQLite driver compiles a one-row INSERT again for every element of a parameter
// array, and psqlODBC spends a round trip and a server-side statement on each,
// which for a million rows take most of the time. A column's buffer is as wide as
// its longest value in the batch, up to kWidestBatched; a row with a longer value
// goes alone, bound where it lies, so that one long value costs its own size and
// not the batch's. When the database refuses a batch, its rows are sent again one
// by one, so that the error names the row refused.

#include <sql.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "odbc.h"
#include "row_sink.h"
#include "table_rows.h"

namespace velmora::data {

class BulkInsert : public RowSink {
 public:
  static constexpr std::size_t kWidestBatched = 4096;

  // A full batch is as many rows as fit in kParametersPerStatement, at most
  // `batchRows`; its INSERT is prepared when the first is sent. Throws DbError.
  BulkInsert(odbc::Connection& connection, const TableDefinition& table,
             std::size_t batchRows = kRowsPerStatement);
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;

  // Queues a row with one value per column, UTF-8 text or NULL, sent byte for
  // byte; a full batch is sent at once. `number` names the row in an error; 0 for
  // its place among the rows added. Throws BulkRowRefused when the database
  // refuses a row, after which nothing more may be added; the rows it
  // took before stay in the open transaction (on PostgreSQL that transaction
  // stays usable).
  void Add(const Row& row, std::size_t number = 0) override;
  // Sends the queued rows. Throws DbError.
  void Finish() override;
  // Rows sent so far.
  std::size_t Sent() const { return sent_; }

 private:
  // Rows per statement when the parameters allow: more gain little and widen
  // every buffer by as many rows.
  static constexpr std::size_t kRowsPerStatement = 512;
  // SQLite allows 32766 parameters in one statement and PostgreSQL 65535, but
  // psqlODBC 13 loses the connection on a statement of some 8,000; this also
  // bounds the buffers of a wide table.
  static constexpr std::size_t kParametersPerStatement = 4096;

  // One column's values for the batch's rows: `width` bytes for each.
  struct Column {
    std::size_t width = 0;
    std::vector<char> bytes;
    std::vector<SQLLEN> lengths;
  };
  // A prepared INSERT of `rows` rows, its parameters bound to the columns' buffers.
  struct Batch {
    std::size_t rows = 0;
    std::optional<odbc::Statement> statement;
  };

  std::string insertSql(std::size_t rows) const;
  void prepare(Batch& batch, std::size_t rows);
  void bind(Batch& batch, std::size_t column);
  void widen(std::size_t column, std::size_t width);
  void send();
  void sendQueuedRowByRow();
  void sendAlone(const Row& row, std::size_t number);
  // Runs the dialect's savepoint statement `statement` when the batches take savepoints.
  void savepoint(const char* Dialect::*statement);

  odbc::Connection& connection_;
  const TableDefinition& table_;
  std::size_t batchRows_;
  // On PostgreSQL a refused statement spoils the whole transaction: a batch in a
  // transaction runs under a savepoint, so that its rows can be tried one by one.
  bool savepoints_ = false;
  std::vector<Column> columns_;
  std::vector<std::size_t> numbers_;
  Batch full_;
  Batch partial_;
  std::size_t queued_ = 0;
  std::size_t sent_ = 0;
  bool failed_ = false;
};

}  // namespace velmora::data
