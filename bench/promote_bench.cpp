// The school year's promotion on the sample school (velmora-admin sample): the
// dry run of velmora-admin promote, a whole process with its output thrown away,
// against a bare ODBC loop reading the class and student tables on a fresh
// connection (target <= 2x); and the promotion's transaction against copying the
// students it moves into graduate_Info with one INSERT ... SELECT, rolled back
// (target <= 3x). The backup before it is timed on its own.
//
// velmora-promote-bench --admin PATH [sqlite|postgresql]…

#include <sql.h>
#include <sqlext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/sample_school.h"
#include "bench/bare_fetch.h"
#include "bench/engine_runs.h"
#include "data/backup.h"
#include "data/connection_setting.h"
#include "data/connection_transaction.h"
#include "data/odbc.h"
#include "data/school_year.h"
#include "tests/support/test_database.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kStudents = 100000;
constexpr int kRuns = 5;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The bare loop: a fresh connection and every row of both tables.
double bareRead(const std::string& connectionString) {
  const auto start = Clock::now();
  data::odbc::Connection connection(connectionString);
  std::size_t bytes = 0;
  for (const auto& [sql, columns] :
       {std::pair("SELECT * FROM class_Info", 4), std::pair("SELECT * FROM student_Info", 9)}) {
    data::odbc::Statement statement(connection);
    statement.execute(sql, {});
    bytes += bench::FetchBound(statement.handle(), static_cast<std::size_t>(columns));
  }
  if (bytes == 0) throw std::runtime_error("the bare loop read nothing");
  return since(start);
}

double runProgram(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's stdout, closed below, writes it out again
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + command.front());
  return since(start);
}

// The students of the final grades copied as the promotion copies them, then undone.
double bareCopy(const std::string& connectionString) {
  data::odbc::Connection connection(connectionString);
  const auto start = Clock::now();
  data::ConnectionTransaction transaction(connection);
  data::odbc::Statement statement(connection);
  statement.execute(
      "INSERT INTO graduate_Info SELECT s.*, 'x', '2030' FROM student_Info s WHERE s.class_No IN "
      "(SELECT class_No FROM class_Info WHERE Grade IN ('初中三年级', '高中三年级'))",
      {});
  const double ms = since(start);
  transaction.Rollback();
  return ms;
}

void benchmark(const char* engine, const std::string& admin) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  {
    data::odbc::Connection connection(db.connectionString());
    admin::WriteSampleSchool(connection, kStudents);
    if (db.engine() == test::Engine::PostgreSQL) connection.execute("ANALYZE");
  }
  double bare = 1e300, dryRun = 1e300, copy = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    bare = std::min(bare, bareRead(db.connectionString()));
    dryRun = std::min(dryRun, runProgram({admin, "promote", "--year", "2030", "--dry-run"}));
    copy = std::min(copy, bareCopy(db.connectionString()));
  }
  const data::ConnectionValues values = data::LoadConnectionValues();
  const auto backupStart = Clock::now();
  data::BackUp(values, db.folder() / "before-promotion.db");
  const double backup = since(backupStart);
  data::SchoolYearStore store(values);
  const auto start = Clock::now();
  const data::PromotionPlan plan = store.Promote({2030, "2030-07-01 00:00:00"});
  const double promote = since(start);

  std::printf("%-10s sample school: %zu students, %zu classes, %zu graduates\n", engine, kStudents,
              plan.classes.size(), plan.graduates);
  std::printf("%-10s (a) bare ODBC loop, class and student tables %8.1f ms\n", engine, bare);
  std::printf(
      "%-10s (b) promote --dry-run, whole process        %8.1f ms   b/a = %.2f (target "
      "<= 2)\n",
      engine, dryRun, dryRun / bare);
  std::printf("%-10s (c) INSERT ... SELECT of the graduates      %8.1f ms\n", engine, copy);
  std::printf(
      "%-10s (d) the promotion's transaction             %8.1f ms   d/c = %.2f (target "
      "<= 3)\n",
      engine, promote, promote / copy);
  std::printf("%-10s     the backup before it                    %8.1f ms\n", engine, backup);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  std::string admin;
  std::vector<std::string> engines;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--admin" && i + 1 < argc)
      admin = argv[++i];
    else
      engines.push_back(word);
  }
  if (admin.empty()) {
    std::fprintf(stderr, "usage: velmora-promote-bench --admin PATH [sqlite|postgresql]...\n");
    return 2;
  }
  return velmora::bench::RunOnEngines("velmora-promote-bench", engines, [&](const char* engine) {
    velmora::benchmark(engine, admin);
  });
}
