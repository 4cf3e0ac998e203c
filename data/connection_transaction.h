#pragma once

// One transaction over everything run on a connection, for work that spans
// tables (a record set's Transaction covers the writes of that record set).

#include "odbc.h"

namespace velmora::data {

// Turns autocommit off for its lifetime: whatever runs on the connection
// meanwhile, table creation included on both engines, is one transaction that is
// rolled back unless Commit is called. Not nestable.
class ConnectionTransaction {
 public:
  explicit ConnectionTransaction(odbc::Connection& connection);
  ~ConnectionTransaction();
  ConnectionTransaction(const ConnectionTransaction&) = delete;
  ConnectionTransaction& operator=(const ConnectionTransaction&) = delete;

  // Throws DbError when the database refuses the commit; the transaction is then
  // over and rolled back.
  void Commit();

 private:
  void end(bool commit);

  odbc::Connection* connection_;
  bool open_ = true;
};

}  // namespace velmora::data
