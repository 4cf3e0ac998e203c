#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <fstream>
#include <thread>

#include "admin/import_command.h"
#include "data/odbc.h"
#include "import/import_tables.h"
#include "run_tool.h"
#include "tests/support/held_write.h"
#include "tests/support/test_database.h"

namespace velmora::import {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// RefusedRow and not in the test's own. Without it, a failed comparison of refusal lists would not
// show readable file, line and message values.
void PrintTo(const RefusedRow& row, std::ostream* out) {
  *out << row.file << ":" << row.line << ": " << row.message;
}

}  // namespace velmora::import

namespace velmora::admin {

namespace {

namespace fs = std::filesystem;
using import::ImportReport;
using import::ImportTables;
using import::RefusedRow;
using test::Row;
using test::TestDatabase;

// The title line ends in CRLF, while several tests append rows ending in a bare LF, so those files
// mix both line endings and must still be read correctly.
const char* const kStudentHeader =
    "student_ID,student_Name,student_Sex,born_Date,class_No,tele_Number,ru_Date,address,"
    "comment\r\n";

class ImportTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes as given, which matters for the cases with CRLF, NUL and invalid
  // UTF-8. Writing the same name again replaces the earlier content, and the temporary stream is
  // closed before the method returns.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  // Each call opens a fresh connection that is closed on return, so what a test reads afterwards
  // through db was seen from outside the importing session.
  ImportReport import(bool dryRun) {
    data::odbc::Connection connection(db.connectionString());
    return ImportTables(connection, folder, dryRun);
  }
  // Snapshots are compared as a whole to show that nothing changed. The log table change_Log is
  // not among them, so a test that cares about log rows has to query it separately.
  std::vector<std::vector<Row>> everyTable() {
    std::vector<std::vector<Row>> rows;
    for (const char* table : {"user_Info", "student_Info", "class_Info", "course_Info",
                              "gradecourse_Info", "result_Info"})
      rows.push_back(db.rows(std::string("select * from ") + table));
    return rows;
  }

  // Must stay declared before folder, whose initializer calls db.folder(); members are initialized
  // in order of declaration.
  TestDatabase db;
  const fs::path folder = db.folder() / "新生";
};

TEST_F(ImportTest, NamesEveryRefusedRowWithItsFormsMessageAndStoresNothing) {
  // These stored rows are what the duplicates in the files collide with: student 1001, class 101,
  // course 1 and one result. The file writes some of those keys with spaces around them, as in \"
  // 1001 \", and they must still count as duplicates.
  db.execute(
      "insert into student_Info values ('1001', '旧生', '男', '2008-01-01', '101', '1', "
      "'2020-09-01', '上海', '')");
  db.execute("insert into class_Info values ('101', '初中一年级', '王', 'A')");
  db.execute("insert into course_Info values ('1', '语文', '必修', '课文')");
  db.execute("insert into result_Info values ('2000期中', '1001', '旧生', '101', '语文', '90')");
  // A spreadsheet's file: byte-order mark, CRLF, a field over two lines.
  write("student_Info.csv", std::string("\xEF\xBB\xBF") + kStudentHeader +
                                "1002,李雷,男,2009-3-4,101,139,2021-9-1,北京,\r\n"
                                " 1001 ,韩梅梅,女,2009-1-1,101,1,2021-9-1,x,\r\n"
                                "1004,  ,女,2009-1-1,101,1,2021-9-1,x,\r\n"
                                "10o5,a,女,2009-1-1,101,1,2021-9-1,x,\r\n"
                                "1006,a,女,2009-02-30,101,1,2021-9-1,x,\r\n"
                                "1007,a,女,2009-1-1,101,1,2021-9-1,\"两行\r\n地址\",\r\n"
                                "1007,b,女,2009-1-1,101,1,2021-9-1,x,\r\n"
                                "1008,c,女\r\n");
  // Class 101 clashes with the stored row, while the second 102 clashes only with the line before
  // it in the same file, so both sources of duplicates are covered.
  write(
      "class_Info.csv",
      "class_No,Grade,director,classroom\n 101 ,初中一年级,赵,B\n102,初中二年级,钱,C\n102,x,y,z\n");
  write("course_Info.csv",
        "course_No,course_Name,course_Type,course_Des\n一,数学,必修,x\n1 ,英语,考查,y\n");
  // The second row differs from the stored result only by a space before the exam name and is
  // accepted: here the space is part of the key, unlike the one around a student number. That
  // leaves 1 accepted row out of 3.
  write("result_Info.csv",
        "exam_No,student_ID,class_No,course_Name,result\n"
        "2000期中,1001,101,语文,88\n"
        " 2000期中,1001,101,语文,88\n"
        "2000期末,1001,101,语文,8十\n");
  // Order matters in this comparison: files come as student, class, course, result, and lines
  // ascend within each file. The row with 3 of 9 fields is refused once for its shape, with no
  // further messages about its missing values.
  const std::vector<RefusedRow> refused = {
      {"student_Info.csv", 3, "学号重复，请重新输入！"},
      {"student_Info.csv", 4, "请输入姓名！"},
      {"student_Info.csv", 5, "请输入数字！"},
      {"student_Info.csv", 6, "出生时间应输入日期格式（yyyy-mm-dd）！"},
      {"student_Info.csv", 9, "学号重复，请重新输入！"},
      {"student_Info.csv", 10, "有 3 个字段，列名有 9 个"},
      {"class_Info.csv", 2, "班号已经存在，请重新输入班号！"},
      {"class_Info.csv", 4, "班号已经存在，请重新输入班号！"},
      {"course_Info.csv", 2, "请输入数字编号！"},
      {"course_Info.csv", 3, "课程编号已经存在，请重新输入课程编号！"},
      {"result_Info.csv", 2, "有相同纪录，请重新输入信息!"},
      {"result_Info.csv", 4, "分数请输入数字!"},
  };
  const auto before = everyTable();
  // The real import runs second on unchanged tables, so equal refusals in both passes show that a
  // dry run predicts the outcome of an import.
  for (bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "import");
    const ImportReport report = import(dryRun);
    EXPECT_EQ(report.refused, refused);
    EXPECT_FALSE(report.written);
    ASSERT_EQ(report.files.size(), 4u);
    EXPECT_EQ(report.files[0].file, "student_Info.csv");
    EXPECT_EQ(report.files[0].rows, 8u);
    EXPECT_EQ(report.files[0].accepted, 2u);
    EXPECT_EQ(report.files[3].rows, 3u);
    EXPECT_EQ(report.files[3].accepted, 1u);
    EXPECT_EQ(everyTable(), before);
  }
}

// Follows accepted rows from file to table. The file name matches its table regardless of case,
// the row made only of commas is not counted, and three date spellings, such as 2009/3/4 and
// 2021年9月1日, end up as yyyy-mm-dd. Students 2001 and 2002 exist only in the student file of this
// import, yet the results naming them are accepted.
TEST_F(ImportTest, AfterACleanDryRunStoresTheRowsAsTheFormsWould) {
  write("STUDENT_INFO.csv",
        std::string(kStudentHeader) +
            " 2001 , 李雷 ,男,2009/3/4,101,139,2021年9月1日,\"北京, 海淀\",\n"
            "2002,韩梅梅,女,2009.1.1,101,1,2021-09-01,\"说 \"\"你好\"\"\",备注\n"
            ",,,,,,,,\n");
  // Columns in another order; student_Name, which the form does not check, left out.
  write("result_Info.csv",
        "result,course_Name,class_No,student_ID,exam_No\n 95 ,语文,101,2001, 2000期中\n"
        "免考 ,数学,101,2002,2000期中\n");
  // The table exists but is not open to import: its file is listed as ignored, not refused, and
  // does not stop the others from being written.
  write("user_Info.csv", "user_ID,user_PWD\nx,y\n");
  const auto before = everyTable();

  const ImportReport dry = import(true);
  EXPECT_TRUE(dry.refused.empty()) << dry.refused.front().message;
  EXPECT_FALSE(dry.written);
  EXPECT_EQ(dry.ignored.size(), 1u);
  EXPECT_EQ(everyTable(), before);

  const ImportReport done = import(false);
  EXPECT_TRUE(done.refused.empty());
  EXPECT_TRUE(done.written);
  ASSERT_EQ(done.files.size(), 2u);
  EXPECT_EQ(done.files[0].rows, 2u);
  EXPECT_EQ(db.rows("select * from student_Info order by student_ID"),
            (std::vector<Row>{
                {"2001", "李雷", "男", "2009-03-04", "101", "139", "2021-09-01", "北京, 海淀", ""},
                {"2002", "韩梅梅", "女", "2009-01-01", "101", "1", "2021-09-01", "说 \"你好\"",
                 "备注"}}));
  // Exam names and results keep their spaces, as in \" 95 \", whereas the student number loses its
  // own. The student_Name column left out of the file is stored as an empty string.
  EXPECT_EQ(db.rows("select * from result_Info order by student_ID"),
            (std::vector<Row>{{" 2000期中", "2001", "", "101", "语文", " 95 "},
                              {"2000期中", "2002", "", "101", "数学", "免考 "}}));
  EXPECT_TRUE(db.rows("select * from user_Info").empty());

  // One row of the log per file, with its count, in the transaction of its rows.
  EXPECT_EQ(db.rows("select table_Name, row_Key, action, new_Values from change_Log order by "
                    "change_No"),
            (std::vector<Row>{{"student_Info", "STUDENT_INFO.csv", "导入", "2 条记录"},
                              {"result_Info", "result_Info.csv", "导入", "2 条记录"}}));

  // The same files again: every row is now already stored.
  EXPECT_EQ(import(true).refused.size(), 4u);
}

// The trigger-like refusal set up through db.refuse is one that the import's own checks cannot
// foresee, so it surfaces only during writing. The class row, valid in itself, must vanish too,
// which shows that all files share one transaction.
TEST_F(ImportTest, ARowTheDatabaseRefusesLeavesNothingBehind) {
  write("class_Info.csv", "class_No,Grade,director,classroom\n101,初中一年级,王,A\n");
  write("student_Info.csv", std::string(kStudentHeader) +
                                "2001,李雷,男,2009-3-4,101,139,2021-9-1,北京,\n"
                                "2002,韩梅梅,女,2009-1-1,101,1,2021-9-1,x,\n");
  db.refuse("INSERT", "student_Info", "NEW.student_ID = '2002'", "row refused");
  // Sent in one batch with the row before it: the refusal still names its line.
  const ImportReport report = import(false);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].file, "student_Info.csv");
  // Only parts of the message are matched, since the rest of the text comes from the database.
  EXPECT_NE(report.refused[0].message.find("第 3 行未能写入"), std::string::npos)
      << report.refused[0].message;
  EXPECT_FALSE(report.written);
  EXPECT_TRUE(db.rows("select * from class_Info").empty());
  EXPECT_TRUE(db.rows("select * from student_Info").empty());
}

TEST_F(ImportTest, AFileThatCannotBeReadAsATableIsRefusedWhole) {
  // Each case expects exactly one refusal for the whole file. Texts with a NUL carry an explicit
  // length, because building a string from a plain literal would stop at that byte. The title
  // GRADE repeats Grade despite its case, the long unknown title is cut after 40 characters, and
  // the oversized value has 32767 + 1 = 32768 characters.
  const struct {
    const char* name;
    std::string text;
    RefusedRow refused;
  } cases[] = {
      {"unknown-column",
       "class_No,Grade,director,classroom,teacher\n1,a,b,c,d\n",
       {"class_Info.csv", 1,
        "未知的列“teacher”（class_Info 的列为 class_No, Grade, director, classroom）"}},
      {"unnamed-column",
       "class_No,Grade,director,classroom,\n1,a,b,c,\n",
       {"class_Info.csv", 1, "第 5 列没有列名"}},
      {"twice-named",
       "class_No,Grade,director,classroom,GRADE\n1,a,b,c,d\n",
       {"class_Info.csv", 1, "列 Grade 出现了两次"}},
      {"required-column-missing",
       "class_No,Grade,director\n1,a,b\n",
       {"class_Info.csv", 1, "缺少列 classroom"}},
      {"empty-file", "", {"class_Info.csv", 1, "文件是空的，缺少列名"}},
      {"not-utf8",
       "class_No,Grade,director,classroom\n1,\xB3\xF5\xD2\xBB,b,c\n",
       {"class_Info.csv", 2, "不是 UTF-8 文本"}},
      {"unclosed-quote",
       "class_No,Grade,director,classroom\n1,a,b,c\n2,\"a,b,c\n",
       {"class_Info.csv", 3, "引号没有结束"}},
      {"nul-byte",
       std::string("class_No,Grade,director,classroom\n1,a,b,c\n2,a\0b,b,c\n", 51),
       {"class_Info.csv", 3, "含有空字符（NUL）"}},
      {"nul-byte-quoted",
       std::string("class_No,Grade,director,classroom\n1,\"a\0\",b,c\n", 45),
       {"class_Info.csv", 2, "含有空字符（NUL）"}},
      {"not-csv-at-all",
       "class_No,Grade,director,classroom,root:x:0:0:root:/root:/bin/bash/and/on/and/on/for/a/"
       "long/while\n",
       {"class_Info.csv", 1,
        "未知的列“root:x:0:0:root:/root:/bin/bash/and/on/a…”（class_Info 的列为 class_No, "
        "Grade, director, classroom）"}},
      {"value-over-the-field-limit",
       "class_No,Grade,director,classroom\n1,a,b,c\n2,a," + std::string(32767, 'x') + "y,c\n",
       {"class_Info.csv", 3, "列 director 的值超过 32767 个字符"}},
  };
  // All cases reuse one file name and one database. That works because writing replaces the file
  // and a refused import leaves the table empty for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("class_Info.csv", c.text);
    const ImportReport report = import(false);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0], c.refused);
    EXPECT_FALSE(report.written);
    EXPECT_TRUE(db.rows("select * from class_Info").empty());
  }
}

TEST_F(ImportTest, ReadsOnlyRegularFilesInsideTheFolder) {
  const fs::path outside = db.folder() / "elsewhere.csv";
  std::ofstream(outside) << "secret line of another file\n";
  write("notes.csv", "course_No,course_Name,course_Type,course_Des\n1,语文,必修,x\n");
  fs::create_directories(folder / "result_Info.csv");
  fs::create_symlink(outside, folder / "class_Info.csv");
  fs::create_symlink(folder / "notes.csv", folder / "course_Info.csv");
  fs::create_symlink(folder / "gone.csv", folder / "student_Info.csv");
  const ImportReport report = import(false);
  EXPECT_EQ(report.refused,
            (std::vector<RefusedRow>{{"student_Info.csv", 0, "无法读取：它是指向不存在之处的链接"},
                                     {"class_Info.csv", 0, "不导入：它是指向文件夹之外的链接"},
                                     {"result_Info.csv", 0, "不导入：它不是普通文件"}}));
  EXPECT_FALSE(report.written);
}

// Two imports of the same student number at once, each held between its check
// and its write until the other gets there too or is kept waiting: the key is
// stored once, and the second import refuses it as the form would.
TEST_F(ImportTest, ConcurrentImportsOfOneKeyStoreItOnce) {
  const fs::path other = db.folder() / "另一批";
  write("student_Info.csv",
        std::string(kStudentHeader) + "3001,李雷,男,2009-3-4,101,139,2021-9-1,北京,\n");
  fs::create_directories(other);
  std::ofstream(other / "student_Info.csv")
      << kStudentHeader << "3001,韩梅梅,女,2009-1-1,101,1,2021-9-1,x,\n";
  // Which import wins may differ from run to run, so the race is repeated and the checks below do
  // not assume a winner. The student stored by the previous run is deleted first, or both imports
  // would be refused.
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    db.execute("delete from student_Info");
    ImportReport reports[2];
    std::string errors[2];
    {
      // The inner scope keeps the hold in force until both threads are joined, and releases it
      // before the results are examined.
      test::HeldWrite held("INSERT INTO student_Info");
      auto importing = [&](int which, const fs::path& from) {
        // An exception leaving a thread's function would terminate the whole test program, so it
        // is kept as text. Each thread writes only to its own slot, and the slots are read after
        // the joins, so no lock is needed.
        try {
          data::odbc::Connection connection(db.connectionString());
          reports[which] = ImportTables(connection, from, false);
        } catch (const std::exception& error) {
          errors[which] = error.what();
        }
      };
      std::thread first(importing, 0, folder);
      std::thread second(importing, 1, other);
      first.join();
      second.join();
    }
    EXPECT_EQ(errors[0] + errors[1], "");
    EXPECT_EQ(db.rows("select count(*) from student_Info where student_ID = '3001'"),
              (std::vector<Row>{{"1"}}));
    // Exactly one import may report success; two successes or two refusals both fail here.
    EXPECT_NE(reports[0].written, reports[1].written);
    const ImportReport& loser = reports[0].written ? reports[1] : reports[0];
    EXPECT_EQ(loser.refused,
              (std::vector<RefusedRow>{{"student_Info.csv", 2, "学号重复，请重新输入！"}}));
  }
}

// A folder with nothing to import raises an exception instead of returning an empty report. The
// user_Info.csv file does not count, although it bears a table's name.
TEST_F(ImportTest, AFolderWithoutTheTablesFilesIsAnError) {
  write("notes.csv", "a\n1\n");
  write("user_Info.csv", "user_ID,user_PWD\nx,y\n");
  EXPECT_THROW(import(true), std::runtime_error);
  EXPECT_THROW(ImportTables(*std::make_unique<data::odbc::Connection>(db.connectionString()),
                            folder / "nosuch", true),
               std::runtime_error);
}

TEST_F(ImportTest, TheToolReportsRefusalsOnStandardErrorAndFailsUntilTheFileIsRight) {
  write("class_Info.csv",
        "class_No,Grade,director,classroom\n101,初中一年级,王,A\n1O2,初中一年级,钱,B\n");
  const test::Outcome refused = test::RunAdminTool({"import", folder.string(), "--dry-run"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "class_Info.csv：2 行，可导入 1 行，拒绝 1 行\n");
  EXPECT_EQ(refused.err, "class_Info.csv 第 3 行：请输入数字！\n有 1 处被拒绝，未写入任何数据。\n");

  write("class_Info.csv",
        "class_No,Grade,director,classroom\n101,初中一年级,王,A\n102,初中一年级,钱,B\n");
  const test::Outcome dry = test::RunAdminTool({"import", folder.string(), "--dry-run"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("试运行：可导入 2 行，未写入任何数据。"), std::string::npos) << dry.out;
  EXPECT_TRUE(db.rows("select * from class_Info").empty());

  const test::Outcome done = test::RunAdminTool({"import", folder.string()});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_NE(done.out.find("已导入 2 行。"), std::string::npos) << done.out;
  EXPECT_EQ(db.rows("select class_No from class_Info order by class_No"),
            (std::vector<Row>{{"101"}, {"102"}}));
}

// A workbook as the bureau sends one: Chinese titles, the student number typed as a
// number, dates as date cells, the class merged down the rows, a blank row, a result
// for a student the school does not know.
TEST_F(ImportTest, TheToolImportsWorkbooksByTheirTitlesAsTheFormsWould) {
  db.execute("insert into class_Info values ('101', '初中一年级', '王', 'A')");
  fs::create_directories(folder);
  // Returns the workbook still open, because typed cells are added afterwards and the file is only
  // written by workbook_close. Empty strings are skipped, leaving the cell absent and free for a
  // number or date.
  const auto sheetOf = [&](const char* name, std::vector<std::vector<const char*>> titlesAndText) {
    lxw_workbook* book = workbook_new((folder / name).c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (lxw_row_t r = 0; r < titlesAndText.size(); ++r)
      for (lxw_col_t c = 0; c < titlesAndText[r].size(); ++c)
        if (*titlesAndText[r][c]) worksheet_write_string(sheet, r, c, titlesAndText[r][c], nullptr);
    return std::pair{book, sheet};
  };
  auto [students, sheet] =
      sheetOf("student_Info.xlsx",
              {{"学号", "姓名", "性别", "出生日期", "班号", "联系电话", "入校日期", "家庭住址"},
               {"", "张三", "男", "", "", "139", "", "北京"},
               {"", "李四", "女", "", "", "138", "", "上海"}});
  // A workbook stores a date as a plain number; the cell's number format is what marks it as a
  // date, so both date columns need this one.
  lxw_format* date = workbook_add_format(students);
  format_set_num_format(date, "yyyy/m/d");
  worksheet_write_number(sheet, 1, 0, 2025020000433, nullptr);
  worksheet_write_number(sheet, 2, 0, 2025020000434, nullptr);
  lxw_datetime born = {2010, 3, 4, 0, 0, 0};
  lxw_datetime entered = {2025, 9, 1, 0, 0, 0};
  for (lxw_row_t r : {1, 2}) {
    worksheet_write_datetime(sheet, r, 3, &born, date);
    worksheet_write_datetime(sheet, r, 6, &entered, date);
  }
  // Only the top left cell of a merged range holds the value, yet the second student is expected
  // to get class 101 as well.
  worksheet_merge_range(sheet, 1, 4, 2, 4, "101", nullptr);
  ASSERT_EQ(workbook_close(students), LXW_NO_ERROR);
  // The empty third entry produces a blank row that still counts as a line: titles 1, first result
  // 2, blank 3, unknown student 4.
  auto [results, resultSheet] =
      sheetOf("result_Info.xlsx", {{"考试编号", "学号", "姓名", "班号", "课程", "成绩"},
                                   {"2000期中", "2025020000433", "张三", "101", "语文", "90"},
                                   {},
                                   {"2000期中", "2025020000499", "王五", "101", "语文", "80"}});
  ASSERT_EQ(workbook_close(results), LXW_NO_ERROR);

  const test::Outcome refused = test::RunAdminTool({"import", folder.string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("result_Info.xlsx 第 4 行：学号不存在"), std::string::npos)
      << refused.err;
  EXPECT_TRUE(db.rows("select * from student_Info").empty());

  // With the refused workbook gone, the untouched student workbook must import on its own.
  fs::remove(folder / "result_Info.xlsx");
  const test::Outcome done = test::RunAdminTool({"import", folder.string()});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_EQ(
      db.rows("select * from student_Info order by student_ID"),
      (std::vector<Row>{
          {"2025020000433", "张三", "男", "2010-03-04", "101", "139", "2025-09-01", "北京", ""},
          {"2025020000434", "李四", "女", "2010-03-04", "101", "138", "2025-09-01", "上海", ""}}));
}

}  // namespace
}  // namespace velmora::admin
