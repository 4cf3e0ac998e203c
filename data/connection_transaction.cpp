#include "connection_transaction.h"

#include <exception>

namespace velmora::data {

ConnectionTransaction::ConnectionTransaction(odbc::Connection& connection)
    : connection_(&connection) {
  connection_->setAutoCommit(false);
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
