/*
 * Checks the sample school twice over: first as rows handed out by the generator, with no
 * database, then as rows stored by WriteSampleSchool. Generation depends on the student count
 * alone, and the database tests lean on that: they generate the same school again to learn what
 * should have been stored. The last two tests cover writes that must leave no trace, one refused
 * at the start and one broken off by the database.
 */
#include "admin/sample_school.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "data/odbc.h"
#include "data/text.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

using test::TestDatabase;

// Collects the generator's rows per table, in the order they arrive. Looking up a table that got
// no rows gives an empty list, so a missing table shows as a wrong size.
std::map<std::string, std::vector<SampleRow>> generated(std::size_t students) {
  std::map<std::string, std::vector<SampleRow>> tables;
  GenerateSampleSchool(
      students, [&](const char* table, SampleRow row) { tables[table].push_back(std::move(row)); });
  return tables;
}

// A NULL becomes visible text, so a comparison fails with a readable message instead of throwing.
std::string text(const std::optional<std::string>& value) { return value.value_or("<null>"); }

TEST(SampleSchoolTest, SameCountGivesTheSameSchool) {
  EXPECT_EQ(generated(250), generated(250));
  EXPECT_NE(generated(250)["student_Info"], generated(251)["student_Info"]);
}

// The rows hold together the way the forms expect: unique numbers, students in
// classes that exist, plans and results naming courses that exist, results
// carrying their student's name and class.
TEST(SampleSchoolTest, RowsHoldTogether) {
  auto tables = generated(1300);
  ASSERT_EQ(tables["class_Info"].size(), 60u);
  ASSERT_EQ(tables["student_Info"].size(), 1300u);
  // 15600 rows, twelve per student.
  EXPECT_EQ(tables["result_Info"].size(), 1300u * 4 * 3);

  std::set<std::string> classes, grades, courses, planned;
  for (const auto& row : tables["class_Info"]) {
    EXPECT_TRUE(classes.insert(row[0]).second) << row[0];
    grades.insert(row[1]);
  }
  EXPECT_EQ(grades.size(), 6u);
  for (const auto& row : tables["course_Info"]) courses.insert(row[1]);
  for (const auto& row : tables["gradecourse_Info"]) {
    EXPECT_TRUE(grades.count(row[0])) << row[0];
    EXPECT_TRUE(courses.count(row[1])) << row[1];
  }

  std::map<std::string, SampleRow> students;
  for (const auto& row : tables["student_Info"]) {
    ASSERT_EQ(row.size(), 9u);
    EXPECT_TRUE(students.emplace(row[0], row).second) << "repeated " << row[0];
    EXPECT_TRUE(classes.count(row[4])) << row[4];
    // Column 8, the comment, is left out of this check and may be empty.
    for (std::size_t column : {0, 1, 2, 3, 4, 5, 6, 7})
      EXPECT_TRUE(data::IsFilled(row[column])) << row[0] << " column " << column;
    // Only the length is checked; "2008-1-2" has 8 characters and would fail.
    EXPECT_EQ(row[3].size(), 10u) << row[3];  // yyyy-mm-dd
  }
  std::set<std::string> resultKeys;
  for (const auto& row : tables["result_Info"]) {
    // Throws for a student number that is not in the map, which fails the test; the map must
    // therefore be filled first.
    const SampleRow& student = students.at(row[1]);
    EXPECT_EQ(row[2], student[1]);
    EXPECT_EQ(row[3], student[4]);
    EXPECT_TRUE(courses.count(row[4])) << row[4];
    // Exam, student and course together identify a result, so a second score for the same three is
    // a failure.
    EXPECT_TRUE(resultKeys.insert(row[0] + "|" + row[1] + "|" + row[4]).second);
    const int score = std::stoi(row[5]);
    EXPECT_TRUE(score >= 0 && score <= 100) << row[5];
  }
}

class SampleSchoolDatabaseTest : public ::testing::Test {
 protected:
  std::size_t count(const char* table) {
    return db.rows(std::string("select * from ") + table).size();
  }
  TestDatabase db;
};

TEST_F(SampleSchoolDatabaseTest, WritesEveryRowAndKeepsTheUsers) {
  // Stored before the write, so the test also shows that an existing login does not count as a
  // record that blocks the sample.
  db.execute("insert into user_Info values (?, ?)", {"admin", "hash"});
  data::odbc::Connection connection(db.connectionString());
  auto written = WriteSampleSchool(connection, 90).rows;
  auto expected = generated(90);
  for (const auto& [table, rows] : expected) {
    EXPECT_EQ(written[table], rows.size()) << table;
    EXPECT_EQ(count(table.c_str()), rows.size()) << table;
  }
  // One student, the eighth, is compared column by column; for the rest the row counts have to do.
  const auto stored =
      db.rows("select * from student_Info where student_ID = ?", {expected["student_Info"][7][0]});
  ASSERT_EQ(stored.size(), 1u);
  for (std::size_t column = 0; column < 9; ++column)
    EXPECT_EQ(text(stored[0][column]), expected["student_Info"][7][column]);
  EXPECT_EQ(count("user_Info"), 1u);
}

TEST_F(SampleSchoolDatabaseTest, RefusesADatabaseThatHoldsRecords) {
  // A single course is enough for the refusal. The counts below show that it was neither removed
  // nor joined by sample rows.
  db.execute("insert into course_Info values (?, ?, ?, ?)", {"1", "语文", "必修", ""});
  data::odbc::Connection connection(db.connectionString());
  EXPECT_THROW(WriteSampleSchool(connection, 30), std::runtime_error);
  EXPECT_EQ(count("class_Info"), 0u);
  EXPECT_EQ(count("course_Info"), 1u);
}

TEST_F(SampleSchoolDatabaseTest, FailureHalfWayLeavesNothing) {
  // Only rows of one exam are refused, so other rows can already be written when the error comes.
  // All five tables end empty only if the whole write is undone together.
  db.refuse("INSERT", "result_Info", "NEW.exam_No = '2001期末'", "no final exams");
  data::odbc::Connection connection(db.connectionString());
  EXPECT_THROW(WriteSampleSchool(connection, 30), data::DbError);
  for (const char* table :
       {"class_Info", "course_Info", "gradecourse_Info", "student_Info", "result_Info"})
    EXPECT_EQ(count(table), 0u) << table;
}

}  // namespace
}  // namespace velmora::admin
