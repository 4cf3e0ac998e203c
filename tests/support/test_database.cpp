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

namespace velmora::test {

namespace fs = std::filesystem;
using data::ConnectionValues;

namespace {

std::string requiredVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) +
                             " is not set: run the tests through tools/run-tests");
  return value;
}

std::string serverVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

fs::path makeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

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

// As the README's data source: a bounded wait for the server, no driver log.
// psqlODBC decodes %XX in ConnSettings, which lets one value carry two statements.
std::string postgresDataSource(const std::string& schema) {
  std::string dsn =
      "[ODBC]\nDRIVER=PostgreSQL Unicode\nServername=" + requiredVariable("VELMORA_TEST_PG_HOST") +
      "\nPort=" + requiredVariable("VELMORA_TEST_PG_PORT") +
      "\nDatabase=" + requiredVariable("VELMORA_TEST_PG_DATABASE") +
      "\npqopt=connect_timeout=3\nCommLog=0\nDebug=0\nConnSettings=SET lock_timeout %3D 3000";
  if (!schema.empty()) dsn += "%3B SET search_path %3D " + schema;
  return dsn + "\n";
}

std::string serverConnectionString(const fs::path& dsn) {
  return data::ConnectionSetting(ConnectionValues{dsn.string(),
                                                  requiredVariable("VELMORA_TEST_PG_USER"),
                                                  serverVariable("VELMORA_TEST_PG_PASSWORD")});
}

}  // namespace

Engine EngineUnderTest() {
  std::string name = requiredVariable("VELMORA_TEST_ENGINE");
  if (name == "sqlite") return Engine::SQLite;
  if (name == "postgresql") return Engine::PostgreSQL;
  throw std::runtime_error("unknown VELMORA_TEST_ENGINE " + name);
}

const char* EngineName(Engine engine) { return engine == Engine::SQLite ? "sqlite" : "postgresql"; }

TestDatabase::TestDatabase() : engine_(EngineUnderTest()), folder_(makeTempFolder()) {
  dsn_ = folder_ / "test.dsn";
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  if (engine_ == Engine::SQLite) {
    writeFile(folder_ / "test.db", "");  // as velmora-admin init does, since NoCreat=1
    writeFile(dsn_, "[ODBC]\nDRIVER=SQLite3\nDATABASE=" + (folder_ / "test.db").string() +
                        "\nTimeout=1000\nNoCreat=1\n");
    setenv("VELMORA_UID", "", 1);
    setenv("VELMORA_PWD", "", 1);
  } else {
    schema_ = uniqueName();
    fs::path server = folder_ / "server.dsn";
    writeFile(server, postgresDataSource(""));
    data::odbc::Connection(serverConnectionString(server)).execute("CREATE SCHEMA " + schema_);
    writeFile(dsn_, postgresDataSource(schema_));
    setenv("VELMORA_UID", requiredVariable("VELMORA_TEST_PG_USER").c_str(), 1);
    setenv("VELMORA_PWD", serverVariable("VELMORA_TEST_PG_PASSWORD").c_str(), 1);
  }
  setenv("VELMORA_FILEDSN", dsn_.c_str(), 1);
  data::odbc::Connection connection(connectionString());
  data::CreateSchema(connection);
}

TestDatabase::~TestDatabase() {
  try {
    if (engine_ == Engine::PostgreSQL) {
      data::odbc::Connection server(serverConnectionString(folder_ / "server.dsn"));
      server.execute("DROP SCHEMA " + schema_ + " CASCADE");
      for (const auto& login : logins_) server.execute("DROP ROLE " + login);
    }
  } catch (const std::exception&) {
    // the server is gone with its temp folder at the end of the run
  }
  unsetenv("VELMORA_FILEDSN");
  unsetenv("VELMORA_UID");
  unsetenv("VELMORA_PWD");
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string TestDatabase::connectionString() const {
  if (engine_ == Engine::SQLite)
    return data::ConnectionSetting(ConnectionValues{dsn_.string(), "", ""});
  return serverConnectionString(dsn_);
}

void TestDatabase::execute(const std::string& sql, const std::vector<std::string>& params) const {
  data::odbc::Connection connection(connectionString());
  data::odbc::Statement statement(connection);
  std::vector<std::optional<std::string>> values(params.begin(), params.end());
  statement.execute(sql, values);
}

std::vector<Row> TestDatabase::rows(const std::string& sql,
                                    const std::vector<std::string>& params) const {
  auto connection = std::make_shared<data::odbc::Connection>(connectionString());
  auto records = data::RecordSet::Open(connection, sql, params);
  std::vector<Row> result;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
    Row row;
    for (std::size_t i = 0; i < records->FieldCount(); ++i)
      row.push_back(records->Fields(i).Value());
    result.push_back(std::move(row));
  }
  return result;
}

void TestDatabase::createLogin(const std::string& user, const std::string& password) const {
  if (engine_ != Engine::PostgreSQL) return;
  data::odbc::Connection server(serverConnectionString(folder_ / "server.dsn"));
  std::string literal = "'";
  for (char c : password) literal += c == '\'' ? std::string("''") : std::string(1, c);
  server.execute("CREATE ROLE " + user + " LOGIN PASSWORD " + literal + "'");
  server.execute("GRANT USAGE, CREATE ON SCHEMA " + schema_ + " TO " + user);
  server.execute("GRANT ALL ON ALL TABLES IN SCHEMA " + schema_ + " TO " + user);
  logins_.push_back(user);
}

void TestDatabase::refuse(const std::string& operation, const std::string& table,
                          const std::string& condition, const std::string& message) const {
  std::string name = "refuse_" + operation + "_" + table;
  if (engine_ == Engine::SQLite) {
    execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table + " WHEN " +
            condition + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
    return;
  }
  std::string row = operation == "DELETE" ? "OLD" : "NEW";
  execute("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " +
          condition + " THEN RAISE EXCEPTION '" + message + "'; END IF; RETURN " + row +
          "; END $$");
  execute("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " + table +
          " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
}

void TestDatabase::breakConnection() const {
  fs::path broken = folder_ / "broken.dsn";
  if (engine_ == Engine::SQLite)
    writeFile(broken, "[ODBC]\nDRIVER=SQLite3\nDATABASE=" +
                          (folder_ / "no/such/dir/x.db").string() + "\nNoCreat=1\n");
  else
    writeFile(broken,
              "[ODBC]\nDRIVER=PostgreSQL Unicode\nServername=127.0.0.1\nPort=1\nDatabase=x\n"
              "CommLog=0\nDebug=0\n");
  setenv("VELMORA_FILEDSN", broken.c_str(), 1);
}

}  // namespace velmora::test
