#pragma once

#include <string>
#include <vector>

#include "table_store.h"

namespace velmora::data {

// The store of gradecourse_Info: the course plan of each grade.
const TableStore& PlanStore();

// The courses of the plan of the grade bound to the marker.
inline constexpr const char* kPlanCourses =
    "select course_Name from gradecourse_Info where grade = ?";

// The courses of the plan of the grade of the class bound to the marker.
inline constexpr const char* kPlanOfClass =
    "select course_Name from gradecourse_Info where grade = (select Grade from class_Info where "
    "class_No = ? limit 1)";

// Replaces the plan of `grade` by `courses`, in their order, in one transaction
// through `plan` (KeyRows with the grade bound). Another writer of the same grade
// waits until this one is stored, then deletes it whole, so two plans are never
// stored mixed; the rows of `plan` may be stale, so the delete runs whether or not
// they showed a plan. Throws DbError, having changed nothing.
void ReplacePlan(RecordSet& plan, const std::string& grade,
                 const std::vector<std::string>& courses);

}  // namespace velmora::data
