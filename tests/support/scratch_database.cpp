/*
 * Builds a throwaway database with its own data source file in a temp folder, and removes both at
 * the end. The constructor prepares the file or schema first and the tables after it, since the
 * tables are created through the finished data source. Set-up and read-back open a new owner
 * connection for each call, so no lock or session state is carried from one call to the next.
 */
#include "scratch_database.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "data/odbc.h"
#include "data/record_set.h"
#include "data/schema.h"

namespace velmora::test {

namespace fs = std::filesystem;

namespace {

// Only an unset variable throws; an empty value is returned as it is.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) throw std::runtime_error(std::string(name) + " is not set: run tools/run-tests");
  return value;
}

// SQLite has no roles, so its owner connects without a user or password.
std::string ownerConnectionTo(const fs::path& dsn, Engine engine) {
  if (engine == Engine::SQLite) return data::ConnectionSetting({dsn.string(), "", ""});
  return OwnerConnectionString(dsn);
}

}  // namespace

Engine OtherEngine(Engine engine) {
  return engine == Engine::SQLite ? Engine::PostgreSQL : Engine::SQLite;
}

ScratchDatabase::ScratchDatabase(Engine engine, Tables tables) : engine_(engine) {
  std::string pattern = (fs::temp_directory_path() / "velmora-scratch-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so `pattern` holds the folder's path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (engine_ == Engine::SQLite) {
    std::ofstream(folder_ / "scratch.db").flush();  // as velmora-admin init does, since NoCreat=1
    WriteDataSource(folder_ / "scratch.dsn", engine_,
                    {"DATABASE=" + (folder_ / "scratch.db").string(), "Timeout=1000"});
  } else {
    // Process id and counter keep names apart between and within processes: the first two schemas
    // of process 4711 are s4711_0 and s4711_1.
    static std::atomic<int> counter{0};
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
    schema_ = "s";
    schema_ += std::to_string(getpid());
    schema_ += '_';
    schema_ += std::to_string(counter++);
    // A second data source that names no schema, used to create the schema here and to drop it in
    // the destructor.
    WriteDataSource(folder_ / "server.dsn", engine_, TestServerKeys(""));
    data::odbc::Connection server(ownerConnectionTo(folder_ / "server.dsn", engine_));
    // A process id can come round again on the same server, so a schema left under this name is
    // cleared first.
    server.execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    server.execute("CREATE SCHEMA " + schema_);
    WriteDataSource(folder_ / "scratch.dsn", engine_, TestServerKeys(schema_));
  }
  if (tables == Tables::Created) {
    data::odbc::Connection connection(ownerConnectionString());
    data::CreateSchema(connection);
    // Granted after the tables exist, as the owner created them and the office role has no rights
    // on them yet.
    if (engine_ == Engine::PostgreSQL) GrantOffice(connection);
  }
}

ScratchDatabase::~ScratchDatabase() {
  try {
    if (engine_ == Engine::PostgreSQL)
      data::odbc::Connection(ownerConnectionTo(folder_ / "server.dsn", engine_))
          .execute("DROP SCHEMA " + schema_ + " CASCADE");
  } catch (const std::exception&) {
    // the server goes with its temp folder at the end of the run
  }
  // The folder goes last, because dropping the schema still reads server.dsn from it. The error
  // code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

data::ConnectionValues ScratchDatabase::values() const {
  if (engine_ == Engine::SQLite) return {(folder_ / "scratch.dsn").string(), "", ""};
  return OfficeValues(folder_ / "scratch.dsn");
}

std::string ScratchDatabase::connectionString() const { return data::ConnectionSetting(values()); }

std::string ScratchDatabase::ownerConnectionString() const {
  return ownerConnectionTo(folder_ / "scratch.dsn", engine_);
}

data::ConnectionValues ScratchDatabase::ownerValues() const {
  if (engine_ == Engine::SQLite) return values();
  return {(folder_ / "scratch.dsn").string(), variable("VELMORA_TEST_PG_USER"),
          variable("VELMORA_TEST_PG_PASSWORD")};
}

void ScratchDatabase::grantOffice() const {
  // Without roles there is nothing to grant on SQLite.
  if (engine_ != Engine::PostgreSQL) return;
  data::odbc::Connection connection(ownerConnectionString());
  GrantOffice(connection);
}

void ScratchDatabase::createTable(const std::string& name, const std::string& columns) const {
  data::odbc::Connection connection(ownerConnectionString());
  CreateSharedTable(connection, engine_, name, columns);
}

void ScratchDatabase::execute(const std::string& sql,
                              const std::vector<std::string>& params) const {
  data::odbc::Connection connection(ownerConnectionString());
  data::odbc::Statement statement(connection);
  // Each parameter becomes a present value, so NULL has to be written in the SQL itself.
  std::vector<std::optional<std::string>> values(params.begin(), params.end());
  statement.execute(sql, values);
}

std::vector<Row> ScratchDatabase::rows(const std::string& sql) const {
  // Shared because the record set takes the connection as a shared pointer.
  auto connection = std::make_shared<data::odbc::Connection>(ownerConnectionString());
  auto records = data::RecordSet::Open(connection, sql, {});
  std::vector<Row> result;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
    Row row;
    for (std::size_t i = 0; i < records->FieldCount(); ++i)
      row.push_back(records->Fields(i).Value());
    result.push_back(std::move(row));
  }
  return result;
}

}  // namespace velmora::test
