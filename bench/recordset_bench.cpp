// Reading a large table: RunSql and a walk of its record set against a bare ODBC
// fetch loop, and the memory the open record set keeps against the raw text.
//
// Usage: velmora-bench [sqlite|postgresql]… (default: both). PostgreSQL needs the
// VELMORA_TEST_PG_* variables that tools/pg-test-server writes.

#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "data/module1.h"
#include "data/odbc.h"
#include "tests/support/test_database.h"

// Counts what this process allocates through operator new: the record set's own
// memory, not the driver's (which uses malloc).
namespace {
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  std::size_t now = liveBytes += size;
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  liveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr int kStudents = 100000;
constexpr int kBatch = 500;
constexpr int kRuns = 3;

std::vector<std::string> studentRow(int i) {
  std::string id = std::to_string(20000000 + i);
  return {id,
          "学生" + std::to_string(i),
          i % 2 ? "男" : "女",
          "2008-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
          std::to_string(100 + i % 60),
          "138" + std::to_string(10000000 + i),
          "2020-09-01",
          "北京市海淀区学院路" + std::to_string(i % 500) + "号",
          i % 3 ? "" : "三好学生"};
}

std::size_t fillStudents(const test::TestDatabase& db) {
  data::odbc::Connection connection(db.connectionString());
  connection.setAutoCommit(false);
  std::string rowMarks = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
  std::size_t rawBytes = 0;
  for (int start = 0; start < kStudents; start += kBatch) {
    std::string sql = "insert into student_Info values " + rowMarks;
    std::vector<std::optional<std::string>> values;
    for (int i = start; i < start + kBatch; ++i) {
      if (i > start) sql += ", " + rowMarks;
      for (auto& value : studentRow(i)) {
        rawBytes += value.size();
        values.emplace_back(std::move(value));
      }
    }
    data::odbc::Statement(connection).execute(sql, values);
  }
  connection.endTransaction(true);
  return rawBytes;
}

// (a) What any program must do at least: connect, execute, SQLFetch and
// SQLGetData every column into one buffer.
double bareLoop(const test::TestDatabase& db, std::size_t& bytesSeen) {
  auto start = Clock::now();
  data::odbc::Connection connection(db.connectionString());
  data::odbc::Statement statement(connection);
  statement.execute("select * from student_Info", {});
  SQLSMALLINT columns = statement.columnCount();
  char buffer[4096];
  bytesSeen = 0;
  while (SQLFetch(statement.handle()) == SQL_SUCCESS) {
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      SQLLEN indicator = 0;
      SQLGetData(statement.handle(), c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
      if (indicator > 0) bytesSeen += static_cast<std::size_t>(indicator);
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct RunSqlFigures {
  double milliseconds;
  std::size_t peakBytes;
  std::size_t footprint;
};

// (b) RunSql, then a walk to EOF reading every field as the forms do.
RunSqlFigures runSqlWalk() {
  std::size_t before = liveBytes.load();
  peakBytes = before;
  auto start = Clock::now();
  std::string message;
  auto records = data::RunSql("select * from student_Info", {}, message);
  if (!records) throw std::runtime_error(message);
  std::size_t seen = 0;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext())
    for (std::size_t i = 0; i < records->FieldCount(); ++i)
      seen += records->Fields(i).Value().value_or("").size();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (records->RecordCount() != kStudents || seen == 0) throw std::runtime_error("wrong row count");
  return {ms, peakBytes.load() - before, records->MemoryFootprint()};
}

void benchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  std::size_t rawBytes = fillStudents(db);

  double bare = 1e300, walk = 1e300;
  std::size_t peak = 0, footprint = 0, bytesSeen = 0;
  for (int run = 0; run < kRuns; ++run) {
    bare = std::min(bare, bareLoop(db, bytesSeen));
    RunSqlFigures figures = runSqlWalk();
    walk = std::min(walk, figures.milliseconds);
    peak = std::max(peak, figures.peakBytes);
    footprint = figures.footprint;
  }
  std::printf("%-10s rows %d  raw text %.1f MiB\n", engine, kStudents, rawBytes / 1048576.0);
  std::printf("%-10s (a) bare ODBC loop     %8.1f ms\n", engine, bare);
  std::printf("%-10s (b) RunSql + walk      %8.1f ms   b/a = %.2f (target <= 1.25)\n", engine, walk,
              walk / bare);
  std::printf(
      "%-10s record set kept %.1f MiB = %.2f x raw; peak while opening %.1f MiB = %.2f x raw"
      " (target <= 2)\n",
      engine, footprint / 1048576.0, double(footprint) / rawBytes, peak / 1048576.0,
      double(peak) / rawBytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> engines(argv + 1, argv + argc);
  if (engines.empty()) engines = {"sqlite", "postgresql"};
  try {
    for (const auto& engine : engines) benchmark(engine.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
