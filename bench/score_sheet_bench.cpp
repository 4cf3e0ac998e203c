// The score sheet against a bare ODBC loop that runs the very statements the sheet
// runs, in the same order on as many connections: reading a class of 500 students
// with their stored scores, and saving 500 new scores in one transaction. The
// statements are taken from the sheet's own run, so the two cannot drift apart;
// the loop binds the same values and fetches every row with bound columns, a
// block of rows at a time, the fastest a program reads through the driver.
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
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bare_fetch.h"
#include "data/change_log.h"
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
  data::odbc::Connection connection(db.connectionString());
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
  // As the server's autovacuum soon does after a bulk load: without statistics the
  // planner takes the sheet's class for the whole table.
  connection.setAutoCommit(true);
  if (db.engine() == test::Engine::PostgreSQL) connection.execute("ANALYZE");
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

std::size_t placeholders(const std::string& sql) {
  return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

// Executes, then reads every row it gives the fastest way through the driver.
void executeAndFetch(data::odbc::Connection& connection, const std::string& sql,
                     const Values& params) {
  data::odbc::Statement statement(connection);
  statement.execute(sql, params);
  bench::FetchBound(statement.handle(), static_cast<std::size_t>(statement.columnCount()));
}

// The key's three values in the order each statement binds them.
Values keyParams(const std::string& sql, const data::SheetKey& key) {
  if (placeholders(sql) == 1) return {key.classNo};
  return {key.exam, key.course, key.classNo};
}

double millisecondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What ReadSheet runs: each query on a connection of its own.
void bareRead(const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) {
    data::odbc::Connection connection(readingSetting());
    executeAndFetch(connection, sql, keyParams(sql, kReadKey));
  }
}

// What SaveScores runs for `rows`: the record set's query, then on its connection
// the transaction (the lock, one insert per score and whatever reads back the new
// row's identity), the check of what is stored now on a second connection, and
// the commit.
void bareSave(const std::vector<std::string>& statements, const std::vector<data::SheetRow>& rows) {
  data::odbc::Connection writer(readingSetting());
  std::unique_ptr<data::odbc::Connection> checker;
  std::size_t inserted = 0;
  std::size_t logged = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::string& sql = statements[i];
    Values params;
    const std::size_t marks = placeholders(sql);
    if (sql.starts_with("insert into change_Log")) {
      // The change log's rows of the new results, with values of the same size.
      for (std::size_t row = 0; row < marks / 7; ++row) {
        const data::SheetRow& sheetRow = rows[logged++];
        const std::string key = kSaveKey.exam + "/" + sheetRow.studentId + "/" + kSaveKey.course;
        const auto values = data::ChangeValues(
            {"result_Info",
             key,
             data::action::kAdd,
             {},
             data::AllColumns(
                 {"exam_No", "student_ID", "student_Name", "class_No", "course_Name", "result"},
                 {kSaveKey.exam, sheetRow.studentId, sheetRow.name, kSaveKey.classNo,
                  kSaveKey.course, std::to_string(50 + logged % 50)})},
            "bench");
        params.insert(params.end(), values.begin(), values.end());
      }
    } else if (marks == 3) {
      params = keyParams(sql, kSaveKey);
    } else if (marks == 2) {
      params = {std::string("result_Info"),
                kSaveKey.exam + '\x1f' + kSaveKey.classNo + '\x1f' + kSaveKey.course};
    } else if (marks == 6) {
      const data::SheetRow& row = rows[inserted++];
      params = {kSaveKey.exam,    row.studentId,   row.name,
                kSaveKey.classNo, kSaveKey.course, std::to_string(50 + inserted % 50)};
    }
    if (sql == data::kSheetResults) {
      checker = std::make_unique<data::odbc::Connection>(readingSetting());
      executeAndFetch(*checker, sql, params);
      continue;
    }
    executeAndFetch(writer, sql, params);
    // The record set's transaction begins once it knows its table.
    if (sql.find("velmora_described") != std::string::npos) writer.setAutoCommit(false);
  }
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
  // The loops must run what the sheet ran.
  if (statementsOf([&reads] { bareRead(reads); }) != reads ||
      statementsOf([&] { bareSave(saves, rows); }) != saves)
    throw std::runtime_error("the bare loops run other statements than the sheet");
  dropSaved(db);

  double readBare = 1e300, readSheet = 1e300, saveBare = 1e300, saveSheet = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    readBare = std::min(readBare, millisecondsOf([&reads] { bareRead(reads); }));
    readSheet = std::min(readSheet, millisecondsOf([] { data::ReadSheet(kReadKey); }));
    saveBare = std::min(saveBare, millisecondsOf([&] { bareSave(saves, rows); }));
    dropSaved(db);
    saveSheet = std::min(
        saveSheet, millisecondsOf([&rows] { data::SaveScores(kSaveKey, rows, newScores(rows)); }));
    dropSaved(db);
  }
  std::printf("%-10s score sheet: a class of %d among %d students; %zu and %zu statements\n",
              engine, kClassSize, kClasses * kClassSize, reads.size(), saves.size());
  std::printf(
      "%-10s read  bare ODBC loop %8.1f ms   sheet %8.1f ms   sheet/bare = %.2f (target <= 1.5)\n",
      engine, readBare, readSheet, readSheet / readBare);
  std::printf(
      "%-10s save  bare ODBC loop %8.1f ms   sheet %8.1f ms   sheet/bare = %.2f (target <= 1.5)\n",
      engine, saveBare, saveSheet, saveSheet / saveBare);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> engines(argv + 1, argv + argc);
  if (engines.empty()) engines = {"sqlite", "postgresql"};
  try {
    for (const auto& engine : engines) benchmark(engine.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-score-sheet-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
