#pragma once

#include "table_store.h"

namespace velmora::data {

// The store of result_Info.
const TableStore& ResultStore();

// Every result, read again by the result browser after it wrote.
inline constexpr const char* kResultsReread = "select * from result_Info";

// Every exam number stored, once each.
inline constexpr const char* kExamNumbers = "select distinct exam_No from result_Info";

// The results of an exam (first marker) of the students on a class's list (second),
// whatever class a result names, for the class's figures.
inline constexpr const char* kClassExamResults =
    "select student_ID, course_Name, result from result_Info where exam_No = ? and student_ID in "
    "(select student_ID from student_Info where class_No = ?)";

// 年级统计's results: the exam's results (student_ID, course_Name, result) of the
// students on the class lists of a grade, in the grade's plan courses (markers: exam,
// grade, grade).
inline constexpr const char* kGradeResults =
    "select student_ID, course_Name, result from result_Info where exam_No = ? and course_Name "
    "in (select course_Name from gradecourse_Info where grade = ?) and student_ID in (select "
    "student_ID from student_Info where class_No in (select class_No from class_Info where "
    "Grade = ?))";

}  // namespace velmora::data
