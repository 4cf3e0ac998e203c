// The score sheet against the least work a bare ODBC program needs for the same
// result through the same driver: reading a class of 500 students with their
// stored scores (one SELECT joining the class to its results, every row fetched
// with bound columns a block at a time) and saving 500 new scores (one INSERT of
// every row in one transaction). The sheet's own statements are counted from its
// run.
//
// Usage: velmora-score-sheet-bench [sqlite|postgresql]… (default: both).
// PostgreSQL needs the VELMORA_TEST_PG_* variables that tools/pg-test-server writes.

#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bare_fetch.h"
#include "bench/engine_runs.h"
#include "bench/loaded_tables.h"
#include "data/connection_setting.h"
#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/result_sheet.h"
#include "tests/support/test_database.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;
using Values = std::vector<std::optional<std::string>>;

constexpr int kClasses = 40;
constexpr int kClassSize = 500;
constexpr int kRuns = 9;
constexpr int kBatch = 500;

const data::SheetKey kReadKey = {"2000期中", "100", "语文"};
const data::SheetKey kSaveKey = {"2000期中", "100", "英语"};

std::string studentId(int i) { return std::to_string(20000000 + i * 7919 % 100000); }

// kClasses classes of kClassSize students, the sheet's class "100" first; a 语文
// score for every student.
void fill(const test::TestDatabase& db) {
  data::odbc::Connection connection(db.ownerConnectionString());
  connection.setAutoCommit(false);
  for (int start = 0; start < kClasses * kClassSize; start += kBatch) {
    std::string students = "insert into student_Info values ";
    std::string results = "insert into result_Info values ";
    Values studentValues, resultValues;
    for (int i = start; i < start + kBatch; ++i) {
      const std::string classNo = std::to_string(100 + i / kClassSize);
      const std::string name = "学生" + std::to_string(i);
      students += i > start ? ", (?, ?, ?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
      for (std::string value : {studentId(i), name, std::string(i % 2 ? "男" : "女"),
                                std::string("2008-09-01"), classNo, std::string("138"),
                                std::string("2020-09-01"), std::string("学院路"), std::string()})
        studentValues.emplace_back(std::move(value));
      results += i > start ? ", (?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?)";
      for (std::string value : {kReadKey.exam, studentId(i), name, classNo, kReadKey.course,
                                std::to_string(40 + i % 61)})
        resultValues.emplace_back(std::move(value));
    }
    data::odbc::Statement(connection).execute(students, studentValues);
    data::odbc::Statement(connection).execute(results, resultValues);
  }
  connection.endTransaction(true);
  connection.setAutoCommit(true);
  bench::AnalyseLoadedTables(connection, {"student_Info", "result_Info"});
}

std::string readingSetting() {
  return data::ConnectionSetting(data::LoadConnectionValues(), data::ConnectionUse::Reading);
}

// The statements `run` executes, in order.
std::vector<std::string> statementsOf(const std::function<void()>& run) {
  std::vector<std::string> statements;
  data::fault::SetHook([&statements](data::fault::Step step, std::string_view sql) {
    if (step == data::fault::Step::Execute) statements.emplace_back(sql);
    return std::optional<std::string>();
  });
  try {
    run();
  } catch (...) {
    data::fault::SetHook({});
    throw;
  }
  data::fault::SetHook({});
  return statements;
}

// Executes, then reads every row it gives the fastest way through the driver.
void executeAndFetch(data::odbc::Connection& connection, const std::string& sql,
                     const Values& params) {
  data::odbc::Statement statement(connection);
  statement.execute(sql, params);
  bench::FetchBound(statement.handle(), static_cast<std::size_t>(statement.columnCount()));
}

double millisecondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The least a program needs for the sheet's students with their scores: one
// SELECT of the class joined to its results, on one connection.
constexpr const char* kBareRead =
    "select s.student_ID, s.student_Name, r.result from student_Info s left join result_Info r "
    "on r.student_ID = s.student_ID and r.exam_No = ? and r.course_Name = ? "
    "where s.class_No = ? order by s.student_ID";

void bareRead() {
  data::odbc::Connection connection(readingSetting());
  executeAndFetch(connection, kBareRead, {kReadKey.exam, kReadKey.course, kReadKey.classNo});
}

// The least a program needs to store the scores: one multi-row INSERT in one
// transaction.
void bareSave(const std::vector<data::SheetRow>& rows) {
  data::odbc::Connection writer(readingSetting());
  writer.setAutoCommit(false);
  std::string sql = "insert into result_Info values ";
  Values values;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    sql += i ? ", (?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?)";
    for (std::string value : {kSaveKey.exam, rows[i].studentId, rows[i].name, kSaveKey.classNo,
                              kSaveKey.course, std::to_string(50 + (i + 1) % 50)})
      values.emplace_back(std::move(value));
  }
  data::odbc::Statement(writer).execute(sql, values);
  writer.endTransaction(true);
  writer.setAutoCommit(true);
}

std::vector<data::ScoreWrite> newScores(const std::vector<data::SheetRow>& rows) {
  std::vector<data::ScoreWrite> writes;
  for (std::size_t i = 0; i < rows.size(); ++i)
    writes.push_back({i, std::to_string(50 + (i + 1) % 50)});
  return writes;
}

void dropSaved(const test::TestDatabase& db) {
  db.execute("delete from result_Info where course_Name = ?", {kSaveKey.course});
}

void benchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  fill(db);

  const std::vector<std::string> reads = statementsOf([] { data::ReadSheet(kReadKey); });
  const std::vector<data::SheetRow> rows = data::ReadSheet(kSaveKey);
  if (rows.size() != kClassSize || data::ReadSheet(kReadKey).back().stored.count != 1)
    throw std::runtime_error("the sheet does not show the class");
  const std::vector<std::string> saves = statementsOf([&rows] {
    if (data::SaveScores(kSaveKey, rows, newScores(rows)).written != kClassSize)
      throw std::runtime_error("the sheet saved no scores");
  });
  dropSaved(db);
  bareSave(rows);
  if (data::ReadSheet(kSaveKey).front().stored.count != 1)
    throw std::runtime_error("the bare loop saved no scores");
  dropSaved(db);

  double readBare = 1e300, readSheet = 1e300, saveBare = 1e300, saveSheet = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    readBare = std::min(readBare, millisecondsOf(bareRead));
    readSheet = std::min(readSheet, millisecondsOf([] { data::ReadSheet(kReadKey); }));
    saveBare = std::min(saveBare, millisecondsOf([&rows] { bareSave(rows); }));
    dropSaved(db);
    saveSheet = std::min(
        saveSheet, millisecondsOf([&rows] { data::SaveScores(kSaveKey, rows, newScores(rows)); }));
    dropSaved(db);
  }
  std::printf(
      "%-10s score sheet: a class of %d among %d students; the sheet runs %zu statements to "
      "read, %zu to save; the bare loop 1 SELECT, 1 INSERT of %d rows\n",
      engine, kClassSize, kClasses * kClassSize, reads.size(), saves.size(), kClassSize);
  std::printf(
      "%-10s read  bare ODBC loop %8.1f ms   sheet %8.1f ms   sheet/bare = %.2f (target <= 1.5)\n",
      engine, readBare, readSheet, readSheet / readBare);
  std::printf(
      "%-10s save  bare ODBC loop %8.1f ms   sheet %8.1f ms   sheet/bare = %.2f (target <= 1.5)\n",
      engine, saveBare, saveSheet, saveSheet / saveBare);
}

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::RunOnEngines("velmora-score-sheet-bench", {argv + 1, argv + argc},
                                      benchmark);
}
