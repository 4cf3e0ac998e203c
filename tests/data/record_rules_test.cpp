/*
 * Runs the add forms' checks over a table of cases without a database. For each case the loop
 * fetches the rules of the named table and passes a copy of the typed values to CheckRecord, which
 * rewrites them in place and asks a callback whether the key is taken. The result is empty when
 * the record passes and otherwise the index of the failing check, through which the message is
 * found.
 */
#include "data/record_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::data {
namespace {

using Values = std::vector<std::string>;
using Key = std::vector<std::string>;

// Passes every check as it stands, but with outer blanks and dates in loose forms, so that the
// passing case also shows the trimming and rewriting.
const Values kStudent = {" 1001 ", " 张三 ",   "男",   "2009-3-4", "101",
                         "139",    "2021/9/1", "北京", " 备注 "};
const Values kClass = {" 01 ", "初中一年级 ", "王", "A-101"};
const Values kCourse = {"7", "语文", "必修", "第一行\n第二行"};
// The blank third value is no mistake: a result passes with it. Its key is made of the first,
// second and fifth values.
const Values kResult = {" 2000期中", "s1 ", "", "101", "语文", " 85 "};

// Takes the values by copy, so the constants above stay as they are and calls can be nested to
// change two columns. A column out of range throws.
Values with(Values values, std::size_t column, std::string value) {
  values.at(column) = std::move(value);
  return values;
}

// One row per behaviour of the add forms' checks: which message the first
// failing check gives, and the values the record is stored with.
TEST(RecordRulesTest, EachFormsChecksInItsOrder) {
  // Several cases hold two faults to fix the order: blanks come before the number check, and a
  // taken key before the dates. Dates must exist in the calendar: 2001 has no 29 February and
  // September no 31st. In the last date case 2009-3-4 has already become 2009-03-04 when the
  // second date fails, and that one stays as typed.
  const struct {
    const char* name;
    const char* table;
    Values values;
    std::set<Key> taken;
    const char* message;  // nullptr: the record passes
    Values stored;        // the values afterwards, when they matter
  } cases[] = {
      {"student-trimmed-dates-rewritten",
       "student_Info",
       kStudent,
       {{"1002"}},
       nullptr,
       {"1001", "张三", "男", "2009-03-04", "101", "139", "2021-09-01", "北京", "备注"}},
      {"student-comment-may-be-empty", "student_Info", with(kStudent, 8, ""), {}, nullptr, {}},
      {"student-first-blank-wins",
       "student_Info",
       with(with(kStudent, 2, ""), 1, "   "),
       {},
       "请输入姓名！",
       {}},
      {"student-blank-before-numeric",
       "student_Info",
       with(with(kStudent, 0, "12a"), 7, " "),
       {},
       "请输入家庭住址！",
       {}},
      {"student-numeric", "student_Info", with(kStudent, 0, "12a"), {}, "请输入数字！", {}},
      {"student-taken-compared-trimmed",
       "student_Info",
       kStudent,
       {{"1001"}},
       "学号重复，请重新输入！",
       {}},
      {"student-taken-before-dates",
       "student_Info",
       with(kStudent, 3, "昨天"),
       {{"1001"}},
       "学号重复，请重新输入！",
       {}},
      {"student-born-date",
       "student_Info",
       with(kStudent, 3, "2001-02-29"),
       {},
       "出生时间应输入日期格式（yyyy-mm-dd）！",
       {}},
      {"student-born-date-rewritten-before-enrol-fails",
       "student_Info",
       with(kStudent, 6, "2021-9-31"),
       {},
       "入校时间应输入日期格式（yyyy-mm-dd）！",
       {"1001", "张三", "男", "2009-03-04", "101", "139", "2021-9-31", "北京", "备注"}},
      {"class-numbers-compared-as-text",
       "class_Info",
       kClass,
       {{"1"}},
       nullptr,
       {"01", "初中一年级", "王", "A-101"}},
      {"class-grade-blank", "class_Info", with(kClass, 1, " "), {}, "请选择年级！", {}},
      {"class-numeric", "class_Info", with(kClass, 0, "一班"), {}, "请输入数字！", {}},
      {"class-taken", "class_Info", kClass, {{"01"}}, "班号已经存在，请重新输入班号！", {}},
      {"course-line-breaks-are-not-blank",
       "course_Info",
       with(kCourse, 3, "\n\n"),
       {},
       nullptr,
       {"7", "语文", "必修", "\n\n"}},
      {"course-numeric", "course_Info", with(kCourse, 0, "7号"), {}, "请输入数字编号！", {}},
      {"course-taken",
       "course_Info",
       kCourse,
       {{"7"}},
       "课程编号已经存在，请重新输入课程编号！",
       {}},
      {"result-stored-as-typed",
       "result_Info",
       kResult,
       {{"2000期中", "s1", "语文"}},
       nullptr,
       kResult},
      {"result-class-before-student",
       "result_Info",
       with(with(kResult, 1, ""), 3, ""),
       {},
       "请选择班号!",
       {}},
      {"result-score-blank", "result_Info", with(kResult, 5, "  "), {}, "请输入分数!", {}},
      {"result-score-numeric", "result_Info", with(kResult, 5, "8五"), {}, "分数请输入数字!", {}},
      {"result-taken",
       "result_Info",
       kResult,
       {{" 2000期中", "s1 ", "语文"}},
       "有相同纪录，请重新输入信息!",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordRules* rules = AddFormRulesFor(c.table);
    // ASSERT leaves the test here, as the rules are dereferenced below.
    ASSERT_NE(rules, nullptr);
    Values values = c.values;
    // The lookup is exact. A student's \" 1001 \" is trimmed first and meets the taken \"1001\",
    // class \"01\" does not meet \"1\", and a result's key is compared with its blanks, so \"s1 \"
    // does not meet \"s1\".
    const auto failed =
        CheckRecord(*rules, values, [&](const Key& key) { return c.taken.contains(key); });
    if (c.message) {
      // ASSERT again, because the next line dereferences the result.
      ASSERT_TRUE(failed);
      EXPECT_STREQ(rules->checks[*failed].message, c.message);
    } else {
      // The streamed text is evaluated only when the expectation fails, so an empty result is not
      // dereferenced.
      EXPECT_FALSE(failed) << rules->checks[*failed].message;
    }
    // An empty list means the case does not look at the values, even if the record passes.
    if (!c.stored.empty()) {
      EXPECT_EQ(values, c.stored);
    }
  }
}

}  // namespace
}  // namespace velmora::data
