#pragma once

// A further database beside the test's own, on an engine the test names, for
// work between two data sources (a copy from SQLite to PostgreSQL and back).
// SQLite: a new file in a temp folder; PostgreSQL: a new schema on the test
// server (VELMORA_TEST_PG_*), reached through its own file data source. Unlike
// TestDatabase it leaves the connection setting and the XDG folders alone, and
// it may start without tables. Everything is removed afterwards. On PostgreSQL the
// owner's work goes through one connection the object keeps for its life.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/connection_setting.h"
#include "tests/support/test_database.h"

namespace velmora::data::odbc {
class Connection;
}

namespace velmora::test {

class ScratchDatabase {
 public:
  enum class Tables { Created, Absent };

  ScratchDatabase(Engine engine, Tables tables);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  Engine engine() const { return engine_; }
  // The three values of a connection setting that reaches this database, as the
  // office role on PostgreSQL (see TestDatabase).
  data::ConnectionValues values() const;
  std::string connectionString() const;
  // The same as the owner, who may create the tables the office role may not.
  data::ConnectionValues ownerValues() const;
  std::string ownerConnectionString() const;
  // Gives the office role its rights on tables the owner created later.
  void grantOffice() const;

  // Creates a table the office role may read and write, as TestDatabase::createTable.
  void createTable(const std::string& name, const std::string& columns) const;

  // Set up and read back as the owner.
  void execute(const std::string& sql, const std::vector<std::string>& params = {}) const;
  std::vector<Row> rows(const std::string& sql) const;

 private:
  // Runs `work` on the owner's connection: the kept one on PostgreSQL, where each login costs
  // a TLS handshake, a fresh one on SQLite, where it costs next to nothing.
  void onOwner(const std::function<void(data::odbc::Connection&)>& work) const;

  Engine engine_;
  std::filesystem::path folder_;
  std::string schema_;
  mutable std::shared_ptr<data::odbc::Connection> owner_;
};

// The engine that is not `engine`.
Engine OtherEngine(Engine engine);

}  // namespace velmora::test
