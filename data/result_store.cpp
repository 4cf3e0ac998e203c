/*
 * Supplies the SQL that reads result_Info: one store for the process, with its statements for the
 * whole table and for a single result, and two builders that return text for a dialect without
 * running it.
 */
#include "result_store.h"

#include "class_store.h"
#include "plan_store.h"

namespace velmora::data {

const TableStore& ResultStore() {
  static const TableStore store(
      ResultInfo(), "select * from result_Info ",
      "select * from result_Info where exam_No = ? and student_ID = ? and course_Name = ?");
  return store;
}

std::string ClassExamResults(const Dialect& dialect) {
  return "select student_ID, course_Name, result from result_Info where exam_No = ? and " +
         InSelect(dialect, "student_ID", "select student_ID from student_Info where class_No = ?");
}

std::string GradeResults(const Dialect& dialect) {
  // Nested selection: the grade gives the classes, and the classes give the students.
  const std::string students =
      "select student_ID from student_Info where " + InSelect(dialect, "class_No", kClassesOfGrade);
  // The plan courses stand before the student list, so their grade is the second marker and the
  // list's is the third.
  return std::string(
             "select student_ID, course_Name, result from result_Info where exam_No = ? "
             "and course_Name in (") +
         kPlanCourses + ") and " + InSelect(dialect, "student_ID", students);
}

}  // namespace velmora::data
