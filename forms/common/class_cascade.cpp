/*
 * Fills the student list, the course list and the name box of a form from the database as the user
 * picks. A class pick looks up its students first, then its courses in two steps, from class to
 * grade and from grade to plan; a student pick looks up only the name.
 */
#include "class_cascade.h"

#include <QComboBox>
#include <QLineEdit>

#include "combo_lists.h"
#include "data/class_store.h"
#include "data/plan_store.h"
#include "data/student_store.h"
#include "lookups.h"

namespace velmora {

std::optional<QStringList> PlanCourses(QWidget* form, const std::string& classNo) {
  const auto grades =
      ColumnTexts(form, data::ClassStore().KeyRows(), {classNo}, std::string_view("Grade"));
  // Passes either outcome on unchanged: nullopt for a failed lookup, an empty list for a class
  // without a row. front() below needs at least one entry.
  if (!grades || grades->isEmpty()) return grades;
  return ColumnTexts(form, data::PlanStore().KeyRows(), {grades->front().toStdString()},
                     std::string_view("course_Name"));
}

ClassCascade::ClassCascade(QWidget* form_, Controls controls_, Lists rule_)
    : QObject(form_), form(form_), controls(controls_), rule(rule_) {
  connect(controls.classNo, &QComboBox::activated, this, &ClassCascade::classChosen);
  connect(controls.studentId, &QComboBox::activated, this, &ClassCascade::studentChosen);
}

void ClassCascade::classChosen(int index) {
  const std::string classNo = controls.classNo->itemText(index).toStdString();
  if (rule == Lists::Replaced) {
    // Cleared before the lookups, so that a failed one leaves the lists empty rather than holding
    // the previous class's entries.
    ClearList(controls.studentId);
    ClearList(controls.course);
  }
  const auto students =
      ColumnTexts(form, data::kStudentsOfClass, {classNo}, std::string_view("student_ID"));
  if (!students) return;
  AppendItems(controls.studentId, *students);

  if (const auto courses = PlanCourses(form, classNo)) AppendItems(controls.course, *courses);
}

void ClassCascade::studentChosen(int index) {
  const auto names = ColumnTexts(form, data::StudentStore().KeyRows(),
                                 {controls.studentId->itemText(index).toStdString()},
                                 std::string_view("student_Name"));
  if (names && !names->isEmpty()) controls.name->setText(names->front());
}

}  // namespace velmora
