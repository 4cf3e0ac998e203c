#include "read_snapshot.h"

namespace velmora::data {

// On SQLite the transaction is SQLite's own, begun by a statement: the driver
// holds every row of a result before handing over the first while it has
// autocommit off, and reads one at a time (StepAPI) only with it on.
ReadSnapshot::ReadSnapshot(odbc::Connection& connection) : connection_(&connection) {
  if (connection_->dbmsName() == "SQLite") {
    connection_->execute("BEGIN");
    return;
  }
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
    if (connection_->dbmsName() == "SQLite") {
      connection_->execute("ROLLBACK");
      return;
    }
    connection_->endTransaction(false);
    connection_->setAutoCommit(true);
  } catch (const DbError&) {
    // nothing was written; the server drops the transaction with the connection
  }
}

}  // namespace velmora::data
