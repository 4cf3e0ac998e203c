/*
 * Builds the six labelled fields of an exam result in a three-row grid and hands them out in the
 * forms its host needs. bindings ties each field to a column name, checks builds on those same
 * bindings, and cascadeControls passes on the fields that depend on the class. The fields are
 * created as children of this widget, so the pointers handed out are good only while it lives.
 */
#include "result_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "forms/common/add_form_checks.h"
#include "forms/common/controls.h"

namespace velmora {

namespace {

constexpr int kFieldWidth = 170;

}  // namespace

ResultFields::ResultFields(QWidget* parent) : QWidget(parent) {
  Label6 = NewLabel(QStringLiteral("Label6"), QStringLiteral("考试编号："), this);
  Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("选择班号："), this);
  Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("选择学号："), this);
  Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("姓名："), this);
  Label5 = NewLabel(QStringLiteral("Label5"), QStringLiteral("选择课程："), this);
  Label4 = NewLabel(QStringLiteral("Label4"), QStringLiteral("输入分数："), this);

  comboExamtype = NewTypedComboBox(QStringLiteral("comboExamtype"), this);
  comboClassno = NewTypedComboBox(QStringLiteral("comboClassno"), this);
  comboSID = NewTypedComboBox(QStringLiteral("comboSID"), this);
  comboCourse = NewTypedComboBox(QStringLiteral("comboCourse"), this);
  txtName = NewLineEdit(QStringLiteral("txtName"), this);
  txtResult = NewLineEdit(QStringLiteral("txtResult"), this);
  // The element type is spelled out because combo boxes and line edits have no common pointer type
  // the compiler would deduce.
  for (QWidget* field : std::initializer_list<QWidget*>{comboExamtype, comboClassno, comboSID,
                                                        comboCourse, txtName, txtResult})
    field->setFixedWidth(kFieldWidth);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  PlaceField(grid, 0, 0, Label6, comboExamtype);
  PlaceField(grid, 0, 1, Label1, comboClassno);
  PlaceField(grid, 1, 0, Label2, comboSID);
  PlaceField(grid, 1, 1, Label3, txtName);
  PlaceField(grid, 2, 0, Label5, comboCourse);
  PlaceField(grid, 2, 1, Label4, txtResult);
}

// checks uses this list too, so a column name or field changed here changes both.
Bindings ResultFields::bindings() const {
  return {
      {"exam_No", comboExamtype, false}, {"class_No", comboClassno, false},
      {"student_ID", comboSID, false},   {"course_Name", comboCourse, false},
      {"student_Name", txtName, false},  {"result", txtResult, false},
  };
}

// The parent is looked up at the time of the call, so the widget must already sit in its final
// host.
std::vector<Check> ResultFields::checks() const {
  // Blanks around the score pass its numeric test, and are stored with it.
  return AddFormChecks(parentWidget(), data::ResultInfo(), bindings(), {},
                       {.blanksMoveFocus = false});
}

// The exam and the score are left out: neither goes to the cascade.
ClassCascade::Controls ResultFields::cascadeControls() const {
  return {comboClassno, comboSID, comboCourse, txtName};
}

}  // namespace velmora
