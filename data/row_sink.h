#pragma once

// Where a bulk write's rows go, whatever carries them to the database: batched
// INSERTs over ODBC (bulk_insert.h) or PostgreSQL's COPY (pg_copy_in.h).

#include <cstddef>

#include "db_error.h"
#include "table_rows.h"

namespace velmora::data {

// The database refused one row of a bulk write: the database's own error, with the
// row's number (as given to RowSink::Add, else its place among the rows added).
class BulkRowRefused : public DbError {
 public:
  BulkRowRefused(const DbError& error, std::size_t row) : DbError(error), row_(row) {}
  std::size_t row() const { return row_; }

 private:
  std::size_t row_;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Queues a row with one value per column, UTF-8 text or NULL; `number` names it
  // in an error, 0 for its place among the rows added. Throws BulkRowRefused when
  // the database refuses a row, after which nothing more may be added; the rows
  // taken before stay in the open transaction, which stays usable.
  virtual void Add(const Row& row, std::size_t number = 0) = 0;
  // Sends the queued rows. Throws DbError (BulkRowRefused for a refused row).
  virtual void Finish() = 0;
};

}  // namespace velmora::data
