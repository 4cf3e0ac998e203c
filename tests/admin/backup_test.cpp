/*
 * Exercises taking, checking, restoring and rotating backups, both by direct calls and through the
 * command-line tool. The database tests fill a TestDatabase, let the backup code find it through
 * LoadConnectionValues, then open the resulting SQLite file with fileConnection and compare its
 * rows with the source. A backup can be taken from either engine, but restoring and daily copies
 * work only for the embedded database, so on a server those tests check the refusal or the empty
 * result and return early. Rotation goes by file names and dates alone and is tested on empty
 * files without a database.
 */
#include "data/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "data/connection_transaction.h"
#include "data/db_error.h"
#include "data/odbc.h"
#include "data/schema.h"
#include "run_tool.h"
#include "sample_rows.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;
using test::Engine;
using test::TestDatabase;

// NoCreat=1 makes the driver fail on a missing file instead of creating an empty database there,
// so a copy that was never written cannot pass for one without rows.
std::string fileConnection(const fs::path& file) {
  return "DRIVER=SQLite3;DATABASE=" + file.string() + ";NoCreat=1";
}

// The mask drops the file type and the setuid, setgid and sticky bits, leaving the permissions to
// compare with values such as 0600. If stat fails, the zeroed struct gives 0, which matches none
// of the modes expected here.
unsigned modeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
  return status.st_mode & 0777;
}

// Both sides are read sorted, so the order in which the rows are stored does not matter. Only the
// tables of Tables() are compared; those of LogTables() are not.
void expectSameRows(const std::string& expected, const std::string& actual) {
  for (const auto& table : Tables()) {
    SCOPED_TRACE(table.name);
    EXPECT_EQ(test::SortedRows(actual, table.name), test::SortedRows(expected, table.name));
  }
}

class BackupTest : public ::testing::Test {
 protected:
  TestDatabase db;
  // Initialised from db, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const bool embedded = db.engine() == Engine::SQLite;
};

TEST_F(BackupTest, CopyHoldsEveryRowByteForByteAndOnlyItsOwnerReadsIt) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  const fs::path file = db.folder() / "copy.db";
  const BackupFigures figures = BackUp(LoadConnectionValues(), file);

  EXPECT_EQ(modeOf(file), 0600u);
  expectSameRows(db.connectionString(), fileConnection(file));
  EXPECT_EQ(figures.students(), test::SampleRows().at("student_Info").size());
  EXPECT_EQ(figures.results(), test::SampleRows().at("result_Info").size());
  // What the check finds in the finished file must agree with what BackUp reported while writing
  // it.
  EXPECT_EQ(CheckBackup(file).rows, figures.rows);
  // Nothing of the staging is left beside it.
  std::set<std::string> names;
  // Matches the name anywhere, not just at the start, so that a leftover such as copy.db-journal
  // or a hidden .copy.db.tmp would be caught too.
  for (const auto& entry : fs::directory_iterator(db.folder()))
    if (entry.path().filename().string().find("copy.db") != std::string::npos)
      names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"copy.db"});
}

// Each write stores a student with a result of theirs in one transaction; a copy
// taken meanwhile holds whole pairs only, and as many rows as it says.
TEST_F(BackupTest, CopyTakenWhileAnotherConnectionWritesIsOfOneMoment) {
  // These 3000 students, s0 to s2999, have no results. The writer below adds one student and one
  // result at a time, so the surplus of students over results stays 3000 at any committed moment.
  db.executeEach(
      "insert into student_Info values (?, '学生', '男', '2010-01-01', '101', '', "
      "'2022-09-01', '', '')",
      [] {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 3000; ++i) rows.push_back({"s" + std::to_string(i)});
        return rows;
      }());
  std::atomic<bool> stop = false;
  std::atomic<int> stored = 0;
  std::thread writer([&] {
    data::odbc::Connection connection(db.connectionString());
    // The number also moves on after a failed attempt, so an id is not tried twice and the ids
    // stored may have gaps.
    for (int i = 0; !stop; ++i) {
      try {
        ConnectionTransaction transaction(connection);
        const std::string id = "w" + std::to_string(i);
        data::odbc::Statement(connection)
            .execute(
                "insert into student_Info values (?, '新生', '女', '2010-01-01', '101', '', "
                "'2022-09-01', '', '')",
                {id});
        data::odbc::Statement(connection)
            .execute("insert into result_Info values ('2022期中', ?, '新生', '101', '语文', '90')",
                     {id});
        transaction.Commit();
        // Counted only after the commit, so stored is the number of whole pairs in the database.
        ++stored;
      } catch (const DbError&) {
        // held off by the backup's read past its timeout: neither row is stored
      }
    }
  });
  while (stored < 5) std::this_thread::sleep_for(chr::milliseconds(5));
  std::vector<BackupFigures> taken;
  // An exception must not leave the test here: destroying a thread that has not been joined ends
  // the whole process. It is recorded as a failure, and the writer is then stopped and joined. The
  // ASSERT below returns from the function when it fails, so it too has to come after the join.
  try {
    for (int i = 0; i < 3; ++i) {
      const fs::path file = db.folder() / ("while-" + std::to_string(i) + ".db");
      taken.push_back(BackUp(LoadConnectionValues(), file));
    }
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
  stop = true;
  writer.join();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_GT(stored, 5);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string copy = fileConnection(db.folder() / ("while-" + std::to_string(i) + ".db"));
    const auto students = test::SortedRows(copy, "student_Info");
    const auto results = test::SortedRows(copy, "result_Info");
    EXPECT_EQ(test::ResultsWithoutStudent(students, results), 0u);
    // A copy taken after 12 pairs were committed holds 3012 students and 12 results. A student
    // copied without their result, or the reverse, breaks the sum.
    EXPECT_EQ(students.size(), 3000 + results.size());
    EXPECT_EQ(taken[i].students(), students.size());
    EXPECT_EQ(taken[i].results(), results.size());
  }
}

// A file that is no sound backup is refused with what is wrong, and the restore
// leaves the current database as it was.
TEST_F(BackupTest, BackupThatFailsItsCheckIsRefused) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  const fs::path sound = db.folder() / "sound.db";
  BackUp(LoadConnectionValues(), sound);
  // The spoil function damages a fresh copy of the sound backup; the reason is a piece of text
  // that the error message must contain.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* reason;
  };
  const auto runOn = [](std::vector<std::string> statements) {
    // Holds its own copy of the statements, because runOn has returned by the time the case is
    // run.
    return [statements](const fs::path& file) {
      data::odbc::Connection connection(fileConnection(file));
      for (const auto& sql : statements) connection.execute(sql);
    };
  };
  const Case cases[] = {
      {"text file", [](const fs::path& f) { std::ofstream(f) << "学号,姓名\n1,张三\n"; },
       "不是 SQLite 数据库文件"},
      {"empty file", [](const fs::path& f) { std::ofstream{f}; }, "不是 SQLite 数据库文件"},
      {"missing", [](const fs::path& f) { fs::remove(f); }, "找不到这个文件"},
      {"table dropped", runOn({"drop table class_Info"}), "class_Info"},
      {"columns in another order",
       runOn({"create table t as select Grade, class_No, director, classroom from class_Info",
              "drop table class_Info", "alter table t rename to class_Info"}),
       "class_Info"},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }, "不能用"},
      {"pages overwritten",
       [](const fs::path& f) {
         // Opening for reading as well as writing keeps the existing contents; with out alone the
         // file would be truncated, and this would no longer test overwritten pages.
         std::fstream damage(f, std::ios::in | std::ios::out | std::ios::binary);
         damage.seekp(static_cast<std::streamoff>(fs::file_size(f) / 2));
         const std::string garbage(8192, '\x55');
         damage.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
       },
       "不能用"},
  };
  const auto before = test::SortedRows(db.connectionString(), "student_Info");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = db.folder() / "spoilt.db";
    // Starts again from the sound file, so the damage of one case does not carry over to the next,
    // and the file is back after the case that removes it.
    fs::copy_file(sound, file, fs::copy_options::overwrite_existing);
    c.spoil(file);
    try {
      CheckBackup(file);
      ADD_FAILURE() << "the check passed";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    // On a server RestoreDatabase refuses whatever the file is like, so a throw there would say
    // nothing about the check.
    if (embedded) {
      EXPECT_THROW(RestoreDatabase(LoadConnectionValues(), file), std::runtime_error);
    }
    EXPECT_EQ(test::SortedRows(db.connectionString(), "student_Info"), before);
  }
}

TEST_F(BackupTest, RestorePutsTheBackupInPlaceAfterSavingTheCurrentDatabase) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  const fs::path file = db.folder() / "saved.db";
  BackUp(LoadConnectionValues(), file);
  // Makes the current database differ from the backup, so that the restored rows and the copy of
  // the replaced database can be told apart.
  db.execute("delete from result_Info");
  if (!embedded) {
    try {
      RestoreDatabase(LoadConnectionValues(), file);
      ADD_FAILURE() << "a server's database was replaced";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("管理员"), std::string::npos) << error.what();
    }
    return;
  }
  const std::string database = fileConnection(db.folder() / "test.db");
  // Has to be read before the restore; afterwards this state exists only in previousCopy.
  const auto emptied = test::SortedRows(database, "result_Info");
  const RestoredDatabase restored = RestoreDatabase(LoadConnectionValues(), file);
  expectSameRows(fileConnection(file), database);
  EXPECT_EQ(restored.figures.results(), test::SampleRows().at("result_Info").size());
  EXPECT_EQ(restored.previousCopy.parent_path(), BackupFolder());
  EXPECT_EQ(test::SortedRows(fileConnection(restored.previousCopy), "result_Info"), emptied);
  EXPECT_EQ(modeOf(db.folder() / "test.db"), 0600u);
}

TEST_F(BackupTest, DailyCopyIsTakenOncePerDayOfTheEmbeddedDatabase) {
  // The day is passed in, so the test does not depend on the clock and can ask for the same day
  // twice.
  const chr::year_month_day day{chr::year(2025), chr::month(9), chr::day(1)};
  const auto first = BackUpDaily(LoadConnectionValues(), day);
  if (!embedded) {
    EXPECT_FALSE(first);
    return;
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, BackupFolder() / "daily-2025-09-01.db");
  EXPECT_EQ(modeOf(BackupFolder()), 0700u);
  EXPECT_EQ(modeOf(*first), 0600u);
  // The second call on the same day returns nothing, since that day's copy is already there.
  EXPECT_FALSE(BackUpDaily(LoadConnectionValues(), day));
}

// Thirteen weeks of daily copies, today a Wednesday: the seven newest stay, and
// of each of the eight weeks before this one its newest copy (Sunday's; the week
// before last has no copy after Tuesday).
TEST(BackupRotationTest, KeepsSevenDaysAndOneCopyAWeekForEightWeeks) {
  const fs::path folder = fs::temp_directory_path() / ("rotation-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const chr::sys_days today = chr::sys_days(chr::year(2025) / 9 / 10);
  std::set<std::string> missing = {"2025-08-27", "2025-08-28", "2025-08-29", "2025-08-30",
                                   "2025-08-31"};
  // 91 days from 2025-06-12 to today, less the five missing ones, give 86 files. They are empty,
  // as only their names matter.
  for (chr::sys_days day = today - chr::days(90); day <= today; day += chr::days(1))
    if (!missing.contains(DateText(day)))
      std::ofstream(folder / ("daily-" + DateText(day) + ".db"));
  // None of these is a daily copy with a real date: one has another prefix, one names 30 February,
  // one has no date. Rotation must leave them alone.
  for (const char* other : {"before-restore-2025-01-01-120000.db", "daily-2025-02-30.db", "notes"})
    std::ofstream(folder / other);

  RotateDailyBackups(folder, today);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder))
    left.insert(entry.path().filename().string());
  fs::remove_all(folder);
  // The eight weeks add only seven names to the seven days: the newest copy of the week from 1 to
  // 7 September is 2025-09-07, which is already kept as one of the last seven days.
  const std::set<std::string> expected = {"daily-2025-09-04.db",
                                          "daily-2025-09-05.db",
                                          "daily-2025-09-06.db",
                                          "daily-2025-09-07.db",
                                          "daily-2025-09-08.db",
                                          "daily-2025-09-09.db",
                                          "daily-2025-09-10.db",  // seven days
                                          "daily-2025-08-26.db",  // its week's newest
                                          "daily-2025-08-24.db",
                                          "daily-2025-08-17.db",
                                          "daily-2025-08-10.db",
                                          "daily-2025-08-03.db",
                                          "daily-2025-07-27.db",
                                          "daily-2025-07-20.db",  // eight weeks back
                                          "before-restore-2025-01-01-120000.db",
                                          "daily-2025-02-30.db",
                                          "notes"};
  EXPECT_EQ(left, expected);
}

TEST_F(BackupTest, ToolBacksUpAndRestoresAndSaysWhere) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  const fs::path file = db.folder() / "tool.db";
  const test::Outcome backup = test::RunAdminTool({"backup", file.string()});
  ASSERT_EQ(backup.code, 0) << backup.err;
  const std::string counts =
      "（" + std::to_string(test::SampleRows().at("student_Info").size()) + " 个学生，" +
      std::to_string(test::SampleRows().at("result_Info").size()) + " 个成绩）";
  EXPECT_EQ(backup.out, "备份完成：" + file.string() + counts + "\n");
  EXPECT_EQ(modeOf(file), 0600u);

  // Without a file name the tool chooses one itself, in the backup folder.
  const test::Outcome unnamed = test::RunAdminTool({"backup"});
  ASSERT_EQ(unnamed.code, 0) << unnamed.err;
  EXPECT_NE(unnamed.out.find(BackupFolder().string() + "/backup-"), std::string::npos)
      << unnamed.out;

  // Removes the students after the backup, so that finding them again at the end shows that the
  // restore brought them back.
  db.execute("delete from student_Info");
  const test::Outcome restore = test::RunAdminTool({"restore", file.string()});
  if (!embedded) {
    EXPECT_EQ(restore.code, 1);
    EXPECT_NE(restore.err.find("管理员"), std::string::npos) << restore.err;
    return;
  }
  ASSERT_EQ(restore.code, 0) << restore.err;
  EXPECT_NE(
      restore.out.find("原来的数据库已备份到 " + BackupFolder().string() + "/before-restore-"),
      std::string::npos)
      << restore.out;
  EXPECT_NE(restore.out.find(counts), std::string::npos) << restore.out;
  EXPECT_EQ(test::SortedRows(db.connectionString(), "student_Info").size(),
            test::SampleRows().at("student_Info").size());
  // A restore without a file is a usage error, code 2, unlike the refusal on a server, which gives
  // 1.
  EXPECT_EQ(test::RunAdminTool({"restore"}).code, 2);
}

}  // namespace
}  // namespace velmora::data
