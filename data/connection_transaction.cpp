#include "connection_transaction.h"

#include <exception>

namespace velmora::data {

ConnectionTransaction::ConnectionTransaction(odbc::Connection& connection, Mode mode)
    : connection_(&connection) {
  const Dialect& dialect = connection.dialect();
  const Dialect::Start* start = mode == Mode::ReadSnapshot     ? &dialect.readSnapshot
                                : mode == Mode::WritersHeldOff ? &dialect.writersHeldOff
                                                               : nullptr;
  if (mode == Mode::WritersHeldOff && !start->first)
    throw DbError(DbError::Fact::LockUnsupported, connection.engine());
  if (start && start->byStatements) {
    connection_->execute(start->first);
    endStatement_ = start->end;
    return;
  }
  connection_->setAutoCommit(false);
  if (!start || !start->first) return;
  try {
    connection_->execute(start->first);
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
  if (endStatement_) {
    try {
      connection_->execute(endStatement_);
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
