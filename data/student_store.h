#pragma once

#include <string>

#include "dialect.h"
#include "table_store.h"

namespace velmora::data {

// The store of student_Info.
const TableStore& StudentStore();

// Every student: the record set that the add form appends a new one through.
inline constexpr const char* kStudentsToAppendTo = "select * from student_Info";

// The number and name of each student of the class bound to the marker, by number.
inline constexpr const char* kClassRoll =
    "select student_ID, student_Name from student_Info where class_No = ? order by student_ID";

// The class lists of the grade bound to the marker (class_No, student_ID), in the
// engine's form.
std::string GradeStudents(const Dialect& dialect);
// How many students those lists hold: each number once, a missing one as the empty.
std::string GradeStudentCount(const Dialect& dialect);

// The students of the class bound to the marker, as the result forms list them.
inline constexpr const char* kStudentsOfClass = "select * from student_Info where class_NO = ?";

}  // namespace velmora::data
