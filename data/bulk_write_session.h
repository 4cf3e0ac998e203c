#pragma once

// The one transaction of a bulk write that checks keys before it stores them (the
// import): its key locks, the reads of the stored keys under them, the rows, the
// change log's rows and the commit all go through one session, so that they stand or
// fall together. Over ODBC it is a transaction on the connection; the admin tool's
// COPY path has its own on a libpq session (pg_copy_in.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "change_log.h"
#include "connection_transaction.h"
#include "row_sink.h"
#include "schema.h"
#include "table_rows.h"

namespace velmora::data {

class BulkWriteSession {
 public:
  virtual ~BulkWriteSession() = default;
  // Every key of `table`, as LockTable takes it. Throws DbError.
  virtual void lockTable(std::string_view table) = 0;
  // Runs `select` and hands each row to `each`. Throws DbError.
  virtual void forEachRow(const std::string& select,
                          const std::function<void(const RowView&)>& each) = 0;
  // The rows of `table`, in this transaction. Throws DbError.
  virtual std::unique_ptr<RowSink> rows(const TableDefinition& table) = 0;
  // A change log row by the acting user, in this transaction. Throws DbError.
  virtual void writeChange(const Change& change) = 0;
  // Throws DbError; nothing is then stored.
  virtual void commit() = 0;
};

// The transaction on an ODBC connection, begun now and rolled back unless committed.
class OdbcBulkWriteSession : public BulkWriteSession {
 public:
  explicit OdbcBulkWriteSession(odbc::Connection& connection);
  void lockTable(std::string_view table) override;
  void forEachRow(const std::string& select,
                  const std::function<void(const RowView&)>& each) override;
  std::unique_ptr<RowSink> rows(const TableDefinition& table) override;
  void writeChange(const Change& change) override;
  void commit() override;

 private:
  odbc::Connection& connection_;
  ConnectionTransaction transaction_;
};

}  // namespace velmora::data
