#include "connection_transaction.h"

namespace velmora::data {

ConnectionTransaction::ConnectionTransaction(odbc::Connection& connection)
    : connection_(&connection) {
  connection_->setAutoCommit(false);
}

ConnectionTransaction::~ConnectionTransaction() {
  try {
    end(false);
  } catch (const DbError&) {
    // the server drops an open transaction with its connection
  }
}

void ConnectionTransaction::Commit() { end(true); }

void ConnectionTransaction::end(bool commit) {
  if (!open_) return;
  open_ = false;
  try {
    connection_->endTransaction(commit);
  } catch (...) {
    try {
      connection_->endTransaction(false);
      connection_->setAutoCommit(true);
    } catch (const DbError&) {
      // the first error is the one worth reporting
    }
    throw;
  }
  connection_->setAutoCommit(true);
}

}  // namespace velmora::data
