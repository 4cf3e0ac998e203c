/*
 * Fills the student, course and name controls of a form from the database as the user picks. A
 * picked class leads to its students, then through its grade to the courses of the plan; a picked
 * student leads to a name. Each step needs the one before it to have succeeded.
 */
#include "class_cascade.h"

#include <QComboBox>
#include <QLineEdit>

#include "combo_lists.h"
#include "lookups.h"

namespace velmora {

std::optional<QStringList> PlanCourses(QWidget* form, const std::string& classNo) {
  const auto grades = ColumnTexts(form, "select * from class_Info where class_No = ?", {classNo},
                                  std::string_view("Grade"));
  // Passes both outcomes on unchanged: std::nullopt for a failed lookup, an empty list for a class
  // without a row. Past this line front() is valid.
  if (!grades || grades->isEmpty()) return grades;
  return ColumnTexts(form, "select * from gradecourse_Info where grade = ?",
                     {grades->front().toStdString()}, std::string_view("course_Name"));
}

ClassCascade::ClassCascade(QWidget* form_, Controls controls_, Lists rule_)
    : QObject(form_), form(form_), controls(controls_), rule(rule_) {
  connect(controls.classNo, &QComboBox::activated, this, &ClassCascade::classChosen);
  connect(controls.studentId, &QComboBox::activated, this, &ClassCascade::studentChosen);
}

void ClassCascade::classChosen(int index) {
  const std::string classNo = controls.classNo->itemText(index).toStdString();
  // Emptied before the lookups, so a failed one leaves empty lists, not the previous class's
  // entries.
  if (rule == Lists::Replaced) {
    ClearList(controls.studentId);
    ClearList(controls.course);
  }
  const auto students = ColumnTexts(form, "select * from student_Info where class_NO = ?",
                                    {classNo}, std::string_view("student_ID"));
  // Already reported; going on could show a second box for the same pick.
  if (!students) return;
  AppendItems(controls.studentId, *students);

  if (const auto courses = PlanCourses(form, classNo)) AppendItems(controls.course, *courses);
}

void ClassCascade::studentChosen(int index) {
  const auto names = ColumnTexts(form, "select * from student_Info where student_ID = ?",
                                 {controls.studentId->itemText(index).toStdString()},
                                 std::string_view("student_Name"));
  if (names && !names->isEmpty()) controls.name->setText(names->front());
}

}  // namespace velmora
