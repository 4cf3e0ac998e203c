#include "read_snapshot.h"

namespace velmora::data {

ReadSnapshot::ReadSnapshot(odbc::Connection& connection) : connection_(&connection) {
  connection_->setAutoCommit(false);
  try {
    // The first statement of the transaction: the snapshot is taken at the next.
    if (connection_->dbmsName() == "PostgreSQL")
      connection_->execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
  } catch (...) {
    try {
      connection_->endTransaction(false);
      connection_->setAutoCommit(true);
    } catch (const DbError&) {
      // the first error is the one worth reporting
    }
    throw;
  }
}

ReadSnapshot::~ReadSnapshot() {
  try {
    connection_->endTransaction(false);
    connection_->setAutoCommit(true);
  } catch (const DbError&) {
    // nothing was written; the server drops the transaction with the connection
  }
}

}  // namespace velmora::data
