#pragma once

// The one transaction over a connection: everything run on it between the start
// and the end is one unit. A record set's Transaction is built on it.

#include "odbc.h"

namespace velmora::data {

// Turns autocommit off for its lifetime: whatever runs on the connection
// meanwhile, table creation included on both engines, is one transaction that is
// rolled back unless Commit is called and succeeds. Not nestable.
//
// A transaction that cannot be ended cleanly (a failed commit whose rollback fails
// too, a failed rollback, autocommit that cannot be turned back on) ends with the
// connection: it is closed, so that it holds no lock and nothing half-done can be
// committed later. Otherwise the connection is left in autocommit.
class ConnectionTransaction {
 public:
  explicit ConnectionTransaction(odbc::Connection& connection);
  // Rolls back unless ended; never throws.
  ~ConnectionTransaction();
  ConnectionTransaction(const ConnectionTransaction&) = delete;
  ConnectionTransaction& operator=(const ConnectionTransaction&) = delete;

  // Throws DbError when the database refuses the commit; the transaction is then
  // over and rolled back (or the connection closed, see above).
  void Commit();
  // Throws DbError when the rollback fails; the connection is then closed.
  void Rollback();

  bool IsOpen() const noexcept { return open_; }

 private:
  void end(bool commit);

  odbc::Connection* connection_;
  bool open_ = true;
};

}  // namespace velmora::data
