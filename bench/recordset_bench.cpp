// Reading a large table: RunSql and a walk of its record set against a bare ODBC
// fetch loop, and the memory the open record set keeps against the raw text; then
// the student and result queries' paths into their result grids against the bare
// loop on the same statements, the opening of the student browser, and copying and
// exporting the student query's whole result from its grid. With --large: the read
// at a million rows, the whole process's peak memory while it holds them, and
// `velmora-admin sql` (given by --admin) against each engine's command-line client.
//
// Then 年级统计 and a class table over a sample school of 100,000 students against a
// bare loop reading the grade's results. With --figures: only these.
//
// Usage: velmora-bench [--large [--admin PATH] | --figures] [sqlite|postgresql]… (default: both).
// PostgreSQL needs the VELMORA_TEST_PG_* variables that tools/pg-test-server writes.

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "admin/sample_school.h"
#include "bench/bare_fetch.h"
#include "bench/engine_runs.h"
#include "bench/loaded_tables.h"
#include "data/connection_setting.h"
#include "data/module1.h"
#include "data/odbc.h"
#include "data/result_store.h"
#include "data/row_identity.h"
#include "forms/common/file_dialog.h"
#include "forms/common/message_box.h"
#include "forms/common/result_grid.h"
#include "forms/results/frm_inquireresult.h"
#include "forms/results/frm_scorestats.h"
#include "forms/students/frm_inquiresinfo.h"
#include "forms/students/frm_modifysinfo.h"
#include "tests/support/test_database.h"

// While `counting`, tallies what this process allocates through operator new: the
// record set's own memory, not the driver's (which uses malloc). Off while timing,
// so that both loops run on the plain allocator. One thread only.
namespace {
bool counting = false;
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
constexpr std::size_t kCounted = std::size_t{1} << 63;
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = counting ? size | kCounted : size;
  if (counting) peakBytes = std::max(peakBytes, liveBytes += size);
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  std::size_t header = *reinterpret_cast<std::size_t*>(block);
  if (header & kCounted) liveBytes -= header & ~kCounted;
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
constexpr int kLargeStudents = 1000000;
constexpr int kBatch = 500;
constexpr int kRuns = 9;  // the best of several runs evens out the noise of a busy machine
constexpr int kLargeRuns = 3;
constexpr int kPairs = 7;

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

std::size_t fillStudents(const test::TestDatabase& db, int students = kStudents) {
  data::odbc::Connection connection(db.ownerConnectionString());
  connection.setAutoCommit(false);
  std::string rowMarks = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
  std::size_t rawBytes = 0;
  for (int start = 0; start < students; start += kBatch) {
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
  connection.setAutoCommit(true);
  bench::AnalyseLoadedTables(connection, {"student_Info"});
  return rawBytes;
}

// The student query with the class ticked, as its form issues it.
const char* const kClassQuery = "select * from student_Info where class_No = ? order by student_ID";
const char* const kQueriedClass = "101";

// The result query with the course ticked, as its form issues it.
const char* const kCourseQuery =
    "select * from result_Info where course_Name = ? order by student_ID";
const char* const kQueriedCourse = "语文";

// One result in the queried course for each of kStudents students, the exams taken
// in turn.
void fillResults(const test::TestDatabase& db) {
  data::odbc::Connection connection(db.ownerConnectionString());
  connection.setAutoCommit(false);
  const char* const exams[] = {"2000期中", "2000期末", "2001期中", "2001期末"};
  const std::string rowMarks = "(?, ?, ?, ?, ?, ?)";
  for (int start = 0; start < kStudents; start += kBatch) {
    std::string sql = "insert into result_Info values " + rowMarks;
    std::vector<std::optional<std::string>> values;
    for (int i = start; i < start + kBatch; ++i) {
      if (i > start) sql += ", " + rowMarks;
      for (std::string value :
           {std::string(exams[i % 4]), std::to_string(20000000 + i), "学生" + std::to_string(i),
            std::to_string(100 + i % 60), std::string(kQueriedCourse), std::to_string(40 + i % 61)})
        values.emplace_back(std::move(value));
    }
    data::odbc::Statement(connection).execute(sql, values);
  }
  connection.endTransaction(true);
  connection.setAutoCommit(true);
  bench::AnalyseLoadedTables(connection, {"result_Info"});
}

// The connection setting RunSql reads a SELECT with, drivers' keys included.
std::string readingSetting() {
  return data::ConnectionSetting(data::LoadConnectionValues(), data::ConnectionUse::Reading);
}

// (a) The least a program does to have the rows to read, through the same driver:
// connect as RunSql does for a SELECT (the drivers' streaming keys), bind every
// column to a buffer of its own, fetch a block of rows per SQLFetch and copy each
// value once into its own memory (texts end to end, where each ends), then read
// every value's length there once, as the walk reads each field, and close the
// cursor. No value of the tables benchmarked outgrows its buffer. With `keep` false
// it only sums the lengths the driver reports, copying nothing: the yardstick of
// reads whose result is a few figures worked out from the rows.
double bareLoop(const std::string& sql = "select * from student_Info",
                const std::vector<std::optional<std::string>>& params = {}, bool keep = true) {
  auto start = Clock::now();
  data::odbc::Connection connection(readingSetting());
  data::odbc::Statement statement(connection);
  statement.execute(sql, params);
  const auto columns = static_cast<std::size_t>(statement.columnCount());
  std::size_t bytesSeen = 0;
  if (keep) {
    const bench::KeptValues kept = bench::FetchKept(statement.handle(), columns);
    std::uint32_t begin = 0;
    for (const std::uint32_t mark : kept.ends()) {
      const std::uint32_t end = mark & 0x7fffffffu;
      bytesSeen += end - begin;
      begin = end;
    }
  } else {
    bytesSeen = bench::FetchBound(statement.handle(), columns);
  }
  // The cursor closed, as the record set closes its own once it has read the rows:
  // the driver frees the statement's result there (for a sorted one, its sort).
  statement.closeCursor();
  if (bytesSeen == 0) throw std::runtime_error("the bare loop read nothing");
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// (a') The bare loop reading what an updatable record set reads: every row's
// identity too.
double bareLoopWithIdentity(const std::string& sql = "select * from student_Info") {
  const data::odbc::Connection connection(readingSetting());
  return bareLoop(data::WithIdentityColumn(sql, connection.dialect().rowIdentity.column));
}

// (b) RunSql, then a walk to EOF reading every field through its copy-free view:
// read-only as the query forms, export and statistics open it, or updatable as the
// browsers do.
double runSqlWalk(int students = kStudents, const std::string& sql = "select * from student_Info",
                  data::Access access = data::Access::ReadOnly) {
  auto start = Clock::now();
  std::string message;
  auto records = data::RunSql(sql, {}, message, access);
  if (!records) throw std::runtime_error(message);
  std::size_t seen = 0;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext())
    for (std::size_t i = 0; i < records->FieldCount(); ++i)
      seen += records->Fields(i).View().value_or("").size();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (records->RecordCount() != static_cast<std::size_t>(students) || (students > 0 && seen == 0))
    throw std::runtime_error("wrong row count");
  return ms;
}

// Runs `timed` inside a QApplication of its own, with every message box refused:
// a form that had something to report has failed the run.
template <class Timed>
double withForms(Timed timed) {
  // The offscreen platform says so each time a window is shown.
  static const QtMessageHandler passOn = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints"))) passOn(type, context, message);
      });
  int argc = 1;
  char name[] = "velmora-bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  SetMessageBoxHandler([](const MessageBoxRequest& request) -> bool {
    throw std::runtime_error("the form said: " + request.text.toStdString());
  });
  return timed();
}

// Ticks the query form's third criterion and types `value` beside it; returns the
// button that runs the query.
QPushButton* askByThird(QWidget& form, const char* textBox, const char* value) {
  form.findChild<QCheckBox*>(QStringLiteral("Check1_2"))->setChecked(true);
  form.findChild<QLineEdit*>(QString::fromLatin1(textBox))->setText(QString::fromUtf8(value));
  return form.findChild<QPushButton*>(QStringLiteral("cmdInquire"));
}

// (c) A query form pressed with its third criterion ticked and `value` typed
// beside it: RunSql, the result into the grid, then the display text of every
// cell read once, as painting it all would.
template <class QueryForm>
double queryIntoGrid(const char* textBox, const char* value) {
  return withForms([=] {
    QueryForm form;
    auto* inquire = askByThird(form, textBox, value);
    const QAbstractItemModel& model = *form.template findChild<ResultGrid*>()->model();

    auto start = Clock::now();
    inquire->click();
    qsizetype seen = 0;
    for (int row = 0; row < model.rowCount(); ++row)
      for (int column = 0; column < model.columnCount(); ++column)
        seen += model.index(row, column).data().toString().size();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (model.rowCount() != 1 + kStudents || seen == 0) throw std::runtime_error("wrong grid rows");
    return ms;
  });
}

// The student browser from its Load to the first record on show.
double openBrowser() {
  return withForms([] {
    auto start = Clock::now();
    frmModifysinfo form;
    form.show();
    QApplication::processEvents();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (form.findChild<QLineEdit*>(QStringLiteral("txtSID"))->text().isEmpty())
      throw std::runtime_error("the browser shows no record");
    return ms;
  });
}

// (d) and (e): the whole result of the student query by class, in its grid, copied
// to the clipboard or exported as CSV through the grid's action of that name.
double throughGridAction(const char* actionName) {
  return withForms([actionName] {
    frmInquiresinfo form;
    askByThird(form, "txtClassno", kQueriedClass)->click();
    auto* action = form.findChild<ResultGrid*>()->findChild<QAction*>(QLatin1String(actionName));
    QTemporaryDir folder;
    if (!action || !folder.isValid()) throw std::runtime_error("no grid action or folder");
    const QString path = folder.filePath(QStringLiteral("result.csv"));
    SetSaveFileHandler([&](const SaveFileRequest&) { return path; });

    auto start = Clock::now();
    action->trigger();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    SetSaveFileHandler({});
    const qint64 made = QFileInfo::exists(path) ? QFileInfo(path).size()
                                                : QGuiApplication::clipboard()->text().size();
    if (made < kStudents * 40) throw std::runtime_error("the action made too little text");
    return ms;
  });
}

// Runs one timed read in a child process of its own, so that every read starts
// from the same heap, as a form that loads once does; the heap left behind by one
// read would otherwise speed up or slow down the next.
template <class Read>
double inFreshProcess(Read timedRead) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(channel[0]);
    double ms = -1;
    try {
      ms = timedRead();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "velmora-bench: %s\n", error.what());
    }
    ssize_t written = write(channel[1], &ms, sizeof ms);
    _exit(written == sizeof ms ? 0 : 1);
  }
  close(channel[1]);
  double ms = -1;
  ssize_t got = ::read(channel[0], &ms, sizeof ms);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof ms || ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("a timed read failed");
  return ms;
}

// (a) against (b), read-only, and (a') against (b'), updatable, at `students`
// rows, each the best of `runs` fresh processes; prints them and gives (a).
double walkFigures(const char* engine, int students, int runs) {
  double bare = 1e300, walk = 1e300, bareIdentity = 1e300, walkUpdatable = 1e300;
  for (int run = 0; run < runs; ++run) {
    bare = std::min(bare, inFreshProcess([] { return bareLoop(); }));
    walk = std::min(walk, inFreshProcess([students] { return runSqlWalk(students); }));
    bareIdentity = std::min(bareIdentity, inFreshProcess([] { return bareLoopWithIdentity(); }));
    walkUpdatable = std::min(walkUpdatable, inFreshProcess([students] {
                               return runSqlWalk(students, "select * from student_Info",
                                                 data::Access::Updatable);
                             }));
  }
  std::printf("%-10s (a)  bare ODBC loop          %8.1f ms\n", engine, bare);
  std::printf("%-10s (b)  RunSql read-only + walk %8.1f ms   b/a = %.2f (target <= 1.05)\n", engine,
              walk, walk / bare);
  std::printf("%-10s (a') bare loop with identity %8.1f ms\n", engine, bareIdentity);
  std::printf("%-10s (b') RunSql updatable + walk %8.1f ms   b'/a' = %.2f (target <= 1.10)\n",
              engine, walkUpdatable, walkUpdatable / bareIdentity);
  return bare;
}

struct MemoryFigures {
  std::size_t peak;       // most held at once while RunSql opened the record set
  std::size_t footprint;  // what the open record set keeps
};

MemoryFigures recordSetMemory() {
  std::string message;
  counting = true;
  std::size_t before = liveBytes;
  peakBytes = before;
  auto records = data::RunSql("select * from student_Info", {}, message);
  counting = false;
  if (!records) throw std::runtime_error(message);
  return {peakBytes - before, records->MemoryFootprint()};
}

// (d) One student looked up by number: a bare connect, query, fetch and
// disconnect against RunSql on a fresh connection, the best of many.
void lookups(const char* engine) {
  const std::string sql = "select * from student_Info where student_ID = ?";
  const std::string id = std::to_string(20000000 + kStudents / 2);
  double bare = 1e300, runSql = 1e300;
  for (int run = 0; run < 60; ++run) {
    auto start = Clock::now();
    {
      data::odbc::Connection connection(readingSetting());
      data::odbc::Statement statement(connection);
      statement.execute(sql, {id});
      std::vector<char> buffer;
      std::size_t used = 0;
      if (!statement.fetch() || !statement.appendText(1, buffer, used))
        throw std::runtime_error("the lookup found nothing");
    }
    bare = std::min(bare, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    start = Clock::now();
    std::string message;
    auto records = data::RunSql(sql, {id}, message);
    if (!records || records->RecordCount() != 1) throw std::runtime_error(message);
    records.reset();
    runSql =
        std::min(runSql, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("%-10s (d) one-row lookup: bare %.2f ms, RunSql %.2f ms   = %.2f x (target <= 1.1)\n",
              engine, bare, runSql, runSql / bare);
}

void reportQuery(const char* engine, const char* query, double bare, double grid) {
  std::printf("%-10s %s, %d matches:\n", engine, query, kStudents);
  std::printf("%-10s (a) bare ODBC loop     %8.1f ms\n", engine, bare);
  std::printf("%-10s (c) query into grid    %8.1f ms   c/a = %.2f (target <= 1.5)\n", engine, grid,
              grid / bare);
}

void benchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  std::size_t rawBytes = fillStudents(db);

  std::printf("%-10s rows %d  raw text %.1f MiB\n", engine, kStudents, rawBytes / 1048576.0);
  const double bare = walkFigures(engine, kStudents, kRuns);
  auto [peak, footprint] = recordSetMemory();
  std::printf(
      "%-10s record set kept %.1f MiB = %.2f x raw; peak while opening %.1f MiB = %.2f x raw"
      " (target <= 2)\n",
      engine, footprint / 1048576.0, double(footprint) / rawBytes, peak / 1048576.0,
      double(peak) / rawBytes);

  lookups(engine);

  // Every student into the one class that the query asks for.
  {
    data::odbc::Connection owner(db.ownerConnectionString());
    owner.execute(std::string("update student_Info set class_No = '") + kQueriedClass + "'");
    bench::AnalyseLoadedTables(owner, {"student_Info"});
  }
  double queryBare = 1e300, grid = 1e300, browser = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    queryBare =
        std::min(queryBare, inFreshProcess([] { return bareLoop(kClassQuery, {kQueriedClass}); }));
    grid = std::min(grid, inFreshProcess([] {
                      return queryIntoGrid<frmInquiresinfo>("txtClassno", kQueriedClass);
                    }));
    browser = std::min(browser, inFreshProcess(openBrowser));
  }
  reportQuery(engine, "student query", queryBare, grid);
  std::printf("%-10s student browser opened  %8.1f ms   = %.2f x (a) of its statement\n", engine,
              browser, browser / bare);

  double copy = 1e300, csv = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    copy = std::min(copy, inFreshProcess([] { return throughGridAction("gridCopyAction"); }));
    csv = std::min(csv, inFreshProcess([] { return throughGridAction("gridExportAction"); }));
  }
  std::printf("%-10s (d) copy the result    %8.1f ms   (target <= 1000)\n", engine, copy);
  std::printf("%-10s (e) export as CSV      %8.1f ms   (target <= 1000)\n", engine, csv);

  fillResults(db);
  double resultBare = 1e300, resultGrid = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    resultBare = std::min(resultBare,
                          inFreshProcess([] { return bareLoop(kCourseQuery, {kQueriedCourse}); }));
    resultGrid = std::min(resultGrid, inFreshProcess([] {
                            return queryIntoGrid<frmInquireresult>("txtCourse", kQueriedCourse);
                          }));
  }
  reportQuery(engine, "result query", resultBare, resultGrid);
}

// ---- The figures of an exam over the sample school ----

constexpr int kSchoolStudents = 100000;
const char* const kStatsExam = "2000期中";
const char* const kStatsGrade = "初中一年级";
const char* const kStatsClass = "101";

// The figures form with the exam and the grade or class entered: the press of
// `button`, as the application delivers it, until its table is in the grid, every
// cell's text read once.
double scoreStatsPress(const char* button) {
  return withForms([button] {
    frmScoreStats form;
    form.findChild<QComboBox*>(QStringLiteral("comboExamNo"))
        ->setEditText(QString::fromUtf8(kStatsExam));
    auto* grade = form.findChild<QComboBox*>(QStringLiteral("comboGrade"));
    grade->setCurrentText(QString::fromUtf8(kStatsGrade));
    form.findChild<QComboBox*>(QStringLiteral("comboClassNo"))
        ->setEditText(QString::fromUtf8(kStatsClass));
    auto* press = form.findChild<QPushButton*>(QString::fromLatin1(button));
    const QAbstractItemModel& model = *form.findChild<ResultGrid*>()->model();

    auto start = Clock::now();
    {
      // A click reaches the form as one event, whose queries share one connection in the
      // application (GuardedApplication); click() calls the slot without that event.
      const data::ActionConnection action;
      press->click();
    }
    qsizetype seen = 0;
    for (int row = 0; row < model.rowCount(); ++row)
      for (int column = 0; column < model.columnCount(); ++column)
        seen += model.index(row, column).data().toString().size();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (model.rowCount() < 7 || seen == 0) throw std::runtime_error("no figures in the grid");
    return ms;
  });
}

void scoreStatsBenchmark(const char* engine) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  // As the owner's velmora-admin sample writes it, statistics refreshed after.
  data::odbc::Connection connection(db.ownerConnectionString());
  const auto written = admin::WriteSampleSchool(connection, kSchoolStudents);
  double bare = 1e300, grade = 1e300, table = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    bare = std::min(bare, inFreshProcess([] {
                      const data::odbc::Connection connection(readingSetting());
                      return bareLoop(data::GradeResults(connection.dialect()),
                                      {kStatsExam, kStatsGrade, kStatsGrade}, false);
                    }));
    grade = std::min(grade, inFreshProcess([] { return scoreStatsPress("cmdGradeStats"); }));
    table = std::min(table, inFreshProcess([] { return scoreStatsPress("cmdClassTable"); }));
  }
  std::printf("%-10s sample school: %d students, %zu results\n", engine, kSchoolStudents,
              written.rows.at("result_Info"));
  std::printf("%-10s (a) bare ODBC loop, a grade's results %8.1f ms\n", engine, bare);
  std::printf("%-10s (f) 年级统计 into the grid          %8.1f ms   f/a = %.2f (target <= 1.5)\n",
              engine, grade, grade / bare);
  std::printf("%-10s (g) 班级成绩总表 into the grid      %8.1f ms   (target <= 100)\n", engine,
              table);
}

// ---- The large table: --large ----

struct ProgramRun {
  double ms;
  double peakMiB;  // the whole process's peak resident memory
};

// Runs a program to its end with its output thrown away; throws unless it succeeds.
ProgramRun runProgram(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + command.front() + " " + command.back());
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
          usage.ru_maxrss / 1024.0};
}

ProgramRun bestOf(int runs, const std::vector<std::string>& command) {
  ProgramRun best{1e300, 0};
  for (int run = 0; run < runs; ++run) {
    ProgramRun one = runProgram(command);
    best.ms = std::min(best.ms, one.ms);
    best.peakMiB = std::max(best.peakMiB, one.peakMiB);
  }
  return best;
}

// Two programs run in turn, `pairs` times: the best run of each, and the median of
// the pairs' ratios, which a machine whose speed drifts moves least.
struct PairedRuns {
  ProgramRun first, second;
  double medianRatio;
};

PairedRuns inPairs(int pairs, const std::vector<std::string>& first,
                   const std::vector<std::string>& second) {
  PairedRuns runs{{1e300, 0}, {1e300, 0}, 0};
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const ProgramRun a = runProgram(first), b = runProgram(second);
    for (auto [best, one] : {std::pair{&runs.first, a}, std::pair{&runs.second, b}}) {
      best->ms = std::min(best->ms, one.ms);
      best->peakMiB = std::max(best->peakMiB, one.peakMiB);
    }
    ratios.push_back(a.ms / b.ms);
  }
  std::sort(ratios.begin(), ratios.end());
  runs.medianRatio = ratios[ratios.size() / 2];
  return runs;
}

std::string thisProgram() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("cannot find this program");
  return std::string(path, static_cast<std::size_t>(length));
}

// b/a at kLargeStudents rows; the whole process's peak while it holds and walks the
// result (this program run afresh, drivers included) against the raw text and
// against the same process holding no row; and `velmora-admin sql` of the whole
// table against each engine's own command-line client, all writing to /dev/null.
void largeBenchmark(const char* engine, const std::string& admin) {
  setenv("VELMORA_TEST_ENGINE", engine, 1);
  test::TestDatabase db;
  std::size_t rawBytes = fillStudents(db, kLargeStudents);

  std::printf("%-10s rows %d  raw text %.1f MiB\n", engine, kLargeStudents, rawBytes / 1048576.0);
  walkFigures(engine, kLargeStudents, kLargeRuns);

  const std::string self = thisProgram();
  const ProgramRun holding = runProgram({self, "--walk", std::to_string(kLargeStudents)});
  const ProgramRun empty = runProgram({self, "--walk", "0"});
  const double raw = rawBytes / 1048576.0;
  std::printf(
      "%-10s whole process holding the result: peak %.1f MiB = %.2f x raw (target <= 2);"
      " %.1f MiB of it without a row\n",
      engine, holding.peakMiB, holding.peakMiB / raw, empty.peakMiB);

  if (admin.empty()) return;
  const std::string sql = "select * from student_Info";
  const ProgramRun ours = bestOf(kLargeRuns, {admin, "sql", sql});
  ProgramRun client{};
  const char* clientName = "";
  double target = 0;
  if (db.engine() == test::Engine::SQLite) {
    client = bestOf(kLargeRuns, {"sqlite3", (db.folder() / "test.db").string(), sql});
    clientName = "sqlite3";
    target = 2.5;
  } else {
    // Unaligned, as sqlite3 prints: aligned output would make psql hold the whole
    // result to measure its columns.
    const std::string schema = db.rows("select current_schema()").front().front().value_or("");
    setenv("PGPASSWORD", std::getenv("VELMORA_TEST_PG_PASSWORD"), 1);
    client = bestOf(kLargeRuns,
                    {"psql", "-X", "-q", "-A", "-h", std::getenv("VELMORA_TEST_PG_HOST"), "-p",
                     std::getenv("VELMORA_TEST_PG_PORT"), "-U", std::getenv("VELMORA_TEST_PG_USER"),
                     "-d", std::getenv("VELMORA_TEST_PG_DATABASE"), "-c",
                     "select * from " + schema + ".student_Info"});
    unsetenv("PGPASSWORD");
    clientName = "psql";
    target = 2;
  }
  std::printf(
      "%-10s velmora-admin sql %.1f ms (peak %.1f MiB) against %s %.1f ms (peak %.1f MiB)"
      " = %.2f x (target <= %.1f)\n",
      engine, ours.ms, ours.peakMiB, clientName, client.ms, client.peakMiB, ours.ms / client.ms,
      target);
  const PairedRuns bare = inPairs(kPairs, {admin, "sql", sql}, {thisProgram(), "--print", sql});
  std::printf(
      "%-10s velmora-admin sql %.1f ms (peak %.1f MiB) against the bare C program %.1f ms"
      " (peak %.1f MiB), best of %d pairs; median of the pairs' ratios %.2f x"
      " (target <= 1.05, <= 40 MiB)\n",
      engine, bare.first.ms, bare.first.peakMiB, bare.second.ms, bare.second.peakMiB, kPairs,
      bare.medianRatio);
}

// The least a program needs to print a SELECT's rows through the driver, as a
// baseline for velmora-admin sql: connect as it does, bound columns a block of
// rows at a time, each row's values tab-separated on a line, written out in
// blocks of 64 KiB. Each value is looked through for a tab, line break or
// backslash, which a line of values must escape (the benchmark's values hold none).
int bareProgram(const std::string& sql) {
  data::odbc::Connection connection(readingSetting());
  data::odbc::Statement statement(connection);
  statement.execute(sql, {});
  const auto columns = static_cast<std::size_t>(statement.columnCount());
  constexpr SQLULEN kBlockRows = 512;
  constexpr SQLLEN kWidth = 257;
  std::vector<char> text(columns * kBlockRows * kWidth);
  std::vector<SQLLEN> lengths(columns * kBlockRows);
  SQLULEN fetched = 0;
  const SQLHSTMT handle = statement.handle();
  SQLSetStmtAttr(handle, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
  SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0);
  SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  for (std::size_t c = 0; c < columns; ++c)
    SQLBindCol(handle, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, &text[c * kBlockRows * kWidth],
               kWidth, &lengths[c * kBlockRows]);
  std::string out;
  std::size_t rows = 0;
  while (SQL_SUCCEEDED(SQLFetch(handle))) {
    for (SQLULEN row = 0; row < fetched; ++row) {
      for (std::size_t c = 0; c < columns; ++c) {
        if (c) out += '\t';
        if (const SQLLEN length = lengths[c * kBlockRows + row]; length > 0) {
          const char* value = &text[(c * kBlockRows + row) * kWidth];
          for (SQLLEN at = 0; at < length; ++at)
            if (value[at] == '\t' || value[at] == '\n' || value[at] == '\\')
              throw std::runtime_error("a value to escape");
          out.append(value, static_cast<std::size_t>(length));
        }
      }
      out += '\n';
      if (out.size() >= 64 * 1024) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
    rows += fetched;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::printf("%zu rows\n", rows);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kProgram = "velmora-bench";
  if (argc == 3 && std::string(argv[1]) == "--print")
    return bench::RunReporting(kProgram, [&] { return bareProgram(argv[2]); });
  // The child of largeBenchmark: holds and walks the whole table, or no row of it.
  if (argc == 3 && std::string(argv[1]) == "--walk")
    return bench::RunReporting(kProgram, [&] {
      const int rows = std::stoi(argv[2]);
      runSqlWalk(rows,
                 rows ? "select * from student_Info" : "select * from student_Info where 1 = 0");
      return 0;
    });
  // The grid needs a QApplication, which needs no screen on this platform, and
  // wants a private runtime folder.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* scratch = std::getenv("TMPDIR");
  std::string runtime =
      std::string(scratch && *scratch ? scratch : "/tmp") + "/velmora-bench-runtime.XXXXXX";
  const bool ownRuntime = !std::getenv("XDG_RUNTIME_DIR") && mkdtemp(runtime.data());
  if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::vector<std::string> engines;
  bool large = false, figuresOnly = false;
  std::string admin;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--large")
      large = true;
    else if (word == "--figures")
      figuresOnly = true;
    else if (word == "--admin" && i + 1 < argc)
      admin = argv[++i];
    else
      engines.push_back(word);
  }
  const int status = bench::RunOnEngines(kProgram, engines, [&](const char* engine) {
    if (large) {
      largeBenchmark(engine, admin);
      return;
    }
    if (!figuresOnly) benchmark(engine);
    scoreStatsBenchmark(engine);
  });
  if (ownRuntime) rmdir(runtime.c_str());
  return status;
}
