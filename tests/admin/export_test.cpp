/*
 * Checks the export of the database's tables into a folder of CSV files: their contents, their
 * permissions, the replacement of an older set and the refusal of unsuitable targets. The fixture
 * exports from the configured connection, and the files are read back through ParseCsv or compared
 * byte for byte. The folder is only named at first, so a test that needs it to exist beforehand
 * creates it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "admin/export_command.h"
#include "data/connection_setting.h"
#include "data/odbc.h"
#include "data/schema.h"
#include "import/csv.h"
#include "sample_rows.h"
#include "tests/support/held_write.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

namespace fs = std::filesystem;
using import::CsvFile;
using import::ParseCsv;
using test::TestDatabase;

// Binary mode keeps the CRLF line ends as written. A file that cannot be opened reads as empty
// text, so the caller has to check what it got.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportTest : public ::testing::Test {
 protected:
  std::vector<ExportedTable> exportTo(const fs::path& folder) {
    return ExportTables(data::LoadConnectionValues(), folder);
  }
  TestDatabase db;
  // Built from db, so it must stay declared after it.
  const fs::path folder = db.folder() / "导出";
};

TEST_F(ExportTest, OneFilePerTableThatReadsBackAsTheRows) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  const auto exported = exportTo(folder);
  ASSERT_EQ(exported.size(), data::Tables().size());
  for (const auto& table : data::Tables()) {
    SCOPED_TRACE(table.name);
    const fs::path file = folder / (std::string(table.name) + ".csv");
    const CsvFile csv = ParseCsv(readFile(file));
    ASSERT_FALSE(csv.error);
    ASSERT_FALSE(csv.records.empty());
    EXPECT_EQ(csv.records[0].fields,
              std::vector<std::string>(table.columns.begin(), table.columns.end()));
    // CSV has no NULL of its own: it reads back as the empty text.
    std::vector<test::Row> read;
    // Record 0 is the header, checked above.
    for (std::size_t i = 1; i < csv.records.size(); ++i)
      read.emplace_back(csv.records[i].fields.begin(), csv.records[i].fields.end());
    std::sort(read.begin(), read.end());
    std::vector<test::Row> stored = test::SortedRows(db.connectionString(), table.name);
    for (auto& row : stored)
      for (auto& value : row) value = value.value_or("");
    // Sorted again because NULL sorts before empty text, and the two have just become equal. Rows
    // (NULL, b) and (empty, a) were in order before, but now a has to come before b.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(read, stored);
    // Readable and writable by the owner alone, whatever the umask.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  // Relies on class_Info being third in the table order. The row count leaves out the header.
  EXPECT_EQ(exported[2].table, "class_Info");
  EXPECT_EQ(exported[2].rows, 2u);
  // Fixes the exact bytes: the second row has a NULL director, written as nothing, and an empty
  // classroom, written as a pair of quotes.
  EXPECT_EQ(readFile(folder / "class_Info.csv"),
            "class_No,Grade,director,classroom\r\n"
            "101,初中一年级,王 '老师',A-101\r\n"
            "102,高中三年级,,\"\"\r\n");
}

// Skips the header. A missing or empty file gives no rows, not an error.
std::vector<test::Row> csvRows(const fs::path& file) {
  std::vector<test::Row> rows;
  const CsvFile csv = ParseCsv(readFile(file));
  for (std::size_t i = 1; i < csv.records.size(); ++i)
    rows.emplace_back(csv.records[i].fields.begin(), csv.records[i].fields.end());
  return rows;
}

// A student and their result stored together while the export runs, between its
// reads of the two tables.
TEST_F(ExportTest, ReadsEveryTableFromOneSnapshot) {
  test::InsertRows(db.connectionString(), test::SampleRows());
  // Counted before the export, since the sample rows may already hold results without a student.
  const std::size_t before = test::ResultsWithoutStudent(db.rows("select * from student_Info"),
                                                         db.rows("select * from result_Info"));
  {
    // Destroyed at the end of the block, before the files are read. Tables read at different
    // moments could give a new result in one file and no student for it in the other.
    test::RunWhileHeld pair(
        "SELECT exam_No", [&] { test::InsertStudentWithResult(db.connectionString()); },
        std::chrono::milliseconds(500));
    exportTo(folder);
  }
  EXPECT_EQ(test::ResultsWithoutStudent(csvRows(folder / "student_Info.csv"),
                                        csvRows(folder / "result_Info.csv")),
            before);
  EXPECT_EQ(db.rows("select count(*) from result_Info where student_ID = 's-new'").size(), 1u);
}

// Lists hidden entries and folders too, which is how leftovers are noticed. Sorted because a
// directory is read in no fixed order.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Kept in sorted order, since it is compared with the sorted list from namesIn.
const std::vector<std::string> kExportFiles = {
    "class_Info.csv",      "course_Info.csv",        "gradecourse_Info.csv",
    "graduate_Info.csv",   "graduateclass_Info.csv", "result_Info.csv",
    "schoolyear_Info.csv", "student_Info.csv",       "user_Info.csv"};

// Starts from an older file and two kinds of leftovers: a hidden file inside the folder and a
// hidden folder beside it. Both must be gone after the export.
TEST_F(ExportTest, ReplacesTheWholeOlderSetAndLeavesNoTemporaryOnes) {
  fs::create_directories(folder);
  std::ofstream(folder / "class_Info.csv") << "old";
  // Left by an export of an earlier version, and by one killed while writing.
  std::ofstream(folder / ".class_Info.csv.a1B2c3") << "old";
  fs::create_directories(db.folder() / ".导出.export-Xy12Zw");
  db.execute("insert into class_Info values ('7', '初中二年级', '赵', '')");
  exportTo(folder);
  EXPECT_EQ(readFile(folder / "class_Info.csv"),
            "class_No,Grade,director,classroom\r\n7,初中二年级,赵,\"\"\r\n");
  EXPECT_EQ(namesIn(folder), kExportFiles);
  for (const auto& name : namesIn(db.folder())) EXPECT_FALSE(name.starts_with(".")) << name;
  // The test made this folder with default permissions, so the owner-only mode has to come from
  // the export.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ExportTest, RefusesAFolderThatHoldsOtherFilesOrIsNone) {
  fs::create_directories(folder);
  std::ofstream(folder / "class_Info.csv") << "old";
  std::ofstream(folder / "notes.txt") << "kept";
  std::ofstream(db.folder() / "afile") << "a file";
  // Three unsuitable targets: a folder with a file that is not part of an export, a path that is a
  // plain file, and an empty path.
  for (const fs::path& target : {folder, db.folder() / "afile", fs::path()}) {
    SCOPED_TRACE(target.string());
    try {
      exportTo(target);
      ADD_FAILURE() << "exported";
    } catch (const std::runtime_error& error) {
      // Our own sentence, not the library's English.
      EXPECT_TRUE(std::string(error.what()).find("导出") != std::string::npos) << error.what();
    }
  }
  // The refusal must come before any writing: the older file keeps its text and nothing is added
  // or removed.
  EXPECT_EQ(readFile(folder / "class_Info.csv"), "old");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"class_Info.csv", "notes.txt"}));
}

}  // namespace
}  // namespace velmora::admin
