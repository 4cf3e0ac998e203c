/*
 * Reads the exam results of a grade or a class and gathers them into figures, ranks or plain
 * lists. Each reader hands ForEachQueryRow a list of statements and a row callback, which tells by
 * the statement's index where a row belongs. The two grade readers build a GradeFigures from the
 * lists read first and feed it the rows that follow; the class reader only collects text.
 */
#include "grade_read.h"

#include <optional>

#include "class_store.h"
#include "module1.h"
#include "plan_store.h"
#include "result_store.h"
#include "student_store.h"

namespace velmora::data {

namespace {

// A NULL counts as the empty text.
std::string_view text(const std::optional<std::string_view>& value) {
  return value.value_or(std::string_view());
}

}  // namespace

GradeFigures ReadGradeFigures(const std::string& exam, const std::string& grade, ScoreLines lines) {
  // The grade's classes and plan, then its class lists, then the results of the
  // students on them, as the class table counts.
  enum { Classes, Plan, Students, Results };
  std::vector<std::string> classes, plan;
  std::optional<GradeFigures> figures;
  ForEachQueryRow(
      [&](const Dialect& dialect) {
        // The enumerators above are positions in this list, so both change together. Classes and
        // Plan come first because the figures are built from their finished lists.
        return std::vector<QueryStatement>{{kClassesOfGrade, {grade}},
                                           {kPlanCourses, {grade}},
                                           {GradeStudents(dialect), {grade}},
                                           {GradeResults(dialect), {exam, grade, grade}}};
      },
      [&](std::size_t statement, const RowView& row) {
        if (statement == Classes || statement == Plan) {
          (statement == Classes ? classes : plan).emplace_back(text(row[0]));
          return;
        }
        // The first student or result row moves both lists into the figures; a class or plan row
        // arriving later would be lost.
        if (!figures) figures.emplace(std::move(plan), std::move(classes), lines);
        if (statement == Students)
          figures->addStudent(text(row[0]), text(row[1]));
        else
          figures->addResult(text(row[0]), text(row[1]), text(row[2]));
      });
  // A grade with two classes but no students or results brings no row that builds the figures, so
  // they are built here, still with both classes.
  if (!figures) figures.emplace(std::move(plan), std::move(classes), lines);
  return std::move(*figures);
}

// Needs only the number of students, not their rows, so `listed` takes the place of the class
// lists.
GradeRanks ReadGradeRanks(const std::string& exam, const std::string& grade) {
  enum { Plan, Listed, Results };
  std::vector<std::string> plan;
  std::size_t listed = 0;
  std::optional<GradeFigures> figures;
  ForEachQueryRow(
      [&](const Dialect& dialect) {
        return std::vector<QueryStatement>{{kPlanCourses, {grade}},
                                           {GradeStudentCount(dialect), {grade}},
                                           {GradeResults(dialect), {exam, grade, grade}}};
      },
      [&](std::size_t statement, const RowView& row) {
        if (statement == Plan) {
          plan.emplace_back(text(row[0]));
          return;
        }
        if (statement == Listed) {
          // The count arrives as text, and std::stoul throws on an empty one, so a NULL ends the
          // read.
          listed = std::stoul(std::string(text(row[0])));
          return;
        }
        if (!figures) figures.emplace(std::move(plan), listed);
        figures->addResult(text(row[0]), text(row[1]), text(row[2]));
      });
  if (!figures) figures.emplace(std::move(plan), listed);
  return figures->ranks();
}

ClassRead ReadClassScores(const std::string& exam, const std::string& classNo) {
  enum { Results, About, Plan, Students };
  ClassRead read;
  ForEachQueryRow(
      [&](const Dialect& dialect) {
        return std::vector<QueryStatement>{{ClassExamResults(dialect), {exam, classNo}},
                                           {kClassHead, {classNo}},
                                           {kPlanOfClass, {classNo}},
                                           {kClassRoll, {classNo}}};
      },
      [&](std::size_t statement, const RowView& row) {
        switch (statement) {
          case Results:
            read.scores.results.push_back(
                {std::string(text(row[0])), std::string(text(row[1])), std::string(text(row[2]))});
            break;
          case About:
            // The first row decides and further ones are ignored; without a row `about` stays
            // unset.
            if (!read.about) read.about = {std::string(text(row[0])), std::string(text(row[1]))};
            break;
          case Plan:
            read.scores.plan.emplace_back(text(row[0]));
            break;
          // Students. A statement added to the list needs its own case, or its rows would land
          // here.
          default:
            read.scores.students.push_back({std::string(text(row[0])), std::string(text(row[1]))});
        }
      });
  return read;
}

}  // namespace velmora::data
