/*
 * Builds the database behind one test and takes it down again, with helpers that write data
 * sources and connection values for both engines. The constructor makes a temp folder, writes a
 * data source into it, points the process environment there, and then either takes over an emptied
 * schema with its open connection or creates the tables itself. Setup statements and checks run on
 * that kept connection, while the code under test finds its own way through the environment. The
 * destructor offers an unchanged schema for reuse or drops it, then clears the setting and deletes
 * the folder. The environment belongs to the whole process, so two objects alive together would
 * overwrite each other's settings.
 */
#include "test_database.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

#include "data/connection_setting.h"
#include "data/odbc.h"
#include "data/record_set.h"
#include "data/schema.h"
#include "data/server_access.h"
#include "tests/support/reused_schema.h"

namespace velmora::test {

namespace fs = std::filesystem;
using data::ConnectionValues;

namespace {

// An empty value counts as unset, so a variable exported without content fails here by name and
// not later as an odd connection error.
std::string requiredVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) +
                             " is not set: run the tests through tools/run-tests");
  return value;
}

// For variables that may be missing: unset and empty both read as "", which callers take as no
// password or no TLS.
std::string serverVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// mkdtemp overwrites the six X's in place, so it needs a writable string, and that same string
// then holds the path of the folder it created.
fs::path makeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Gives names such as t4711_0_52817: the process id keeps parallel test processes apart, the
// counter keeps calls within one process apart, and the random tail covers a process id that comes
// round again. Starting with a letter and holding just lower-case letters, digits and underscores,
// the name can stand unquoted in SQL.
std::string uniqueName() {
  static std::atomic<int> counter{0};
  std::random_device random;
  std::string name = "t";
  name += std::to_string(getpid());
  name += '_';
  name += std::to_string(counter++);
  name += '_';
  name += std::to_string(random() % 100000);
  return name;
}

// Runs `steps` on `connection` as one transaction, rolled back when a step throws.
template <class Steps>
void inOneTransaction(data::odbc::Connection& connection, const Steps& steps) {
  // The steps must work on this same connection; statements sent through another one would be
  // neither committed nor rolled back here.
  connection.setAutoCommit(false);
  try {
    steps();
    // A commit that fails lands in the handler below as well, so it is rolled back and reported
    // like a failing step.
    connection.endTransaction(true);
  } catch (...) {
    // The step's error is the one worth reporting.
    try {
      connection.endTransaction(false);
    } catch (const data::DbError&) {
    }
    try {
      connection.setAutoCommit(true);
    } catch (const data::DbError&) {
    }
    // The inner handlers have ended by now, so this rethrows the step's exception and not one from
    // the rollback.
    throw;
  }
  connection.setAutoCommit(true);
}

}  // namespace

// Name and columns go into the statement as they stand and must already be valid SQL. The grant is
// left out on SQLite, which has no roles.
void CreateSharedTable(data::odbc::Connection& owner, Engine engine, const std::string& name,
                       const std::string& columns) {
  owner.execute("CREATE TABLE " + name + " (" + columns + ")");
  if (engine == Engine::PostgreSQL)
    owner.execute(std::string("GRANT ") + data::kEverydayTableRights + " ON " + name + " TO " +
                  data::QuotedIdentifier(requiredVariable("VELMORA_TEST_PG_OFFICE_USER")));
}

// Extra pqopt keys are folded into one line: "pqopt=sslrootcert=/x/ca.crt" loses its first six
// characters and the file gets "pqopt=connect_timeout=3 sslrootcert=/x/ca.crt". Other keys are
// written one to a line in the order given.
void WriteDataSource(const fs::path& path, Engine engine, const std::vector<std::string>& keys) {
  std::string text = "[ODBC]\nDRIVER=";
  std::string pqopt = "pqopt=connect_timeout=3";
  text += engine == Engine::SQLite ? "SQLite3\nNoCreat=1\n"
                                   : "PostgreSQL Unicode\nCommLog=0\nDebug=0\n";
  for (const std::string& key : keys) {
    // The driver takes one pqopt: libpq's options go into it, separated by blanks.
    if (key.starts_with("pqopt="))
      pqopt += ' ' + key.substr(6);
    else
      text += key + '\n';
  }
  if (engine == Engine::PostgreSQL) text += pqopt + '\n';
  std::ofstream out(path);
  out << text;
  // One check covers open, write and flush, since a stream that failed to open stays failed
  // through the later calls.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> TestServerKeys(const std::string& schema) {
  // psqlODBC decodes %XX in ConnSettings, which lets one value carry two statements.
  std::string settings = "ConnSettings=SET lock_timeout %3D 3000";
  // %3B is a semicolon and %3D an equals sign, so schema t12_0_7 yields "SET lock_timeout = 3000;
  // SET search_path = t12_0_7". The timeout is in milliseconds: a statement blocked by another
  // connection's lock fails after three seconds and does not hang the run.
  if (!schema.empty()) settings += "%3B SET search_path %3D " + schema;
  std::vector<std::string> keys = {"Servername=" + requiredVariable("VELMORA_TEST_PG_HOST"),
                                   "Port=" + requiredVariable("VELMORA_TEST_PG_PORT"),
                                   "Database=" + requiredVariable("VELMORA_TEST_PG_DATABASE"),
                                   settings};
  // A server started with --tls: verified as the office's data source verifies its server.
  if (std::string ca = serverVariable("VELMORA_TEST_PG_SSLROOTCERT"); !ca.empty()) {
    // verify-full checks the host name as well as the certificate chain, so VELMORA_TEST_PG_HOST
    // has to be a name the certificate carries.
    keys.push_back("SSLmode=verify-full");
    keys.push_back("pqopt=sslrootcert=" + ca);
  }
  return keys;
}

// The user must be set but the password may be missing, in which case an empty one is passed on;
// OfficeValues treats its role the same way.
std::string OwnerConnectionString(const fs::path& dsn) {
  return data::ConnectionSetting(ConnectionValues{dsn.string(),
                                                  requiredVariable("VELMORA_TEST_PG_USER"),
                                                  serverVariable("VELMORA_TEST_PG_PASSWORD")});
}

ConnectionValues OfficeValues(const fs::path& dsn) {
  return {dsn.string(), requiredVariable("VELMORA_TEST_PG_OFFICE_USER"),
          serverVariable("VELMORA_TEST_PG_OFFICE_PASSWORD")};
}

void GrantOffice(data::odbc::Connection& owner) {
  data::GrantEverydayUse(owner, requiredVariable("VELMORA_TEST_PG_OFFICE_USER"));
}

// The match is exact and in lower case, so "SQLite" throws like any unknown name.
Engine EngineUnderTest() {
  std::string name = requiredVariable("VELMORA_TEST_ENGINE");
  if (name == "sqlite") return Engine::SQLite;
  if (name == "postgresql") return Engine::PostgreSQL;
  throw std::runtime_error("unknown VELMORA_TEST_ENGINE " + name);
}

// Returns the same spellings that EngineUnderTest reads, so the two must change together.
const char* EngineName(Engine engine) { return engine == Engine::SQLite ? "sqlite" : "postgresql"; }

// The initialisers depend on the members' declaration order: dsn_ is built from folder_, and an
// unknown engine throws before a folder exists that would need removing.
TestDatabase::TestDatabase()
    : engine_(EngineUnderTest()), folder_(makeTempFolder()), dsn_(folder_ / "test.dsn") {
  try {
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    if (engine_ == Engine::SQLite) {
      std::ofstream(folder_ / "test.db").flush();  // as velmora-admin init does, since NoCreat=1
      WriteDataSource(dsn_, engine_,
                      {"DATABASE=" + (folder_ / "test.db").string(), "Timeout=1000"});
      // Set to empty and not left alone, so that a user or password inherited from the surrounding
      // environment does not reach the program under test.
      setenv("VELMORA_UID", "", 1);
      setenv("VELMORA_PWD", "", 1);
    } else {
      // An earlier test's schema, emptied, with the owner's connection to it; else a new one.
      ReusableSchema reused = TakeReusableSchema();
      schema_ = reused.name.empty() ? uniqueName() : reused.name;
      connection_ = std::move(reused.owner);
      fingerprint_ = std::move(reused.fingerprint);
      // The schema need not exist yet when the search path names it.
      WriteDataSource(dsn_, engine_, TestServerKeys(schema_));
      // The program under test gets the office role here, while connection_ belongs to the owner;
      // a missing grant therefore shows up in the tests.
      const ConnectionValues office = OfficeValues(dsn_);
      setenv("VELMORA_UID", office.uid.c_str(), 1);
      setenv("VELMORA_PWD", office.pwd.c_str(), 1);
    }
    setenv("VELMORA_FILEDSN", dsn_.c_str(), 1);
    // A connection taken over with a reused schema means the tables and grants are already there.
    // SQLite and a new PostgreSQL schema arrive here without one.
    if (!connection_) {
      connection_ = std::make_shared<data::odbc::Connection>(ownerConnectionString());
      // One commit for the lot: SQLite syncs its file on every commit.
      inOneTransaction(*connection_, [this] {
        // The schema has to come first, because the tables reach it through the connection's
        // search path.
        if (engine_ == Engine::PostgreSQL) connection_->execute("CREATE SCHEMA " + schema_);
        data::CreateSchema(*connection_);
        if (engine_ == Engine::PostgreSQL) GrantOffice(*connection_);
      });
      // Read once the schema is complete, as the state removeAll compares against. A reused schema
      // brings its own fingerprint along.
      if (engine_ == Engine::PostgreSQL) fingerprint_ = CatalogFingerprint(*connection_, schema_);
    }
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the clean-up is called by
    // hand. It copes with a half-built object: without a connection it skips the server and still
    // removes the folder.
    removeAll();
    throw;
  }
}

TestDatabase::~TestDatabase() { removeAll(); }

void TestDatabase::removeAll() noexcept {
  if (connection_ && engine_ == Engine::PostgreSQL) {
    // A schema in which only rows changed is emptied for the next test; any other is dropped.
    bool reused = false;
    try {
      // The catalog is queried last, after the cheap checks. Logins rule out reuse because roles
      // belong to the whole server and not to the schema, and a connection with autocommit off may
      // still be inside a transaction.
      if (!fingerprint_.empty() && logins_.empty() && connection_->autoCommit() &&
          CatalogFingerprint(*connection_, schema_) == fingerprint_) {
        EmptyTables(*connection_, schema_);
        reused = LeaveForReuse({schema_, connection_, fingerprint_});
      }
    } catch (const std::exception&) {
      // dropped below, as any changed schema
    }
    try {
      // The schema goes before the roles: PostgreSQL refuses to drop a role that still holds
      // rights on existing objects.
      if (!reused) connection_->execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      for (const auto& login : logins_) connection_->execute("DROP ROLE " + login);
    } catch (const std::exception&) {
      // the server is gone with its temp folder at the end of the run
    }
  }
  // Closes the database before its folder is deleted. A schema left for reuse keeps its connection
  // open through the shared pointer handed over above.
  connection_.reset();
  unsetenv("VELMORA_FILEDSN");
  unsetenv("VELMORA_UID");
  unsetenv("VELMORA_PWD");
  std::error_code ignored;
  // The overload with an error code reports a failed deletion without throwing, as a noexcept
  // function needs.
  fs::remove_all(folder_, ignored);
}

std::string TestDatabase::connectionString() const {
  if (engine_ == Engine::SQLite)
    return data::ConnectionSetting(ConnectionValues{dsn_.string(), "", ""});
  return data::ConnectionSetting(OfficeValues(dsn_));
}

std::string TestDatabase::ownerConnectionString() const {
  if (engine_ == Engine::SQLite) return connectionString();
  return OwnerConnectionString(dsn_);
}

// VELMORA_FILEDSN stays as it is, so the same schema is reached under the other role.
void TestDatabase::connectAsOwner() const {
  if (engine_ != Engine::PostgreSQL) return;
  setenv("VELMORA_UID", requiredVariable("VELMORA_TEST_PG_USER").c_str(), 1);
  setenv("VELMORA_PWD", serverVariable("VELMORA_TEST_PG_PASSWORD").c_str(), 1);
}

// The new connection is made before the old one is released, so a failed login throws and leaves
// the old pointer in place.
void TestDatabase::reconnect() {
  connection_ = std::make_shared<data::odbc::Connection>(ownerConnectionString());
}

// Plain strings are turned into optional values that are all set, so this call can bind an empty
// string but not NULL.
void TestDatabase::execute(const std::string& sql, const std::vector<std::string>& params) const {
  data::odbc::Statement statement(*connection_);
  std::vector<std::optional<std::string>> values(params.begin(), params.end());
  statement.execute(sql, values);
}

// Read straight off a statement: the checks also read views and expressions, which
// a record set would first try to read with a row identity they do not have.
std::vector<Row> TestDatabase::rows(const std::string& sql,
                                    const std::vector<std::string>& params) const {
  data::odbc::Statement statement(*connection_);
  statement.execute(sql, {params.begin(), params.end()});
  const auto columns = static_cast<SQLUSMALLINT>(statement.columnCount());
  std::vector<Row> result;
  std::vector<char> buffer(256);
  while (statement.fetch()) {
    Row row;
    // ODBC numbers result columns from 1.
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
      // All cells share one buffer; starting again at 0 overwrites the previous cell's text, and
      // just the first `used` characters are copied out.
      std::size_t used = 0;
      // False stands for SQL NULL, kept as nullopt so that a check can tell it from an empty
      // string.
      if (statement.appendText(column, buffer, used))
        row.emplace_back(std::string(buffer.data(), used));
      else
        row.emplace_back(std::nullopt);
    }
    result.push_back(std::move(row));
  }
  return result;
}

void TestDatabase::createTable(const std::string& name, const std::string& columns) const {
  CreateSharedTable(*connection_, engine_, name, columns);
}

void TestDatabase::executeEach(const std::string& sql,
                               const std::vector<std::vector<std::string>>& rows) const {
  // execute uses the same connection, so its statements join this transaction.
  inOneTransaction(*connection_, [&] {
    for (const auto& values : rows) execute(sql, values);
  });
}

void TestDatabase::createLogin(const std::string& user, const std::string& password) const {
  if (engine_ != Engine::PostgreSQL) return;
  std::string literal = "'";
  // The password is written into the statement as a literal, with quotes doubled: o'k becomes
  // 'o''k'.
  for (char c : password) literal += c == '\'' ? std::string("''") : std::string(1, c);
  execute("CREATE ROLE " + user + " LOGIN PASSWORD " + literal + "'");
  // Noted before the grant, so a role whose grant fails is still dropped at the end.
  logins_.push_back(user);
  data::GrantEverydayUse(*connection_, user);
}

// The trigger is named after operation and table, so a second refusal of the same pair clashes
// with the first. The message is pasted into a quoted literal and must hold no single quote, nor a
// percent sign, which RAISE in PostgreSQL reads as a placeholder.
void TestDatabase::refuse(const std::string& operation, const std::string& table,
                          const std::string& condition, const std::string& message) const {
  std::string name = "refuse_" + operation + "_" + table;
  if (engine_ == Engine::SQLite) {
    execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table + " WHEN " +
            condition + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
    return;
  }
  // A row trigger that runs before the operation must return a row to let it go on. On DELETE
  // there is no NEW, and returning it would silently skip the deletion.
  std::string row = operation == "DELETE" ? "OLD" : "NEW";
  execute("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " +
          condition + " THEN RAISE EXCEPTION '" + message + "'; END IF; RETURN " + row +
          "; END $$");
  execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table +
          " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
}

void TestDatabase::skip(const std::string& operation, const std::string& table,
                        const std::string& condition) const {
  std::string name = "skip_" + operation + "_" + table;
  if (engine_ == Engine::SQLite) {
    // RAISE(IGNORE) abandons the write of this row without an error, where the ABORT in refuse
    // makes the statement fail.
    execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table + " WHEN " +
            condition + " BEGIN SELECT RAISE(IGNORE); END");
    return;
  }
  // A row trigger that returns NULL before the operation leaves the row alone.
  std::string row = operation == "DELETE" ? "OLD" : "NEW";
  execute("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " +
          condition + " THEN RETURN NULL; END IF; RETURN " + row + "; END $$");
  execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table +
          " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
}

// Affects connections opened from the setting afterwards; the object's own stays usable for
// checks. SQLite is sent to a folder that does not exist, PostgreSQL to a local port where
// normally nothing listens. The file lies in the temp folder and goes with it.
void TestDatabase::breakConnection() const {
  fs::path broken = folder_ / "broken.dsn";
  if (engine_ == Engine::SQLite)
    WriteDataSource(broken, engine_, {"DATABASE=" + (folder_ / "no/such/dir/x.db").string()});
  else
    WriteDataSource(broken, engine_, {"Servername=127.0.0.1", "Port=1", "Database=x"});
  setenv("VELMORA_FILEDSN", broken.c_str(), 1);
}

}  // namespace velmora::test
