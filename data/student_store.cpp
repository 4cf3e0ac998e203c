/*
 * Supplies the SQL texts that read student records, whole, by key or by grade; nothing here runs
 * them.
 */
#include "student_store.h"

#include "class_store.h"

namespace velmora::data {

const TableStore& StudentStore() {
  static const TableStore store(StudentInfo(), "select * from student_Info ",
                                "select * from student_Info where student_ID = ?");
  return store;
}

std::string GradeStudents(const Dialect& dialect) {
  return "select class_No, student_ID from student_Info where " +
         InSelect(dialect, "class_No", kClassesOfGrade);
}

std::string GradeStudentCount(const Dialect& dialect) {
  // count(distinct) skips NULL, so without coalesce students whose number is missing would not
  // count.
  return "select count(distinct coalesce(student_ID, '')) from student_Info where " +
         InSelect(dialect, "class_No", kClassesOfGrade);
}

}  // namespace velmora::data
