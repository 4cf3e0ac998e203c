/*
 * Checks the CSV writer and reader against each other and against fixed texts. CsvLine turns a row
 * into one record, and ParseCsv turns text into records that carry the line they start on, with an
 * error if it had to stop.
 */
#include "import/csv.h"

#include <gtest/gtest.h>

namespace velmora::import {
namespace {

using Fields = std::vector<std::string>;

// Drops the line numbers, so the fields can be compared in one step and the lines separately.
std::vector<Fields> fieldsOf(const CsvFile& file) {
  std::vector<Fields> out;
  for (const auto& record : file.records) out.push_back(record.fields);
  return out;
}

TEST(CsvTest, WritesQuotesOnlyWhereNeededAndNullApartFromEmptyText) {
  // Spaces need no quotes. NULL is written as nothing between two commas, empty text as a pair of
  // quotes.
  EXPECT_EQ(CsvLine({"1", "张三", " a b ", std::nullopt, ""}), "1,张三, a b ,,\"\"\r\n");
  // A comma, a quote, CRLF or a lone LF each put the field in quotes, and a quote inside is
  // doubled.
  EXPECT_EQ(CsvLine({"a,b", "say \"hi\"", "two\r\nlines", "lf\n"}),
            "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"lf\n\"\r\n");
}

TEST(CsvTest, WhatIsWrittenReadsBack) {
  const data::Row row = {
      "O'Neil \"小明\"", "上海市\r\n浦东, 1号", "  ", "", std::nullopt, "\"", ",", "\t\\"};
  const CsvFile file = ParseCsv(CsvLine(row) + CsvLine(row));
  ASSERT_FALSE(file.error);
  ASSERT_EQ(file.records.size(), 2u);
  Fields expected;
  // Parsed fields are plain strings, so NULL is expected back as empty text.
  for (const auto& value : row) expected.push_back(value.value_or(""));
  EXPECT_EQ(file.records[0].fields, expected);
  EXPECT_EQ(file.records[1].fields, expected);
  EXPECT_EQ(file.records[1].line, 3u);  // the first record spans two lines
}

TEST(CsvTest, ReadsWhatSpreadsheetsWrite) {
  const struct {
    const char* name;
    std::string text;
    std::vector<Fields> records;
    std::vector<std::size_t> lines;
  } cases[] = {
      {"bom-crlf",
       "\xEF\xBB\xBFstudent_ID,student_Name\r\n1,张三\r\n",
       {{"student_ID", "student_Name"}, {"1", "张三"}},
       {1, 2}},
      {"lf-no-final-break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"empty-lines-skipped", "a\r\n\r\n1\n\n", {{"a"}, {"1"}}, {1, 3}},
      {"quoted-empty-is-a-record", "a\n\"\"\n", {{"a"}, {""}}, {1, 2}},
      {"empty-fields", ",,\n", {{"", "", ""}}, {1}},
      {"multi-line-field", "a,\"x\ny\"\nb,c\n", {{"a", "x\ny"}, {"b", "c"}}, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvFile file = ParseCsv(c.text);
    EXPECT_FALSE(file.error) << file.error->message;
    EXPECT_EQ(fieldsOf(file), c.records);
    std::vector<std::size_t> lines;
    for (const auto& record : file.records) lines.push_back(record.line);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(CsvTest, StopsAtTheFirstFaultAndNamesItsLine) {
  const struct {
    const char* name;
    std::string text;
    std::size_t recordsBefore;
    std::size_t line;
    const char* message;
  } cases[] = {
      {"gbk-text", "a\n\xD5\xC5\xC8\xFD\n", 1, 2, "不是 UTF-8 文本"},
      {"overlong-slash", "a\n\xC0\xAF\n", 1, 2, "不是 UTF-8 文本"},
      {"truncated-sequence", "a\n\xE5\xBC", 1, 2, "不是 UTF-8 文本"},
      {"unclosed-quote", "a\n\"open\nstill open\n", 1, 2, "引号没有结束"},
      {"text-after-quote", "\"a\"b,c\n", 0, 1, "引号结束后还有字符"},
      {"bare-carriage-return", "a\rb\n", 0, 1, "回车后缺少换行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvFile file = ParseCsv(c.text);
    // Must be an ASSERT, as the lines below read through the error.
    ASSERT_TRUE(file.error);
    EXPECT_EQ(file.records.size(), c.recordsBefore);
    EXPECT_EQ(file.error->line, c.line);
    EXPECT_EQ(file.error->message, c.message);
  }
}

}  // namespace
}  // namespace velmora::import
