#pragma once

#include <memory>
#include <string>

#include "tests/support/test_database.h"

namespace velmora::data::odbc {
class Connection;
}

namespace velmora::test {

// While it lives, a transaction that inserts into `table` cannot commit, as
// when the database refuses at the last moment. SQLite: another connection reads
// in an open transaction, which keeps the lock a commit needs (and blocks every
// other writer until it ends). PostgreSQL: a deferred constraint trigger raises at
// commit time.
class FailingCommits {
 public:
  explicit FailingCommits(const TestDatabase& db, std::string table = "class_Info");
  ~FailingCommits();
  FailingCommits(const FailingCommits&) = delete;
  FailingCommits& operator=(const FailingCommits&) = delete;

  // A part of the error text that the failed commit reports.
  std::string message() const;

 private:
  const TestDatabase& db_;
  std::string table_;
  std::unique_ptr<data::odbc::Connection> reader_;
};

}  // namespace velmora::test
