/*
 * Describes each table once, in an object that lives until the program ends. A private builder
 * fills in the name, columns, key and checks; an accessor runs it on its first call and hands out
 * the same object from then on. Rules and keys refer to columns by position, so reordering a
 * column list changes what they test. The graduates' tables take their leading columns from the
 * student and class descriptions.
 */
#include "table_descriptor.h"

#include <stdexcept>
#include <string>

#include "text.h"

namespace velmora::data {

namespace {

using enum RuleTest;

// The key is user_ID, position 0, matched trimmed; both check lists are empty, so no field is
// tested from here.
TableDescriptor makeUsers() {
  return {
      "user_Info", {"user_ID", "user_PWD"}, {"user_Info", true, {0}, KeyMatch::Trimmed, {}}, {}};
}

// The numbers are positions in the column list: {Date, 3} tests born_Date and {Date, 6} ru_Date.
// Position 8, comment, is in no rule, so it may stay blank.
TableDescriptor makeStudents() {
  return {"student_Info",
          {"student_ID", "student_Name", "student_Sex", "born_Date", "class_No", "tele_Number",
           "ru_Date", "address", "comment"},
          {"student_Info",
           true,
           {0},
           KeyMatch::Bound,
           {
               {Filled, 0, "请输入学号！"},
               {Filled, 1, "请输入姓名！"},
               {Filled, 2, "请选择性别！"},
               {Filled, 3, "请输入出生日期！"},
               {Filled, 4, "请选择班号！"},
               {Filled, 5, "请输入联系电话！"},
               {Filled, 6, "请输入入校日期！"},
               {Filled, 7, "请输入家庭住址！"},
               {Numeric, 0, "请输入数字！"},
               {Unique, 0, "学号重复，请重新输入！"},
               {Date, 3, "出生时间应输入日期格式（yyyy-mm-dd）！"},
               {Date, 6, "入校时间应输入日期格式（yyyy-mm-dd）！"},
           }},
          {
              {Filled, 0, "请输入学号！"},
              {Filled, 1, "请输入姓名！"},
              {Filled, 2, "请选择性别！"},
              {Filled, 3, "请输入出生日期！"},
              {Filled, 4, "请选择班号！"},
              {Filled, 5, "请输入联系电话！"},
              {Filled, 6, "请输入入校日期！"},
              {Filled, 7, "请输入家庭住址！"},
              {Numeric, 0, "学号请输入数字！"},
              {Unique, 0, "学号重复，请重新输入！"},
              {Date, 3, "出生时间应输入日期格式（yyyy-mm-dd）！"},
              {Date, 6, "入校时间应输入日期格式（yyyy-mm-dd）！"},
          }};
}

// The class and course numbers are compared trimmed, as the add forms' scans
// compare them, by every writer: a browser refuses what the add form refuses.
TableDescriptor makeClasses() {
  // For a changed class the numeric test follows the blank test of class_No at once, while a new
  // class has all its blank tests first. That numeric rule alone sets movesFocus to false, so its
  // message does not send the focus to the field.
  return {"class_Info",
          {"class_No", "Grade", "director", "classroom"},
          {"class_Info",
           true,
           {0},
           KeyMatch::Trimmed,
           {
               {Filled, 0, "请输入班号！"},
               {Filled, 1, "请选择年级！"},
               {Filled, 2, "请输入班主任姓名！"},
               {Filled, 3, "请输入教室房间号！"},
               {Numeric, 0, "请输入数字！"},
               {Unique, 0, "班号已经存在，请重新输入班号！"},
           }},
          {
              {Filled, 0, "请输入班号！"},
              {Numeric, 0, "请输入数字！", false},
              {Filled, 1, "请选择年级！"},
              {Filled, 2, "请输入班主任姓名！"},
              {Filled, 3, "请输入教室号码！"},
              {Unique, 0, "班号重复，请重新输入！"},
          }};
}

TableDescriptor makeCourses() {
  return {"course_Info",
          {"course_No", "course_Name", "course_Type", "course_Des"},
          {"course_Info",
           true,
           {0},
           KeyMatch::Trimmed,
           {
               {Filled, 0, "请输入课程编号！"},
               {Filled, 1, "请输入课程名称！"},
               {Filled, 2, "请选择课程类型！"},
               {Filled, 3, "请输入课程描述信息！"},
               {Numeric, 0, "请输入数字编号！"},
               {Unique, 0, "课程编号已经存在，请重新输入课程编号！"},
           }},
          {
              {Filled, 0, "请输入课程编号！"},
              {Numeric, 0, "课程编号请输入数字！"},
              {Filled, 1, "请输入课程名称！"},
              {Filled, 2, "请选择课程类型！"},
              {Filled, 3, "请输入课程描述信息！"},
              {Unique, 0, "课程编号重复，请重新输入！"},
          }};
}

// A plan may hold the same course twice; it is replaced grade by grade.
TableDescriptor makePlans() {
  // The key is the grade alone, which the rows of all its courses share, so a Unique rule would
  // refuse the second course.
  return {"gradecourse_Info",
          {"grade", "course_Name"},
          {"gradecourse_Info", false, {0}, KeyMatch::Bound, {}},
          {}};
}

// Results are stored as typed; only the blank and score tests look past the
// blanks around a value.
TableDescriptor makeResults() {
  // The key is exam_No, student_ID and course_Name (0, 1, 4), so one student can have results for
  // two courses in one exam. Unique names only 0, the first key column. The blank tests ask for
  // class_No (3) before student_ID (1), out of column order.
  return {"result_Info",
          {"exam_No", "student_ID", "student_Name", "class_No", "course_Name", "result"},
          {"result_Info",
           false,
           {0, 1, 4},
           KeyMatch::Bound,
           {
               {Filled, 0, "请输入考试编号!"},
               {Filled, 3, "请选择班号!"},
               {Filled, 1, "请选择学号!"},
               {Filled, 4, "请选择课程!"},
               {Filled, 5, "请输入分数!"},
               {Score, 5, "分数请输入数字!"},
               {Unique, 0, "有相同纪录，请重新输入信息!"},
           }},
          {}};
}

// A table without a form's checks: its rows come from the promotion alone.
TableDescriptor unchecked(const char* name, std::vector<const char*> columns) {
  // The descriptor keeps bare pointers, so the name and column texts must outlive it; the string
  // literals passed in do.
  return {name, std::move(columns), {name, false, {0}, KeyMatch::Bound, {}}, {}};
}

// Takes the list by value, so the source table keeps its own columns, and appends at the end, so
// the copied positions still hold.
std::vector<const char*> withColumns(std::vector<const char*> columns,
                                     std::initializer_list<const char*> more) {
  columns.insert(columns.end(), more);
  return columns;
}

}  // namespace

// Ignores ASCII letter case, so "class_NO" finds class_No, position 4 in student_Info.
std::size_t TableDescriptor::Position(std::string_view column) const {
  for (std::size_t position = 0; position < columns.size(); ++position)
    if (EqualsIgnoringAsciiCase(columns[position], column)) return position;
  throw std::out_of_range(std::string(name) + " has no column " + std::string(column));
}

const std::vector<const TableDescriptor*>& TableDescriptors() {
  // Points to the accessors' static objects, which stay where they are. DescriptorOf searches this
  // list alone, so a table left out of it cannot be found by name.
  static const std::vector<const TableDescriptor*> tables = {
      &UserInfo(),   &StudentInfo(),    &ClassInfo(),    &CourseInfo(),       &GradeCourseInfo(),
      &ResultInfo(), &SchoolYearInfo(), &GraduateInfo(), &GraduateClassInfo()};
  return tables;
}

const TableDescriptor& DescriptorOf(std::string_view table) {
  for (const TableDescriptor* descriptor : TableDescriptors())
    if (EqualsIgnoringAsciiCase(descriptor->name, table)) return *descriptor;
  throw std::out_of_range("no table " + std::string(table));
}

const TableDescriptor& UserInfo() {
  static const TableDescriptor table = makeUsers();
  return table;
}

const TableDescriptor& StudentInfo() {
  static const TableDescriptor table = makeStudents();
  return table;
}

const TableDescriptor& ClassInfo() {
  static const TableDescriptor table = makeClasses();
  return table;
}

const TableDescriptor& CourseInfo() {
  static const TableDescriptor table = makeCourses();
  return table;
}

const TableDescriptor& GradeCourseInfo() {
  static const TableDescriptor table = makePlans();
  return table;
}

const TableDescriptor& ResultInfo() {
  static const TableDescriptor table = makeResults();
  return table;
}

const TableDescriptor& SchoolYearInfo() {
  static const TableDescriptor table =
      unchecked("schoolyear_Info", {"graduate_Year", "promoted_At", "user_ID"});
  return table;
}

const TableDescriptor& GraduateInfo() {
  // StudentInfo() is built first if need be. Its nine columns keep positions 0 to 8; grade is 9
  // and graduate_Year 10.
  static const TableDescriptor table =
      unchecked("graduate_Info", withColumns(StudentInfo().columns, {"grade", "graduate_Year"}));
  return table;
}

const TableDescriptor& GraduateClassInfo() {
  // The class's four columns keep positions 0 to 3, and graduate_Year follows at 4.
  static const TableDescriptor table =
      unchecked("graduateclass_Info", withColumns(ClassInfo().columns, {"graduate_Year"}));
  return table;
}

}  // namespace velmora::data
