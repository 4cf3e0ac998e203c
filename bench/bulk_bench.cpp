// The admin tool's bulk paths at a million students against each engine's own
// loader on the same rows: import (and its dry run) against `sqlite3 .import` and
// `psql \copy from`, export against `sqlite3 -csv` and `psql \copy to`, copy from
// SQLite to PostgreSQL against `sqlite3 -csv | psql \copy`, and the copy of a
// sample school with 100,008 results; and the import of 100,000 of those students from
// an Excel workbook against the same rows from CSV. Every figure is one fresh process:
// its wall time and peak resident memory, the quickest of three.
//
// Usage: velmora-bulk-bench --admin PATH --students CSV [--workbook-only]
// CSV is a student_Info file as a spreadsheet saves it (tools/run-bench --large
// writes one). PostgreSQL comes from the VELMORA_TEST_PG_* variables.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/csv.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds = 0;
  double peakMiB = 0;
};

// An empty variable counts as missing, so a half-set environment stops the run with the variable's
// name.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) throw std::runtime_error(std::string("missing ") + name);
  return value;
}

// Runs `command` through the shell with `input` on its stdin, output dropped;
// throws when it fails.
Run shell(const std::string& command, const std::string& input = "") {
  const fs::path in = fs::temp_directory_path() / ("velmora-bulk-in." + std::to_string(getpid()));
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // child starts.
  std::ofstream(in) << input;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The braces make the redirections cover the whole command. Without them, in `a | b` the input
    // file would go to b in place of the pipe. Only stdout is dropped, so error messages still
    // appear.
    execl("/bin/sh", "sh", "-c", ("{ " + command + "; } <" + in.string() + " >/dev/null").c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and 127 makes the status check below fail.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // Gives the usage of this child and the descendants it waited for, not of earlier runs.
  // ru_maxrss is in KiB on Linux and is the largest single process, not a sum: 102400 becomes 100
  // MiB.
  wait4(child, &status, 0, &usage);
  Run run{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
  // Removed before the status is looked at, so a failed command leaves no input file behind.
  fs::remove(in);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + command);
  return run;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// What the measurements share: the two paths given by the user, the scratch folder, and the start
// of a psql command line to which callers add `-c` and a statement.
struct Bench {
  std::string admin;
  fs::path students;
  fs::path folder;
  std::string psql;

  // The assignments stand before the program's name, so they hold for that one command. Callers
  // append the subcommand and its arguments.
  std::string withSource(const fs::path& dsn, const std::string& user = "",
                         const std::string& password = "") const {
    return "VELMORA_FILEDSN=" + quoted(dsn.string()) + " VELMORA_UID=" + quoted(user) +
           " VELMORA_PWD=" + quoted(password) + " " + quoted(admin);
  }

  // An empty SQLite database with the tables, and its data source.
  fs::path sqlite(const std::string& name) const {
    const fs::path db = folder / (name + ".db");
    fs::remove(db);
    // NoCreat=1 below keeps the driver from creating a database, so the file must exist first;
    // SQLite takes an empty file as an empty database.
    std::ofstream(db).flush();
    const fs::path dsn = folder / (name + ".dsn");
    std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nNoCreat=1\nDATABASE=" << db.string()
                       << "\nTimeout=5000\n";
    // The answers come on stdin, so init runs unattended.
    shell(withSource(dsn) + " init", "bench\nbench-password\nbench-password\n");
    return dsn;
  }

  // A new empty schema on the test server, with the tables unless `bare`, and a
  // data source that works in it.
  fs::path postgresql(const std::string& schema, bool bare = false) const {
    // Dropping first lets the same schema be set up again before each of the runs.
    shell(psql + " -c " +
          quoted("drop schema if exists " + schema + " cascade; create schema " + schema));
    const fs::path dsn = folder / (schema + ".dsn");
    // ConnSettings is run on each new connection, so unqualified table names resolve in this
    // schema. `%3D` is an encoded equals sign: the statement reads SET search_path = velmora_bulk,
    // for example.
    std::ofstream(dsn) << "[ODBC]\nDRIVER=PostgreSQL Unicode\nCommLog=0\nDebug=0\nServername="
                       << variable("VELMORA_TEST_PG_HOST")
                       << "\nPort=" << variable("VELMORA_TEST_PG_PORT")
                       << "\nDatabase=" << variable("VELMORA_TEST_PG_DATABASE")
                       << "\nConnSettings=SET search_path %3D " << schema << "\n";
    if (!bare) shell(pgSource(dsn) + " init", "bench\nbench-password\nbench-password\n");
    return dsn;
  }

  // The password comes from the environment, never a command line.
  std::string pgSource(const fs::path& dsn) const {
    // Double quotes, unlike quoted(), let the shell fill in PGPASSWORD, which main sets before any
    // measurement.
    return "VELMORA_FILEDSN=" + quoted(dsn.string()) +
           " VELMORA_UID=" + quoted(variable("VELMORA_TEST_PG_USER")) +
           " VELMORA_PWD=\"$PGPASSWORD\" " + quoted(admin);
  }
};

// The quickest of three runs, each after its own `setup` (not timed); the peak
// memory the highest of them.
constexpr int kRuns = 3;

// The start value of 1e300 loses to any real time. Time and memory may come from different runs:
// 2.0 s with 90 MiB, 1.8 s with 95 and 1.9 s with 92 give 1.8 s and 95 MiB.
Run best(const std::function<void()>& setup, const std::function<Run()>& once) {
  Run figure{1e300, 0};
  for (int run = 0; run < kRuns; ++run) {
    setup();
    const Run next = once();
    figure.seconds = std::min(figure.seconds, next.seconds);
    figure.peakMiB = std::max(figure.peakMiB, next.peakMiB);
  }
  return figure;
}

// The ratio is ours over theirs, so 6 s against 4 s prints 1.50x. The target is only printed;
// missing it does not change the exit code.
void report(const char* engine, const char* what, const Run& ours, const char* tool,
            const Run& theirs, double target) {
  std::printf(
      "%-10s %-28s %7.2f s (peak %6.1f MiB) against %-22s %6.2f s: %.2fx (target <= %.1fx)\n",
      engine, what, ours.seconds, ours.peakMiB, tool, theirs.seconds, ours.seconds / theirs.seconds,
      target);
}

// For figures without a rival tool; `target` is free text here.
void reportAlone(const char* engine, const char* what, const Run& ours, const char* target) {
  std::printf("%-10s %-28s %7.2f s (peak %6.1f MiB; %s)\n", engine, what, ours.seconds,
              ours.peakMiB, target);
}

// The folders of the rows to import as a workbook and as CSV, each as student_Info.
std::pair<fs::path, fs::path> rowFolders(const Bench& bench) {
  return {bench.folder / "rows-xlsx", bench.folder / "rows-csv"};
}

// The first `rows` students of the CSV file as a workbook would hold them (the student
// number a number cell, the rest shared strings, the first row the Chinese titles) and
// as the same rows in CSV, into rowFolders.
void writeRows(const Bench& bench, std::size_t rows) {
  const auto [bookFolder, csvFolder] = rowFolders(bench);
  fs::create_directories(csvFolder);
  fs::create_directories(bookFolder);
  std::ifstream in(bench.students, std::ios::binary);
  velmora::import::CsvReader reader([&](char* into, std::size_t size) {
    in.read(into, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
  });
  std::ofstream csv(csvFolder / "student_Info.csv", std::ios::binary);
  lxw_workbook* book = workbook_new((bookFolder / "student_Info.xlsx").c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  const char* titles[] = {"学号",     "姓名",     "性别",     "出生日期", "班号",
                          "联系电话", "入校日期", "家庭住址", "备注"};
  for (lxw_col_t c = 0; c < 9; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
  velmora::import::CsvRecord record;
  for (lxw_row_t row = 0; row <= rows && reader.Next(record); ++row) {
    velmora::data::Row line(record.fields.begin(), record.fields.end());
    csv << velmora::import::CsvLine(line);
    if (row == 0) continue;  // the file's own column names
    for (lxw_col_t c = 0; c < record.fields.size(); ++c) {
      const std::string& value = record.fields[c];
      if (c == 0 && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
        worksheet_write_number(sheet, row, c, std::stod(value), nullptr);
      else if (!value.empty())
        worksheet_write_string(sheet, row, c, value.c_str(), nullptr);
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("cannot write the workbook");
}

// Runs `work` in a child process and waits for it; throws when it fails. The writer of
// the workbook holds its rows in memory: in the bench's own process that memory would
// count in the peak of every command forked after it.
void inChild(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    try {
      work();
      _exit(0);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "velmora-bulk-bench: %s\n", error.what());
      _exit(1);
    }
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    throw std::runtime_error("cannot write the rows to import");
}

void workbookFigures(const Bench& bench) {
  inChild([&] { writeRows(bench, 100000); });
  const auto [books, csvs] = rowFolders(bench);
  const fs::path dsn = bench.folder / "rows.dsn";
  const std::string source = bench.withSource(dsn);
  const auto fresh = [&] { bench.sqlite("rows"); };
  const Run csv = best(fresh, [&] { return shell(source + " import " + quoted(csvs.string())); });
  const Run book = best(fresh, [&] { return shell(source + " import " + quoted(books.string())); });
  report("sqlite", "import 100k .xlsx", book, "the same rows' .csv", csv, 2.0);
  reportAlone("sqlite", "import 100k .xlsx", book, "target <= 150 MiB");
}

void sqliteFigures(const Bench& bench) {
  const fs::path imports = bench.folder / "import";
  fs::create_directories(imports);
  fs::copy_file(bench.students, imports / "student_Info.csv", fs::copy_options::overwrite_existing);
  const fs::path dsn = bench.folder / "bulk.dsn";
  const std::string source = bench.withSource(dsn);
  const auto fresh = [&] { bench.sqlite("bulk"); };
  const Run dry =
      best(fresh, [&] { return shell(source + " import --dry-run " + quoted(imports.string())); });
  const Run import =
      best(fresh, [&] { return shell(source + " import " + quoted(imports.string())); });
  const std::string db = (bench.folder / "plain.db").string();
  const Run loader = best(
      [&] { bench.sqlite("plain"); },
      [&] {
        return shell("sqlite3 " + quoted(db) + " " +
                     quoted(".import --csv --skip 1 " + bench.students.string() + " student_Info"));
      });
  report("sqlite", "import 1M", import, "sqlite3 .import", loader, 2.0);
  reportAlone("sqlite", "import --dry-run 1M", dry, "target <= 100 MiB");

  const fs::path exports = bench.folder / "export";
  const Run exported = best([&] { fs::remove_all(exports); },
                            [&] { return shell(source + " export " + quoted(exports.string())); });
  const std::string dumpDb = (bench.folder / "bulk.db").string();
  const Run dump = best(
      [] {},
      [&] { return shell("sqlite3 -csv " + quoted(dumpDb) + " 'select * from student_Info'"); });
  report("sqlite", "export 1M", exported, "sqlite3 -csv", dump, 1.5);

  const fs::path target = bench.folder / "velmora_bulk_copy.dsn";
  const std::string user = quoted(variable("VELMORA_TEST_PG_USER"));
  const Run copied =
      best([&] { bench.postgresql("velmora_bulk_copy", true); },
           [&] {
             return shell(source + " copy --to " + quoted(target.string()) + " --to-user " + user);
           });
  const Run pipeline =
      best([&] { bench.postgresql("velmora_bulk_pipe"); },
           [&] {
             return shell("sqlite3 -csv " + quoted(dumpDb) + " 'select * from student_Info' | " +
                          bench.psql + " -c " +
                          quoted("\\copy velmora_bulk_pipe.student_Info from stdin csv"));
           });
  report("sqlite", "copy 1M to postgresql", copied, "sqlite3 -csv | psql", pipeline, 1.3);

  // The README's figure: a school of 8,334 students has 100,008 results.
  const fs::path school = bench.sqlite("school");
  shell(bench.withSource(school) + " sample --students 8334");
  const fs::path schoolTarget = bench.folder / "velmora_bulk_school.dsn";
  const Run schoolCopy = best([&] { bench.postgresql("velmora_bulk_school", true); },
                              [&] {
                                return shell(bench.withSource(school) + " copy --to " +
                                             quoted(schoolTarget.string()) + " --to-user " + user);
                              });
  reportAlone("sqlite", "copy school (100,008 results)", schoolCopy,
              "the README says about half a second");
}

void postgresqlFigures(const Bench& bench) {
  const fs::path imports = bench.folder / "import";
  const fs::path dsn = bench.folder / "velmora_bulk.dsn";
  const std::string source = bench.pgSource(dsn);
  const auto fresh = [&] { bench.postgresql("velmora_bulk"); };
  const Run dry =
      best(fresh, [&] { return shell(source + " import --dry-run " + quoted(imports.string())); });
  const Run import =
      best(fresh, [&] { return shell(source + " import " + quoted(imports.string())); });
  const Run loader = best([&] { bench.postgresql("velmora_bulk_plain"); },
                          [&] {
                            return shell(bench.psql + " -c " +
                                         quoted("\\copy velmora_bulk_plain.student_Info from '" +
                                                bench.students.string() + "' csv header"));
                          });
  report("postgresql", "import 1M", import, "psql \\copy from", loader, 1.3);
  reportAlone("postgresql", "import --dry-run 1M", dry, "target <= 100 MiB");

  const fs::path exports = bench.folder / "export";
  const Run exported = best([&] { fs::remove_all(exports); },
                            [&] { return shell(source + " export " + quoted(exports.string())); });
  const Run dump = best([] {},
                        [&] {
                          return shell(bench.psql + " -c " +
                                       quoted("\\copy velmora_bulk.student_Info to stdout csv"));
                        });
  report("postgresql", "export 1M", exported, "psql \\copy to", dump, 2.5);
  shell(bench.psql + " -c " +
        quoted("drop schema velmora_bulk, velmora_bulk_plain, velmora_bulk_copy, "
               "velmora_bulk_pipe, velmora_bulk_school cascade"));
}

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  bool workbookOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--workbook-only") workbookOnly = true;
    if (word == "--admin" && i + 1 < argc) bench.admin = fs::absolute(argv[++i]).string();
    if (word == "--students" && i + 1 < argc) bench.students = fs::absolute(argv[++i]);
  }
  if (bench.admin.empty() || bench.students.empty()) {
    std::fprintf(stderr,
                 "usage: velmora-bulk-bench --admin PATH --students CSV [--workbook-only]\n");
    return 2;
  }
  try {
    std::string pattern = (fs::temp_directory_path() / "velmora-bulk-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    bench.folder = pattern;
    setenv("PGPASSWORD", variable("VELMORA_TEST_PG_PASSWORD").c_str(), 1);
    setenv("PGOPTIONS", "-c client_min_messages=warning", 1);
    setenv("VELMORA_TO_PWD", variable("VELMORA_TEST_PG_PASSWORD").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (bench.folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (bench.folder / "data").c_str(), 1);
    bench.psql = "psql -q -v ON_ERROR_STOP=1 -h " + quoted(variable("VELMORA_TEST_PG_HOST")) +
                 " -p " + quoted(variable("VELMORA_TEST_PG_PORT")) + " -U " +
                 quoted(variable("VELMORA_TEST_PG_USER")) + " " +
                 quoted(variable("VELMORA_TEST_PG_DATABASE"));
    workbookFigures(bench);
    if (!workbookOnly) {
      sqliteFigures(bench);
      postgresqlFigures(bench);
    }
    fs::remove_all(bench.folder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-bulk-bench: %s\n", error.what());
    if (!bench.folder.empty()) fs::remove_all(bench.folder);
    return 1;
  }
  return 0;
}
