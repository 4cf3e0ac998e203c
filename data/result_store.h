#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of result_Info.
const TableStore& ResultStore();

// Every result, read again by the result browser after it wrote.
inline constexpr const char* kResultsReread = "select * from result_Info";

// Every exam number stored, once each.
inline constexpr const char* kExamNumbers = "select distinct exam_No from result_Info";

// The results of an exam (first marker) in a class (second), for its figures.
inline constexpr const char* kClassExamResults =
    "select student_ID, course_Name, result from result_Info where exam_No = ? and class_No = ?";

// The results of an exam in the classes of a grade, in the courses of its plan
// (markers: exam, grade, grade), for the grade's figures.
inline constexpr const char* kGradeExamResults =
    "select class_No, course_Name, result from result_Info where exam_No = ? and class_No in "
    "(select class_No from class_Info where Grade = ?) and course_Name in (select course_Name "
    "from gradecourse_Info where grade = ?)";

}  // namespace velmora::data
