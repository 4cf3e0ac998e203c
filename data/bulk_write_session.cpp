/*
 * Runs every step of a bulk write on one ODBC connection, whose transaction starts with the
 * session, so locks, reads, rows and log entries are stored only once the commit succeeds.
 */
#include "bulk_write_session.h"

#include "bulk_insert.h"
#include "key_lock.h"

namespace velmora::data {

OdbcBulkWriteSession::OdbcBulkWriteSession(odbc::Connection& connection)
    : connection_(connection), transaction_(connection) {}

void OdbcBulkWriteSession::lockTable(std::string_view table) { LockTable(connection_, table); }

void OdbcBulkWriteSession::forEachRow(const std::string& select,
                                      const std::function<void(const RowView&)>& each) {
  odbc::Statement statement(connection_);
  statement.execute(select, {});
  ForEachRowView(statement, each);
}

// The sink keeps references to `table` and the connection, so both must outlive it.
std::unique_ptr<RowSink> OdbcBulkWriteSession::rows(const TableDefinition& table) {
  return std::make_unique<BulkInsert>(connection_, table);
}

void OdbcBulkWriteSession::writeChange(const Change& change) { WriteChange(connection_, change); }

void OdbcBulkWriteSession::commit() { transaction_.Commit(); }

}  // namespace velmora::data
