#pragma once

// The one transaction over a connection: everything run on it between the start
// and the end is one unit. A record set's Transaction is built on it, and so is the
// read snapshot of a backup or an export.

#include "odbc.h"

namespace velmora::data {

// Turns autocommit off for its lifetime: whatever runs on the connection
// meanwhile, table creation included on both engines, is one transaction that is
// rolled back unless Commit is called and succeeds. Not nestable.
//
// Mode::ReadSnapshot reads several tables as they stood at one moment, so that a
// backup or an export holds no row without the row it refers to: what runs on the
// connection meanwhile reads one snapshot, begun the dialect's way (PostgreSQL a
// REPEATABLE READ, READ ONLY transaction; SQLite one read transaction, which writers
// wait for, up to their lock timeout). It writes nothing: Commit and Rollback alike
// let it go.
//
// A transaction that cannot be ended cleanly (a failed commit whose rollback fails
// too, a failed rollback, autocommit that cannot be turned back on, a snapshot
// whose end fails) ends with the connection: it is closed, so that it holds no lock
// and nothing half-done can be committed later. Otherwise the connection is left in
// autocommit.
class ConnectionTransaction {
 public:
  enum class Mode {
    ReadWrite,
    ReadSnapshot,    // see above
    WritersHeldOff,  // holds the database's write lock, writing nothing (SQLite only)
  };

  // Throws DbError when the transaction cannot begin (LockUnsupported for
  // WritersHeldOff on an engine without a write lock); nothing is then open.
  explicit ConnectionTransaction(odbc::Connection& connection, Mode mode = Mode::ReadWrite);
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
  // A mode the engine begins and ends by statements, in autocommit: its end.
  const char* endStatement_ = nullptr;
  bool open_ = true;
};

}  // namespace velmora::data
