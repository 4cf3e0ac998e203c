#include "connection_transaction.h"

#include <exception>

namespace velmora::data {

ConnectionTransaction::ConnectionTransaction(odbc::Connection& connection, Mode mode)
    : connection_(&connection) {
  const Dialect& dialect = connection.dialect();
  const bool snapshot = mode == Mode::ReadSnapshot;
  if (snapshot && dialect.snapshotByStatements) {
    byStatements_ = true;
    connection_->execute(dialect.snapshotFirst);
    return;
  }
  connection_->setAutoCommit(false);
  if (!snapshot || !dialect.snapshotFirst) return;
  try {
    connection_->execute(dialect.snapshotFirst);
  } catch (const DbError&) {
    try {
      end(false);
    } catch (const DbError&) {
      // the connection is closed; the first error is the one worth reporting
    }
    throw;
  }
}

ConnectionTransaction::~ConnectionTransaction() {
  try {
    end(false);
  } catch (...) {
    // A failed rollback has closed the connection, which ends the transaction.
  }
}

void ConnectionTransaction::Commit() { end(true); }

void ConnectionTransaction::Rollback() { end(false); }

void ConnectionTransaction::end(bool commit) {
  if (!open_) return;
  open_ = false;
  if (byStatements_) {
    try {
      connection_->execute(connection_->dialect().snapshotEnd);
    } catch (const DbError&) {
      connection_->close();
      throw;
    }
    return;
  }
  std::exception_ptr failure;
  try {
    connection_->endTransaction(commit);
  } catch (const DbError&) {
    failure = std::current_exception();
  }
  // After a failed COMMIT the transaction may still be open (SQLite keeps it after
  // "database is locked"), and turning autocommit back on would retry it: it is
  // rolled back first. After a failed rollback even autocommit is not tried, since
  // that may commit.
  bool clean = !failure;
  try {
    if (failure && commit) {
      connection_->endTransaction(false);
      clean = true;
    }
    if (clean) connection_->setAutoCommit(true);
  } catch (const DbError&) {
    clean = false;
  }
  if (!clean) connection_->close();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora::data
