#include "grade_read.h"

#include "class_store.h"
#include "module1.h"
#include "plan_store.h"
#include "result_store.h"
#include "student_store.h"

namespace velmora::data {

namespace {

std::string_view field(RecordSet& records, std::size_t column) {
  return records.Fields(column).View().value_or(std::string_view());
}

std::vector<std::string> firstColumn(RecordSet& records) {
  std::vector<std::string> column;
  column.reserve(records.RecordCount());
  for (; !records.Eof(); records.MoveNext()) column.emplace_back(field(records, 0));
  return column;
}

}  // namespace

GradeFigures ReadGradeFigures(const std::string& exam, const std::string& grade, ScoreLines lines) {
  // The class lists, then the results of the students on them, as the class table counts.
  auto opened = QueryAllForEngine([&](const Dialect& dialect) {
    return std::vector<QueryStatement>{{kClassesOfGrade, {grade}},
                                       {kPlanCourses, {grade}},
                                       {GradeStudents(dialect), {grade}},
                                       {GradeResults(dialect), {exam, grade, grade}}};
  });
  GradeFigures figures(firstColumn(*opened[1]), firstColumn(*opened[0]), lines);
  for (RecordSet& students = *opened[2]; !students.Eof(); students.MoveNext())
    figures.addStudent(field(students, 0), field(students, 1));
  for (RecordSet& results = *opened[3]; !results.Eof(); results.MoveNext())
    figures.addResult(field(results, 0), field(results, 1), field(results, 2));
  return figures;
}

}  // namespace velmora::data
