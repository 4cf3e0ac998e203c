/*
 * Checks that a copy between SQLite and PostgreSQL databases keeps each value, and that a refused
 * or broken copy leaves its target as it was. Some tests call CopyTables on two open connections
 * through copy(), others go through the Copy command or the admin tool with its arguments and
 * environment. Results are then read back over connections of their own, and absentTables shows
 * whether a copy created anything. The fixture supplies one database, while scratch databases or
 * backup files stand on the other side.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "admin/copy_command.h"
#include "data/copy_tables.h"
#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/schema.h"
#include "run_tool.h"
#include "sample_rows.h"
#include "tests/support/held_write.h"
#include "tests/support/scratch_database.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

namespace fs = std::filesystem;
using data::CopiedTable;
using data::CopyTables;
using test::ScratchDatabase;
using test::TestDatabase;

// Both connections are locals, so they are closed again before the caller reads the target back.
std::vector<CopiedTable> copy(const std::string& from, const std::string& to) {
  data::odbc::Connection source(from);
  data::odbc::Connection target(to);
  return CopyTables(source, target).tables;
}

// Reads both sides table by table in sorted order, so the order in which an engine returns rows
// does not count as a difference.
void expectSameRows(const std::string& expected, const std::string& actual) {
  for (const auto& table : data::Tables()) {
    SCOPED_TRACE(table.name);
    EXPECT_EQ(test::SortedRows(actual, table.name), test::SortedRows(expected, table.name));
  }
}

// A table counts as absent when reading it throws a DbError. A role without the right to read it
// would get the same answer, so tests that have not granted the office role its rights ask through
// the owner's connection.
std::vector<std::string> absentTables(const std::string& connectionString) {
  std::vector<std::string> absent;
  for (const auto& table : data::Tables()) {
    try {
      test::SortedRows(connectionString, table.name);
    } catch (const data::DbError&) {
      absent.push_back(table.name);
    }
  }
  return absent;
}

class CopyTest : public ::testing::Test {
 protected:
  TestDatabase db;
  // Initialised from db, so it must stay declared after it.
  const test::Engine other = test::OtherEngine(db.engine());
};

// A copy into tables that are not there yet is the owner's, who then grants the
// office role its rights; the office role reads the copy.
TEST_F(CopyTest, EveryValueGoesToTheOtherEngineAndBackUnchanged) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  ScratchDatabase there(other, ScratchDatabase::Tables::Absent);
  ScratchDatabase back(db.engine(), ScratchDatabase::Tables::Absent);

  const auto out = copy(db.connectionString(), there.ownerConnectionString());
  // The copy out ran as the owner; without this grant the office connection could neither compare
  // the rows nor serve as the source of the copy home.
  there.grantOffice();
  expectSameRows(db.connectionString(), there.connectionString());
  const auto home = copy(there.connectionString(), back.ownerConnectionString());
  back.grantOffice();
  expectSameRows(db.connectionString(), back.connectionString());

  ASSERT_EQ(out.size(), data::Tables().size());
  ASSERT_EQ(home.size(), out.size());
  // Pairs the two copies by position, so both must report the tables in the same order. at()
  // throws for a copied table that SampleRows does not list.
  for (std::size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(out[i].table);
    EXPECT_EQ(out[i].sourceRows, test::SampleRows().at(out[i].table).size());
    EXPECT_EQ(out[i].targetRows, out[i].sourceRows);
    EXPECT_EQ(out[i].targetChecksum, out[i].sourceChecksum);
    // Both engines read the same rows to the same checksum.
    EXPECT_EQ(home[i].sourceChecksum, out[i].sourceChecksum);
    // Closes the circle: the checksum at the end of the second copy is the one the first copy
    // started from.
    EXPECT_EQ(home[i].targetChecksum, out[i].sourceChecksum);
  }
  EXPECT_TRUE(absentTables(back.connectionString()).empty());
}

// A target that is not empty, or whose table has other columns, is refused
// before anything is written.
TEST_F(CopyTest, RefusesATargetThatIsNotEmpty) {
  struct Case {
    const char* name;
    std::vector<const char*> setup;
    const char* classColumns;  // class_Info made anew with these columns, unless null
    const char* reason;
  };
  // The first case puts one row into an otherwise usable table, hence the count of 1 in the
  // reason. The second remakes class_Info with two columns in place of its four.
  const Case cases[] = {
      {"rows",
       {"insert into gradecourse_Info values ('初中一年级', '语文')"},
       nullptr,
       "gradecourse_Info 已有 1 行"},
      {"columns",
       {"drop table class_Info"},
       "Grade TEXT, class_No TEXT",
       "class_Info: columns are"},
  };
  test::InsertRows(db.connectionString(), test::SampleRows());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDatabase target(other, ScratchDatabase::Tables::Created);
    // With one table missing, a copy that created tables before checking the others would be
    // caught: user_Info must still be absent at the end.
    target.execute("drop table user_Info");
    for (const char* sql : c.setup) target.execute(sql);
    if (c.classColumns) target.createTable("class_Info", c.classColumns);
    // Taken after the setup and before the copy, so the row placed by the first case belongs to
    // the state that must survive. user_Info is left out because reading it would throw.
    const auto before = [&] {
      std::map<std::string, std::vector<test::Row>> rows;
      for (const char* table : {"student_Info", "class_Info", "gradecourse_Info", "result_Info"})
        rows[table] = test::SortedRows(target.connectionString(), table);
      return rows;
    }();
    try {
      copy(db.connectionString(), target.ownerConnectionString());
      ADD_FAILURE() << "the copy went ahead";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("未做任何改动"), std::string::npos);
    }
    for (const auto& [table, rows] : before)
      EXPECT_EQ(test::SortedRows(target.connectionString(), table), rows) << table;
    EXPECT_EQ(absentTables(target.connectionString()), std::vector<std::string>{"user_Info"});
  }
}

// The student and their result are stored in the middle of the copy. If the tables were read at
// different moments, the copy could hold the new result without its student, one more such result
// than before.
TEST_F(CopyTest, ReadsTheSourceFromOneSnapshot) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  // The count from before the copy is the yardstick, so the sample rows may themselves hold
  // results without a student.
  const std::size_t before = test::ResultsWithoutStudent(db.rows("select * from student_Info"),
                                                         db.rows("select * from result_Info"));
  ScratchDatabase target(other, ScratchDatabase::Tables::Absent);
  {
    // Lives in a block of its own, so it is gone before the target is read below.
    test::RunWhileHeld pair(
        "SELECT exam_No", [&] { test::InsertStudentWithResult(db.connectionString()); },
        std::chrono::milliseconds(500));
    copy(db.connectionString(), target.ownerConnectionString());
  }
  // Read as the owner, since the copy created these tables and nothing has granted the office role
  // its rights.
  EXPECT_EQ(
      test::ResultsWithoutStudent(test::SortedRows(target.ownerConnectionString(), "student_Info"),
                                  test::SortedRows(target.ownerConnectionString(), "result_Info")),
      before);
}

// The SQLite driver delivers a text up to its first NUL byte; the copy must not
// take the cut value for the stored one.
TEST_F(CopyTest, RefusesATextThatReadsShorterThanItIsStored) {
  if (db.engine() != test::Engine::SQLite) GTEST_SKIP() << "PostgreSQL text holds no NUL byte";
  // Stores the exam name, a NUL and an x. The driver would hand over only the part before the NUL,
  // and the copy would lose the rest without a sign.
  db.execute(
      "insert into result_Info values ('2000期中' || char(0) || 'x', '1', '', '1', '语文', '1')");
  ScratchDatabase target(other, ScratchDatabase::Tables::Absent);
  try {
    copy(db.connectionString(), target.ownerConnectionString());
    ADD_FAILURE() << "the copy went ahead";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("NUL"), std::string::npos) << error.what();
  }
  EXPECT_EQ(absentTables(target.ownerConnectionString()).size(), data::Tables().size());
}

// Two backups into one new file: the one held back after creating it must not
// remove what the other wrote into it.
TEST_F(CopyTest, TwoCopiesIntoOneNewFileLeaveOneWholeBackup) {
  test::InsertRows(db.connectionString(), {{"class_Info", {{"101", "初中一年级", "王", "A"}}}});
  const fs::path dsn = db.folder() / "backup.dsn";
  const fs::path database = db.folder() / "backup.db";
  test::WriteDataSource(dsn, test::Engine::SQLite, {"DATABASE=" + database.string()});
  // Holds no thread's id until the first thread stores its own, so the hook lets other threads
  // pass. It is atomic because the hook may read it on one thread while another writes it.
  std::atomic<std::thread::id> creator;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Stops only the first thread, at its connect. The future is shared, so the thread may wait on
  // it more than once; after the release the wait returns at once.
  data::fault::SetHook([&](data::fault::Step step, std::string_view) -> std::optional<std::string> {
    if (step == data::fault::Step::Connect && std::this_thread::get_id() == creator.load())
      released.wait();
    return std::nullopt;
  });
  const std::vector<std::string> args = {"--to", dsn.string()};
  int codes[2] = {-1, -1};
  auto copying = [&](int which) {
    // The exception has to end here: leaving the std::thread it would terminate the process, and
    // on the main thread it would skip the release and the join.
    try {
      codes[which] = Copy(args);
    } catch (const std::exception&) {
      codes[which] = 1;
    }
  };
  std::thread first([&] {
    // Must come before the copy, or the hook would not recognise this thread and would let it run
    // through.
    creator = std::this_thread::get_id();
    copying(0);
  });
  // Waits until the first copy has created the file, so the second one meets it half made. Gives
  // up after 500 × 10 ms, about 5 seconds, rather than hanging.
  for (int i = 0; i < 500 && !fs::exists(database); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  copying(1);
  release.set_value();
  first.join();
  // Cleared only after the join, because the hook refers to locals of this test and the first
  // thread may call it until then.
  data::fault::SetHook({});
  // One copy returns 0 and the other 1; which of them wins is left open.
  EXPECT_EQ(codes[0] + codes[1], 1);
  ASSERT_TRUE(fs::exists(database));
  EXPECT_EQ(test::SortedRows("FileDSN=" + dsn.string(), "class_Info"),
            (std::vector<test::Row>{{"101", "初中一年级", "王", "A"}}));
}

// One long value is sent on its own: it costs a few times its size, never a batch
// of rows as wide as it (256 × 8 MB for a 5 MB value).
TEST_F(CopyTest, OneLongValueTakesMemoryOfItsOwnSize) {
  // 5 << 20 is 5,242,880 bytes, the 5 MB value.
  const std::string longText(5 << 20, 'x');
  db.execute("insert into course_Info values ('1', '语文', '必修', ?)", {longText});
  const fs::path dsn = db.folder() / "backup.dsn";
  test::WriteDataSource(dsn, test::Engine::SQLite, {"DATABASE=" + (db.folder() / "b.db").string()});
  const test::Outcome copied = test::RunAdminTool({"copy", "--to", dsn.string()});
  ASSERT_EQ(copied.code, 0) << copied.err;
  // A peak that was not measured and came back as 0 would pass the upper bound below unnoticed.
  EXPECT_GT(copied.peakKiB, 0);
  // The bound is 512 MiB. A batch of 256 rows at 8 MB each would need about 2 GB and fail here,
  // while a few copies of the value stay far below.
  EXPECT_LT(copied.peakKiB, 512 * 1024) << "kB at the tool's peak";
  EXPECT_EQ(test::SortedRows("FileDSN=" + dsn.string(), "course_Info"),
            (std::vector<test::Row>{{"1", "语文", "必修", longText}}));
}

// The fixture's database is the target here and the scratch one the source, the reverse of the
// other tests, since the refusal is set up through db.
TEST_F(CopyTest, ARowTheTargetRefusesHalfWayLeavesTheTargetAsItWas) {
  ScratchDatabase source(other, ScratchDatabase::Tables::Created);
  test::InsertRows(source.connectionString(), test::SampleRows());
  // The target lacks five tables, which the copy creates; the last table copied
  // refuses a row of its second batch.
  for (const char* table :
       {"user_Info", "student_Info", "class_Info", "course_Info", "gradecourse_Info"})
    db.execute(std::string("drop table ") + table);
  db.refuse("INSERT", "result_Info", "NEW.student_ID = 's300'", "row refused");

  try {
    copy(source.connectionString(), db.ownerConnectionString());
    ADD_FAILURE() << "the copy went ahead";
  } catch (const data::DbError& error) {
    // Asks for the refusal's own text, so that a copy failing earlier for another reason does not
    // pass.
    EXPECT_NE(std::string(error.what()).find("row refused"), std::string::npos) << error.what();
  }
  // Rows accepted before the refused one must be gone too, and so must the tables the copy had
  // created: the whole copy is undone, not just its last batch.
  EXPECT_TRUE(db.rows("select * from result_Info").empty());
  EXPECT_EQ(absentTables(db.connectionString()),
            (std::vector<std::string>{"user_Info", "student_Info", "class_Info", "course_Info",
                                      "gradecourse_Info"}));
}

// Runs the tool twice with the same arguments: the first run fills the target, the second is
// refused because of it.
TEST_F(CopyTest, TheToolCopiesTheConfiguredDataSourceAndPrintsTheFigures) {
  test::InsertRows(db.connectionString(), {{"class_Info", {{"101", "初中一年级", "王", "A"}}}});
  ScratchDatabase target(other, ScratchDatabase::Tables::Created);
  const data::ConnectionValues to = target.values();
  // The password travels in the environment, not among the arguments, and stays set until the
  // second run is over.
  setenv("VELMORA_TO_PWD", to.pwd.c_str(), 1);
  const std::vector<std::string> args = {"copy", "--to", to.fileDsn, "--to-user", to.uid};

  const test::Outcome first = test::RunAdminTool(args);
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_NE(first.out.find("复制到 " + to.fileDsn), std::string::npos) << first.out;
  // The expected text stops before the checksum's value, which this test does not fix.
  EXPECT_NE(first.out.find("class_Info       源       1 行，目标       1 行，校验和 "),
            std::string::npos)
      << first.out;
  EXPECT_EQ(test::SortedRows(target.connectionString(), "class_Info"),
            (std::vector<test::Row>{{"101", "初中一年级", "王", "A"}}));

  // class_Info now holds the row from the first run. The refusal goes to stderr alone, and no
  // figures are printed.
  const test::Outcome again = test::RunAdminTool(args);
  unsetenv("VELMORA_TO_PWD");
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("class_Info 已有 1 行"), std::string::npos) << again.err;
}

// The office role may not create tables on a server: the copy names the role that
// may and leaves the target as it was; the owner's copy then creates them, and after
// velmora-admin grant the office role reads what was copied.
TEST_F(CopyTest, ACopyIntoMissingServerTablesNamesTheRoleThatMayCreateThem) {
  test::InsertRows(db.connectionString(), {{"class_Info", {{"101", "初中一年级", "王", "A"}}}});
  ScratchDatabase target(test::Engine::PostgreSQL, ScratchDatabase::Tables::Absent);
  const data::ConnectionValues office = target.values();
  const data::ConnectionValues owner = target.ownerValues();
  // Sets the password for each run, since each role has its own, and removes it afterwards so that
  // it does not reach a later command.
  const auto copyAs = [&](const data::ConnectionValues& to) {
    setenv("VELMORA_TO_PWD", to.pwd.c_str(), 1);
    test::Outcome outcome = test::RunAdminTool({"copy", "--to", to.fileDsn, "--to-user", to.uid});
    unsetenv("VELMORA_TO_PWD");
    return outcome;
  };

  const test::Outcome refused = copyAs(office);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("角色 " + office.uid + " 不能建表"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("角色 " + owner.uid + " 执行这次复制"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("未做任何改动"), std::string::npos) << refused.err;
  // Asked as the owner, so a missing right of the office role cannot pass for a missing table.
  EXPECT_EQ(absentTables(target.ownerConnectionString()).size(), data::Tables().size());

  const test::Outcome copied = copyAs(owner);
  ASSERT_EQ(copied.code, 0) << copied.err;
  // grant is told only which role to serve; the database and the owner's login come from these
  // variables. They are changed after both copies, which take their source from the configured
  // data source.
  setenv("VELMORA_FILEDSN", owner.fileDsn.c_str(), 1);
  setenv("VELMORA_UID", owner.uid.c_str(), 1);
  setenv("VELMORA_PWD", owner.pwd.c_str(), 1);
  const test::Outcome granted = test::RunAdminTool({"grant", office.uid});
  ASSERT_EQ(granted.code, 0) << granted.err;
  // Read over the office role's connection, which works only once the grant has taken effect.
  EXPECT_EQ(test::SortedRows(target.connectionString(), "class_Info"),
            (std::vector<test::Row>{{"101", "初中一年级", "王", "A"}}));
}

}  // namespace
}  // namespace velmora::admin
