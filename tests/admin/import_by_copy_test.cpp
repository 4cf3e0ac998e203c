// The import into PostgreSQL through COPY on a libpq session: values stored byte for
// byte, a row the server refuses named by its line, and nothing left behind by a
// refusal or a failure half-way.

#include <gtest/gtest.h>

#include <fstream>

#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/pg_copy_in.h"
#include "import/import_tables.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

namespace fs = std::filesystem;
using import::ImportReport;
using test::Row;
using test::TestDatabase;

const char* const kStudentHeader =
    "student_ID,student_Name,student_Sex,born_Date,class_No,tele_Number,ru_Date,address,"
    "comment\n";

class ImportByCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db.engine() != test::Engine::PostgreSQL) GTEST_SKIP() << "COPY is PostgreSQL's";
  }
  void TearDown() override { data::fault::SetHook({}); }

  void write(const std::string& name, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  // `chunkRows` rows per COPY, so that a few rows make several.
  ImportReport import(std::size_t chunkRows) {
    data::odbc::Connection connection(db.connectionString());
    return import::ImportTables(connection, folder, false, [chunkRows] {
      return std::make_unique<data::PgBulkWriteSession>(data::LoadConnectionValues(), chunkRows);
    });
  }
  // Six students of class 101, the class too.
  void writeClassOfSix() {
    write("class_Info.csv", "class_No,Grade,director,classroom\n101,初中一年级,王,A\n");
    std::string students = kStudentHeader;
    for (int i = 1; i <= 6; ++i)
      students += "200" + std::to_string(i) + ",学生,男,2009-3-4,101,139,2021-9-1,北京,\n";
    write("student_Info.csv", students);
  }
  void expectNothingStored() {
    for (const char* table : {"class_Info", "student_Info", "change_Log"})
      EXPECT_TRUE(db.rows(std::string("select * from ") + table).empty()) << table;
  }

  TestDatabase db;
  const fs::path folder = db.folder() / "新生";
};

TEST_F(ImportByCopyTest, StoresAwkwardValuesAsTheFileHoldsThem) {
  const std::vector<std::string> comments = {
      "a\tb",         "第一行\r\n第二行", "\n",  "\r", "back\\slash",  "\\N",
      "\\.",          "ends with \\",     "\\t", "",   "\x01\x1f\x7f", std::string(5000, 'x'),
      "\"quoted\", x"};
  write("class_Info.csv", "class_No,Grade,director,classroom\n101,初中一年级,王,A\n");
  std::string students = kStudentHeader;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    std::string quoted;
    for (const char c : comments[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    students +=
        std::to_string(3000 + i) + ",学生,女,2009-3-4,101,1,2021-9-1,x,\"" + quoted + "\"\n";
  }
  write("student_Info.csv", students);

  const ImportReport report = import(4);
  ASSERT_TRUE(report.refused.empty()) << report.refused[0].message;
  ASSERT_TRUE(report.written);
  const std::vector<Row> stored = db.rows("select comment from student_Info order by student_ID");
  ASSERT_EQ(stored.size(), comments.size());
  for (std::size_t i = 0; i < comments.size(); ++i) EXPECT_EQ(stored[i], Row{comments[i]}) << i;
  EXPECT_EQ(db.rows("select count(*) from change_Log where action = '导入'"),
            (std::vector<Row>{{"2"}}));
}

// The server refuses the fifth student: in the first COPY, or after two COPYs of the
// file went through, the refusal names its line and nothing of the import stays.
TEST_F(ImportByCopyTest, ARowTheServerRefusesIsNamedByItsLineAndNothingIsStored) {
  writeClassOfSix();
  db.refuse("INSERT", "student_Info", "NEW.student_ID = '2005'", "row refused");
  for (const std::size_t chunkRows : {std::size_t{1000}, std::size_t{2}}) {
    SCOPED_TRACE(chunkRows);
    const ImportReport report = import(chunkRows);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].file, "student_Info.csv");
    EXPECT_NE(report.refused[0].message.find("第 6 行未能写入"), std::string::npos)
        << report.refused[0].message;
    EXPECT_NE(report.refused[0].message.find("row refused"), std::string::npos);
    EXPECT_FALSE(report.written);
    expectNothingStored();
  }
}

// The connection lost while the second COPY of the students begins, or the commit
// failing: the classes and students sent before are gone with the transaction.
TEST_F(ImportByCopyTest, AFailureHalfWayLeavesNothing) {
  writeClassOfSix();
  const struct {
    const char* name;
    data::fault::Step step;
    const char* statement;  // the failing step's statement begins so; its second time fails
  } cases[] = {
      {"second COPY", data::fault::Step::Execute, "COPY student_Info"},
      {"commit", data::fault::Step::Commit, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int seen = 0;
    data::fault::SetHook(
        [&](data::fault::Step step, std::string_view sql) -> std::optional<std::string> {
          if (step != c.step || !sql.starts_with(c.statement)) return std::nullopt;
          if (step == data::fault::Step::Execute && ++seen < 2) return std::nullopt;
          return "08S01";
        });
    try {
      const ImportReport report = import(2);
      EXPECT_FALSE(report.written);
      EXPECT_FALSE(report.refused.empty());
    } catch (const data::DbError& error) {
      EXPECT_NE(std::string(error.what()).find("[test fault]"), std::string::npos) << error.what();
    }
    data::fault::SetHook({});
    expectNothingStored();
  }
}

}  // namespace
}  // namespace velmora::admin
