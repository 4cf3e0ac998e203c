/*
 * Checks how workbook cells become text, first on single values with NumberCellText and
 * IsDateFormat, then on whole files read through TableFile, and last how headings are matched to
 * table columns. Workbook only picks a temporary path when built; writeSchool must run before that
 * path is read, and the destructor removes the file. The helper records drains a TableFile into
 * pairs of line number and fields and checks that reading ended without an error.
 */
#include "import/xlsx_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>

#include "import/column_titles.h"
#include "import/table_file.h"

namespace velmora::import {
namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::string>;

TEST(NumberCellTextTest, NumbersAsTypedAndSerialDatesInBothSystems) {
  struct Case {
    const char* stored;
    bool date;
    bool date1904;
    const char* shown;
  };
  // In the 1900 system serial 59 is 28 February and 61 is 1 March, so 60 is a day that the
  // calendar lacks. The 1904 system starts 1462 days later: 44439 + 1462 = 45901, and both serials
  // give 2025-09-01.
  const Case cases[] = {
      {"2025020000433", false, false, "2025020000433"},  // a 13-digit student number
      {"2.025020000433E+12", false, false, "2025020000433"},
      {"80", false, false, "80"},
      {"80.0", false, false, "80"},
      {"85.5", false, false, "85.5"},
      {"1E-5", false, false, "0.00001"},
      {"0.30000000000000004", false, false, "0.3"},  // fifteen digits, as shown
      {"-0", false, false, "0"},
      {"-12.25", false, false, "-12.25"},
      {"1E+20", false, false, "100000000000000000000"},
      {"not a number", false, false, "not a number"},
      {"1", true, false, "1900-01-01"},
      {"59", true, false, "1900-02-28"},
      {"60", true, false, "1900-02-29"},  // counted, never was: the date check refuses it
      {"61", true, false, "1900-03-01"},
      {"45901", true, false, "2025-09-01"},
      {"45901.75", true, false, "2025-09-01"},  // the time of day is dropped
      {"0", true, true, "1904-01-01"},
      {"44439", true, true, "2025-09-01"},
      {"-1", true, false, "-1"},  // no date: the number as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(NumberCellText(c.stored, c.date, c.date1904), c.shown);
  }
}

TEST(IsDateFormatTest, DayOrYearMarksOutsideQuotesBracketsAndEscapes) {
  // An m alone decides nothing, since it also means minutes, as in "mm:ss". The d in [Red], the
  // one in the quoted "day" and the escaped one are not date marks, while the yyyy after [$-804]
  // still is.
  const std::pair<const char*, bool> cases[] = {
      {"yyyy-mm-dd", true},      {"yyyy\"年\"m\"月\"d\"日\"", true},
      {"[$-804]yyyy/m/d", true}, {"d-mmm", true},
      {"0.00", false},           {"h:mm", false},
      {"mm:ss", false},          {"[Red]0", false},
      {"\"day\"0", false},       {"0\\d", false},
      {"General", false},
  };
  for (const auto& [code, date] : cases) EXPECT_EQ(IsDateFormat(code), date) << code;
}

class Workbook {
 public:
  // The process id keeps test processes running at the same time apart. Two Workbook objects alive
  // in one process would share the file.
  Workbook()
      : path_(fs::temp_directory_path() / ("reader-" + std::to_string(::getpid()) + ".xlsx")) {}
  ~Workbook() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

  // Two sheets: 学生 with titles, numbers, dates, a formula and merged cells, and 空.
  void writeSchool() {
    lxw_workbook* book = workbook_new(path_.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "学生");
    workbook_add_worksheet(book, "空");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* decimals = workbook_add_format(book);
    format_set_num_format(decimals, "0.00");
    const char* titles[] = {"学号", "姓名", "出生日期", "班号", "成绩"};
    for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    worksheet_write_number(sheet, 1, 0, 2025020000433, nullptr);
    worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    lxw_datetime born = {2010, 9, 1, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 2, &born, date);
    // Only the top cell of the range holds "101"; the reader has to supply it for the row below.
    worksheet_merge_range(sheet, 1, 3, 2, 3, "101", nullptr);  // one class for two rows
    // The library does not calculate, so 85.5 is stored as the formula's result. The 0.00 format
    // would show 85.50, but the reader is expected to give 85.5.
    worksheet_write_formula_num(sheet, 1, 4, "=80+5.5", decimals, 85.5);
    worksheet_write_number(sheet, 2, 0, 2025020000434, nullptr);
    worksheet_write_string(sheet, 2, 1, " 李四 ", nullptr);
    // row 3 is left out; its blank cells are no record
    worksheet_write_string(sheet, 4, 0, "2025020000435", nullptr);  // a number stored as text
    worksheet_write_number(sheet, 4, 4, 60, nullptr);
    // Closing is what writes the file. ASSERT_EQ returns from the function on failure, so this
    // method has to stay void.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  }

 private:
  fs::path path_;
};

std::vector<std::pair<std::size_t, Fields>> records(TableFile& file) {
  std::vector<std::pair<std::size_t, Fields>> out;
  CsvRecord record;
  while (file.Next(record)) out.emplace_back(record.line, record.fields);
  // EXPECT and not ASSERT, as this function returns a value. The message is evaluated only when
  // the check fails, that is, when there is an error to read it from.
  EXPECT_FALSE(file.error()) << file.error()->message;
  return out;
}

TEST(XlsxReaderTest, CellsComeAsTypedWithMergedCellsAndCachedFormulaValues) {
  Workbook book;
  book.writeSchool();
  EXPECT_EQ(XlsxSheetNames(book.path()), (Fields{"学生", "空"}));
  TableFile sheet(book.path(), 0);
  const std::vector<std::pair<std::size_t, Fields>> expected = {
      {1, {"学号", "姓名", "出生日期", "班号", "成绩"}},
      {2, {"2025020000433", "张三", "2010-09-01", "101", "85.5"}},
      {3, {"2025020000434", " 李四 ", "", "101", ""}},
      {5, {"2025020000435", "", "", "", "60"}},
  };
  EXPECT_EQ(records(sheet), expected);
  // A sheet without cells gives no records and no error.
  TableFile empty(book.path(), 1);
  EXPECT_TRUE(records(empty).empty());
}

// Saved by a spreadsheet program (LibreOffice Calc, headless, from the .fods beside it):
// shared strings, a date format with escaped Chinese marks, a class merged down two
// rows, a student number computed by a formula.
TEST(XlsxReaderTest, WorkbookSavedByASpreadsheetProgramReadsAsTyped) {
  const fs::path file = fs::path(VELMORA_IMPORT_FIXTURES) / "students-saved-by-calc.xlsx";
  EXPECT_EQ(XlsxSheetNames(file), Fields{"新生"});
  TableFile sheet(file);
  const std::vector<std::pair<std::size_t, Fields>> expected = {
      {1, {"学号", "姓名", "性别", "出生日期", "班号", "联系电话", "入校日期", "家庭住址"}},
      {2,
       {"2025020000433", "张三", "男", "2010-03-04", "101", "13900000000", "2025-09-01",
        "北京市海淀区"}},
      {3,
       {"2025020000434", "李四", "女", "2010-05-06", "101", "13800000000", "2025-09-01",
        "北京市海淀区"}},
      {4,
       {"2025020000435", "王五", "女", "2009-12-31", "102", "010-62750000", "2025-09-01",
        "上海市"}},
  };
  EXPECT_EQ(records(sheet), expected);
}

TEST(XlsxReaderTest, WhatIsNoWorkbookIsRefusedWithAReason) {
  const fs::path folder = fs::temp_directory_path() / ("bad-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // TableFile opens it.
  std::ofstream(folder / "text.xlsx") << "学号,姓名\n";
  std::ofstream(folder / "old.xls") << "\xD0\xCF\x11\xE0";
  struct Case {
    const char* file;
    const char* reason;
  };
  // The last file is never created, so that case covers a path that cannot be opened.
  const Case cases[] = {
      {"text.xlsx", "不是 zip 压缩包"},
      {"old.xls", kOldWorkbookRefusal},
      {"missing.xlsx", "无法读取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The constructor itself must throw. A plain EXPECT_THROW would not check the reason, so the
    // exception is caught and its text searched.
    try {
      TableFile file(folder / c.file);
      ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
  Workbook book;
  book.writeSchool();
  // Sheets are numbered from 0 and the book has two, so 2 is the first number past the end.
  EXPECT_THROW(TableFile(book.path(), 2), std::runtime_error);
  fs::remove_all(folder);
}

TEST(ColumnTitlesTest, HeadingsNameColumnsByTitleOrNameInAnyCase) {
  const auto& tables = data::Tables();
  // Returns a reference into the table list, so nothing is copied. A misspelt table name throws
  // and fails the test instead of returning a wrong table.
  const auto table = [&](const char* name) -> const data::TableDefinition& {
    for (const auto& t : tables)
      if (std::string(t.name) == name) return t;
    throw std::logic_error(name);
  };
  // Columns count from 0, so 3 is the fourth column. Blanks around a heading are ignored, but one
  // inside it, as in the last check below, makes it unknown.
  EXPECT_EQ(ColumnOfHeading(table("student_Info"), " 出生日期 "), 3u);
  EXPECT_EQ(ColumnOfHeading(table("student_Info"), "BORN_DATE"), 3u);
  EXPECT_EQ(ColumnOfHeading(table("result_Info"), "课程"), 4u);
  EXPECT_EQ(ColumnOfHeading(table("class_Info"), "教室"), 3u);
  EXPECT_EQ(ColumnOfHeading(table("course_Info"), "课程描述"), 3u);
  // A title is looked up only among the columns of the given table, and class_Info has no student
  // number.
  EXPECT_FALSE(ColumnOfHeading(table("class_Info"), "学号"));
  EXPECT_FALSE(ColumnOfHeading(table("student_Info"), "出生 日期"));
}

}  // namespace
}  // namespace velmora::import
