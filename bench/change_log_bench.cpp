// What the change log adds to two writes: saving a class's score sheet of 50 new
// scores, and importing 100,000 students from one file. Each write is timed as the
// program makes it (best of its runs), and so are its log rows alone: the very
// inserts the write gate runs, with values of the same size, as many rows as the
// write left in change_Log, in a transaction on a connection of their own. The share is
// the rows' time against the write's time without them (target <= 15%).
//
// Usage: velmora-change-log-bench [sqlite|postgresql]… (default: both).
// PostgreSQL needs the VELMORA_TEST_PG_* variables that tools/pg-test-server writes.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine_runs.h"
#include "data/change_log.h"
#include "data/connection_setting.h"
#include "data/data_source.h"
#include "data/odbc.h"
#include "data/result_sheet.h"
#include "import/import_tables.h"
#include "tests/support/test_database.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr int kSheetStudents = 50;
constexpr int kImportStudents = 100000;
const data::SheetKey kKey = {"2000期中", "101", "语文"};

double millisecondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    prepare();
    best = std::min(best, millisecondsOf(run));
  }
  return best;
}

std::size_t logRows(const test::TestDatabase& db) {
  return std::stoul(db.rows("select count(*) from change_Log").at(0).at(0).value_or("0"));
}

// `count` log rows like `like`, timed alone.
double logRowsAlone(int runs, std::size_t count, const data::Change& like) {
  const std::vector<data::Change> changes(count, like);
  const auto connection = data::ConnectTo(data::LoadConnectionValues());
  connection->setAutoCommit(false);
  // Inside a transaction, as in the write's own, rolled back between runs: the rows
  // are only to be timed.
  const double best = bestOf(
      runs, [&] { connection->endTransaction(false); },
      [&] {
        // As the write gate writes them: a block of rows per statement.
        for (std::size_t start = 0; start < count; start += data::kChangesPerInsert) {
          const data::ChangeRows rows = data::InsertChanges(
              changes.data() + start, std::min(data::kChangesPerInsert, count - start), "bench");
          data::odbc::Statement(*connection)
              .execute(rows.sql, {rows.values.begin(), rows.values.end()});
        }
      });
  connection->endTransaction(false);
  connection->setAutoCommit(true);
  return best;
}

void report(const char* engine, const char* what, double write, std::size_t rows, double log) {
  // The write without its rows took `write - log` when it wrote them, `write` when not.
  const double without = rows ? write - log : write;
  std::printf("%-10s %s: %8.1f ms, %zu log row(s) %7.1f ms alone: +%.1f%% (target <= 15%%)\n",
              engine, what, write, rows, log, 100.0 * log / without);
}

void sheet(const char* engine, const test::TestDatabase& db) {
  db.execute("insert into class_Info values ('101', '初中一年级', '王', 'A')");
  for (int i = 0; i < kSheetStudents; ++i)
    db.execute(
        "insert into student_Info values (?, ?, '男', '2010-01-01', '101', '', "
        "'2022-09-01', '', '')",
        {std::to_string(20220000 + i), "学生" + std::to_string(i)});
  const std::vector<data::SheetRow> rows = data::ReadSheet(kKey);
  std::vector<data::ScoreWrite> writes;
  for (std::size_t i = 0; i < rows.size(); ++i) writes.push_back({i, std::to_string(60 + i % 40)});
  const std::size_t before = logRows(db);
  const double write = bestOf(
      9, [&] { db.execute("delete from result_Info"); },
      [&] { data::SaveScores(kKey, rows, writes); });
  const std::size_t logged = logRows(db) - before;
  const std::size_t perSave = logged / 9;
  const data::Change like{"result_Info",
                          "2000期中/20220000/语文",
                          data::action::kAdd,
                          {},
                          "exam_No: 2000期中\nstudent_ID: 20220000\nstudent_Name: 学生0\n"
                          "class_No: 101\ncourse_Name: 语文\nresult: 60"};
  report(engine, "score sheet, 50 new scores   ", write, perSave,
         logRowsAlone(9, perSave ? perSave : kSheetStudents, like));
}

void import(const char* engine, const test::TestDatabase& db) {
  const std::filesystem::path folder = db.folder() / "intake";
  std::filesystem::create_directories(folder);
  {
    std::ofstream file(folder / "student_Info.csv");
    file << "student_ID,student_Name,student_Sex,born_Date,class_No,tele_Number,ru_Date,address,"
            "comment\n";
    for (int i = 0; i < kImportStudents; ++i)
      file << 30000000 + i << ",学生" << i << ",女,2010-03-04,101,13800000000,2022-09-01,"
           << "北京市海淀区学院路" << i % 100 << "号,\n";
  }
  const auto connection = data::ConnectTo(data::LoadConnectionValues());
  const std::size_t before = logRows(db);
  const double write = bestOf(
      3, [&] { db.execute("delete from student_Info where student_ID >= '30000000'"); },
      [&] {
        if (!import::ImportTables(*connection, folder, false).written)
          throw std::runtime_error("the import stored nothing");
      });
  const std::size_t perImport = (logRows(db) - before) / 3;
  const data::Change like{
      "student_Info", "student_Info.csv", data::action::kImport, {}, "100000 条记录"};
  report(engine, "import of 100,000 students   ", write, perImport,
         logRowsAlone(9, perImport ? perImport : 1, like));
}

void benchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  sheet(engine, db);
  import(engine, db);
}

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::RunOnEngines("velmora-change-log-bench", {argv + 1, argv + argc},
                                      benchmark);
}
