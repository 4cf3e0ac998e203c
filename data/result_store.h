#pragma once

#include <string>

#include "dialect.h"
#include "table_store.h"

namespace velmora::data {

// The store of result_Info.
const TableStore& ResultStore();

// Every result, read again by the result browser after it wrote.
inline constexpr const char* kResultsReread = "select * from result_Info";

// Every exam number stored, once each.
inline constexpr const char* kExamNumbers = "select distinct exam_No from result_Info";

// The results of an exam (first marker) of the students on a class's list (second),
// whatever class a result names, for the class's figures, in the engine's form: on
// PostgreSQL the list as an array, which the result key's index is probed with, where
// IN would hash the whole exam's results.
std::string ClassExamResults(const Dialect& dialect);

// 年级统计's results: the exam's results (student_ID, course_Name, result) of the
// students on the class lists of a grade, in the grade's plan courses (markers: exam,
// grade, grade), in the engine's form.
std::string GradeResults(const Dialect& dialect);

}  // namespace velmora::data
