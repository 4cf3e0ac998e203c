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

}  // namespace

Engine OtherEngine(Engine engine) {
  return engine == Engine::SQLite ? Engine::PostgreSQL : Engine::SQLite;
}

ScratchDatabase::ScratchDatabase(Engine engine, Tables tables) : engine_(engine) {
  std::string pattern = (fs::temp_directory_path() / "velmora-scratch-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (engine_ == Engine::SQLite) {
    std::ofstream(folder_ / "scratch.db").flush();  // as velmora-admin init does, since NoCreat=1
    WriteDataSource(folder_ / "scratch.dsn", engine_,
                    {"DATABASE=" + (folder_ / "scratch.db").string(), "Timeout=1000"});
  } else {
    static std::atomic<int> counter{0};
    // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
    schema_ = "s";
    schema_ += std::to_string(getpid());
    schema_ += '_';
    schema_ += std::to_string(counter++);
    // The schema need not exist yet when the search path names it.
    WriteDataSource(folder_ / "scratch.dsn", engine_, TestServerKeys(schema_));
    onOwner([this](data::odbc::Connection& owner) {
      owner.execute("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      owner.execute("CREATE SCHEMA " + schema_);
    });
  }
  if (tables == Tables::Created)
    onOwner([this](data::odbc::Connection& owner) {
      data::CreateSchema(owner);
      if (engine_ == Engine::PostgreSQL) GrantOffice(owner);
    });
}

ScratchDatabase::~ScratchDatabase() {
  try {
    if (engine_ == Engine::PostgreSQL)
      onOwner([this](data::odbc::Connection& owner) {
        owner.execute("DROP SCHEMA " + schema_ + " CASCADE");
      });
  } catch (const std::exception&) {
    // the server goes with its temp folder at the end of the run
  }
  owner_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void ScratchDatabase::onOwner(const std::function<void(data::odbc::Connection&)>& work) const {
  if (engine_ == Engine::SQLite) {
    data::odbc::Connection connection(ownerConnectionString());
    work(connection);
    return;
  }
  if (!owner_) owner_ = std::make_shared<data::odbc::Connection>(ownerConnectionString());
  work(*owner_);
}

data::ConnectionValues ScratchDatabase::values() const {
  if (engine_ == Engine::SQLite) return {(folder_ / "scratch.dsn").string(), "", ""};
  return OfficeValues(folder_ / "scratch.dsn");
}

std::string ScratchDatabase::connectionString() const { return data::ConnectionSetting(values()); }

std::string ScratchDatabase::ownerConnectionString() const {
  const fs::path dsn = folder_ / "scratch.dsn";
  if (engine_ == Engine::SQLite) return data::ConnectionSetting({dsn.string(), "", ""});
  return OwnerConnectionString(dsn);
}

data::ConnectionValues ScratchDatabase::ownerValues() const {
  if (engine_ == Engine::SQLite) return values();
  return {(folder_ / "scratch.dsn").string(), variable("VELMORA_TEST_PG_USER"),
          variable("VELMORA_TEST_PG_PASSWORD")};
}

void ScratchDatabase::grantOffice() const {
  if (engine_ != Engine::PostgreSQL) return;
  onOwner([](data::odbc::Connection& owner) { GrantOffice(owner); });
}

void ScratchDatabase::createTable(const std::string& name, const std::string& columns) const {
  onOwner([&](data::odbc::Connection& owner) { CreateSharedTable(owner, engine_, name, columns); });
}

void ScratchDatabase::execute(const std::string& sql,
                              const std::vector<std::string>& params) const {
  onOwner([&](data::odbc::Connection& owner) {
    data::odbc::Statement statement(owner);
    std::vector<std::optional<std::string>> values(params.begin(), params.end());
    statement.execute(sql, values);
  });
}

std::vector<Row> ScratchDatabase::rows(const std::string& sql) const {
  std::vector<Row> result;
  onOwner([&](data::odbc::Connection& owner) {
    // The record set only reads: it borrows the connection.
    std::shared_ptr<data::odbc::Connection> borrowed(&owner, [](data::odbc::Connection*) {});
    auto records = data::RecordSet::Open(borrowed, sql, {});
    for (records->MoveFirst(); !records->Eof(); records->MoveNext()) {
      Row row;
      for (std::size_t i = 0; i < records->FieldCount(); ++i)
        row.push_back(records->Fields(i).Value());
      result.push_back(std::move(row));
    }
  });
  return result;
}

}  // namespace velmora::test
