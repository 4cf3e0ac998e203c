#pragma once

// A fresh database for one test, on the engine named by VELMORA_TEST_ENGINE
// ("sqlite" or "postgresql"). SQLite: a new file in a temp folder. PostgreSQL: a
// schema of its own on the server named by VELMORA_TEST_PG_HOST, _PORT, _USER,
// _PASSWORD and _DATABASE, reached through its own file data source whose
// ConnSettings select the schema; the owner creates the schema and tables and the
// office role gets its everyday rights on them. Either way the six tables are
// created, the connection setting (VELMORA_FILEDSN, _UID, _PWD, the office role on
// PostgreSQL) and the XDG folders point at it while the object lives, and
// everything is removed afterwards. A missing or
// unknown engine, or an unreachable server, throws: it never skips.
//
// On PostgreSQL a schema in which the test changed nothing but rows is emptied and
// serves the next test of the process, which cannot tell it from a new one
// (reused_schema.h); any other is dropped. The last is dropped when the process ends.
//
// The object keeps one connection of its own open for its life, for setting up
// and checking (on PostgreSQL the earlier test's, with its schema); what the program
// under test opens is apart from it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/connection_setting.h"

namespace velmora::data::odbc {
class Connection;
}

namespace velmora::test {

enum class Engine { SQLite, PostgreSQL };

Engine EngineUnderTest();
const char* EngineName(Engine engine);

using Row = std::vector<std::optional<std::string>>;

// Writes a file data source for `engine` with the driver's own `keys` ("Key=value"),
// as the data sources the README and velmora-admin init write: a bounded wait for
// the server and no driver log on PostgreSQL; the SQLite driver never creates a
// missing database. Every data source the tests write comes through here.
void WriteDataSource(const std::filesystem::path& path, Engine engine,
                     const std::vector<std::string>& keys);

// The keys that reach the test server named by VELMORA_TEST_PG_*, each connection's
// search path on `schema` unless it is empty; over TLS with the server's certificate
// verified when VELMORA_TEST_PG_SSLROOTCERT names its CA. Throws when a variable is
// missing.
std::vector<std::string> TestServerKeys(const std::string& schema);

// On the test server, two roles: the owner (VELMORA_TEST_PG_USER), who creates and
// drops schemas and tables and sets up what a test needs, and the office role
// (VELMORA_TEST_PG_OFFICE_USER), holding only what velmora-admin grant gives, which
// everything under test connects as.
std::string OwnerConnectionString(const std::filesystem::path& dsn);
data::ConnectionValues OfficeValues(const std::filesystem::path& dsn);
// Grants the office role its rights on the tables of `owner`'s current schema.
void GrantOffice(data::odbc::Connection& owner);
// Creates a table ("CREATE TABLE name (columns)") that the office role may read and
// write as it may the six.
void CreateSharedTable(data::odbc::Connection& owner, Engine engine, const std::string& name,
                       const std::string& columns);

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  Engine engine() const { return engine_; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& dsnPath() const { return dsn_; }

  // A connection string for a connection of the test's own, apart from RunSql, as the
  // office role on PostgreSQL.
  std::string connectionString() const;
  // The same as the owner of the tables, for what the office role may not do.
  std::string ownerConnectionString() const;

  // Points the connection setting at the owner instead of the office role (nothing
  // changes on SQLite), for the owner's own commands: init, grant.
  void connectAsOwner() const;

  // Run on the object's own connection (the owner's), in autocommit; for setting up
  // and checking.
  void execute(const std::string& sql, const std::vector<std::string>& params = {}) const;
  std::vector<Row> rows(const std::string& sql, const std::vector<std::string>& params = {}) const;

  // CreateSharedTable on the test's database.
  void createTable(const std::string& name, const std::string& columns) const;

  // Runs `sql` once for each row of values, all in one transaction: none is stored
  // unless all are.
  void executeEach(const std::string& sql, const std::vector<std::vector<std::string>>& rows) const;

  // Creates a login that can reach the test's tables with the given password
  // (PostgreSQL); SQLite has no logins and ignores the password.
  void createLogin(const std::string& user, const std::string& password) const;

  // From now on the database refuses every `operation` ("INSERT", "UPDATE" or
  // "DELETE") on `table` of a row for which `condition` holds (written with NEW or
  // OLD), with an error text holding `message`.
  void refuse(const std::string& operation, const std::string& table, const std::string& condition,
              const std::string& message) const;

  // From now on the database silently skips every `operation` ("UPDATE" or "DELETE")
  // on `table` of a row for which `condition` holds (written with OLD): a record
  // set's write of such a row then finds nothing to change, as when someone else
  // changed or deleted the row after it was read.
  void skip(const std::string& operation, const std::string& table,
            const std::string& condition) const;

  // Opens the object's own connection again, after the server went away and came back.
  void reconnect();

  // Points VELMORA_FILEDSN at a data source that cannot be reached.
  void breakConnection() const;

 private:
  void removeAll() noexcept;

  Engine engine_;
  std::filesystem::path folder_;
  std::filesystem::path dsn_;
  std::string schema_;
  std::shared_ptr<data::odbc::Connection> connection_;
  std::string fingerprint_;  // of the schema as made, on PostgreSQL (reused_schema.h)
  mutable std::vector<std::string> logins_;
};

}  // namespace velmora::test
