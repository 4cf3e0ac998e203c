#pragma once

// Reading several tables as they stood at one moment, for a backup or an export
// that must not hold a row without the row it refers to.

#include "odbc.h"

namespace velmora::data {

// While it lives, what runs on the connection reads one snapshot: PostgreSQL a
// REPEATABLE READ, READ ONLY transaction, SQLite one read transaction (writers
// wait for its end, up to their lock timeout). Ended by rolling back: it writes
// nothing. Not nestable; throws DbError.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(odbc::Connection& connection);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  odbc::Connection* connection_;
};

}  // namespace velmora::data
