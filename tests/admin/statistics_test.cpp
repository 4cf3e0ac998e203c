// After every bulk write the planner has statistics of the tables written, or the
// command says who will make them: the office role on PostgreSQL may not analyse.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "admin/sample_school.h"
#include "admin/statistics_note.h"
#include "data/copy_tables.h"
#include "data/db_error.h"
#include "data/odbc.h"
#include "data/schema.h"
#include "import/import_tables.h"
#include "sample_rows.h"
#include "tests/support/scratch_database.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

namespace fs = std::filesystem;
using test::Engine;
using test::TestDatabase;

// One way of writing many rows, used as a test parameter: both tests below run each entry on a
// database of their own.
struct BulkWrite {
  const char* name;
  // The order counts: the office role's test compares this list with leftToServer element by
  // element.
  std::vector<std::string> tables;
  // Writes into the test's database through `connection`.
  std::function<data::StatisticsRefresh(const TestDatabase&, data::odbc::Connection& connection)>
      run;
};

// Names in the order of data::Tables(), which is also the order in which a copy is expected to
// report them.
std::vector<std::string> allTables() {
  std::vector<std::string> names;
  for (const auto& table : data::Tables()) names.emplace_back(table.name);
  return names;
}

// The list is built when the tests are registered, but its functions run only inside a test, with
// that test's database and connection.
const std::vector<BulkWrite>& bulkWrites() {
  static const std::vector<BulkWrite> writes = {
      {"sample",
       {"class_Info", "course_Info", "gradecourse_Info", "student_Info", "result_Info"},
       [](const TestDatabase&, data::odbc::Connection& connection) {
         return WriteSampleSchool(connection, 30).statistics;
       }},
      {"import",
       {"student_Info", "class_Info"},
       [](const TestDatabase& db, data::odbc::Connection& connection) {
         const fs::path folder = db.folder() / "import";
         fs::create_directories(folder);
         // Each stream is a temporary that closes at the end of its statement, so both files are
         // complete before ImportTables reads them.
         std::ofstream(folder / "class_Info.csv")
             << "class_No,Grade,director,classroom\n101,初中一年级,王,A\n";
         // The row ends in a comma, which leaves the ninth field, the comment, empty. Its class
         // 101 is the one in the other file.
         std::ofstream(folder / "student_Info.csv")
             << "student_ID,student_Name,student_Sex,born_Date,class_No,tele_Number,ru_Date,"
                "address,comment\n1001,李雷,男,2009-03-04,101,139,2021-09-01,北京,\n";
         return import::ImportTables(connection, folder, false).statistics;
       }},
      {"copy", allTables(),
       [](const TestDatabase& db, data::odbc::Connection& connection) {
         // The source is a second database, filled and read as its owner, so only the target's
         // role differs between the two tests. `source` is declared after `from` and so closes
         // before the scratch database goes.
         test::ScratchDatabase from(db.engine(), test::ScratchDatabase::Tables::Created);
         test::InsertRows(from.ownerConnectionString(), test::SampleRows());
         data::odbc::Connection source(from.ownerConnectionString());
         return data::CopyTables(source, connection).statistics;
       }},
  };
  return writes;
}

// Tells whether the engine holds planner statistics for the table. On PostgreSQL to_regclass gives
// NULL for an unknown name, so a missing table counts as having none.
bool hasStatistics(const TestDatabase& db, const std::string& table) {
  if (db.engine() == Engine::PostgreSQL)
    // ANALYZE sets the row estimate; a table never analysed has -1.
    return db.rows("select 1 from pg_class where oid = to_regclass(?) and reltuples >= 0", {table})
               .size() == 1;
  try {
    // SQLite creates sqlite_stat1 at the first ANALYZE; until then this query fails, and the catch
    // below turns the error into "no". An empty table gets no entry there, so the tables a case
    // lists must receive rows.
    return !db.rows("select 1 from sqlite_stat1 where tbl = ?", {table}).empty();
  } catch (const data::DbError&) {
    return false;  // no table analysed yet
  }
}

class StatisticsTest : public ::testing::TestWithParam<BulkWrite> {
 protected:
  TestDatabase db;
};

TEST_P(StatisticsTest, TheOwnersBulkWriteLeavesEveryWrittenTableAnalysed) {
  data::odbc::Connection connection(db.ownerConnectionString());
  const data::StatisticsRefresh refresh = GetParam().run(db, connection);
  // Nothing left over and no failure text means that the command analysed the tables itself; the
  // note printed from such a result must be empty.
  EXPECT_EQ(refresh.leftToServer, std::vector<std::string>());
  EXPECT_EQ(refresh.failure, "");
  for (const std::string& table : GetParam().tables) EXPECT_TRUE(hasStatistics(db, table)) << table;
  std::ostringstream note;
  PrintStatisticsNote(note, refresh);
  EXPECT_EQ(note.str(), "");
}

// The office role owns no table: the server would skip each ANALYZE with a
// warning, so the command names the tables and who will analyse them.
TEST_P(StatisticsTest, TheOfficeRolesBulkWriteSaysWhoWillAnalyse) {
  if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite has no roles";
  data::odbc::Connection connection(db.connectionString());
  const data::StatisticsRefresh refresh = GetParam().run(db, connection);
  // Leaving the work to the server is not a failure: the tables are listed here while the failure
  // text stays empty.
  EXPECT_EQ(refresh.leftToServer, GetParam().tables);
  EXPECT_EQ(refresh.failure, "");
  std::ostringstream note;
  PrintStatisticsNote(note, refresh);
  // The user must be able to read from the note which tables are meant, so each name is looked
  // for.
  for (const std::string& table : GetParam().tables)
    EXPECT_NE(note.str().find(table), std::string::npos) << note.str();
  EXPECT_NE(note.str().find("服务器的自动维护稍后会更新"), std::string::npos) << note.str();
}

// The entry's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores, and it must be unique.
INSTANTIATE_TEST_SUITE_P(BulkWrites, StatisticsTest, ::testing::ValuesIn(bulkWrites()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::admin
