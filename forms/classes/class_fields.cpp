/*
 * Builds the labelled controls for a class and pairs them with column names. The constructor
 * creates the controls and lays them out in a grid two fields wide, and bindings() then hands them
 * to the form that holds this widget. The form reaches the texts through those pairs and fills the
 * grade list itself.
 */
#include "class_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "forms/common/controls.h"

namespace velmora {

namespace {

constexpr int kFieldWidth = 130;
// The classroom box, and the grade list as wide as it.
constexpr int kWideFieldWidth = 150;

}  // namespace

ClassFields::ClassFields(QWidget* parent) : QWidget(parent) {
  Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("班号："), this);
  Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("年级："), this);
  Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("班主任："), this);
  Label3->setAlignment(Qt::AlignCenter);
  Label4 = NewLabel(QStringLiteral("Label4"), QStringLiteral("教室："), this);

  txtClassno = NewLineEdit(QStringLiteral("txtClassno"), this);
  txtClassno->setFixedWidth(kFieldWidth);
  comboGrade = NewTypedComboBox(QStringLiteral("comboGrade"), this);
  comboGrade->setFixedWidth(kWideFieldWidth);
  txtDirector = NewLineEdit(QStringLiteral("txtDirector"), this);
  txtDirector->setFixedWidth(kFieldWidth);
  txtClassroom = NewLineEdit(QStringLiteral("txtClassroom"), this);
  txtClassroom->setFixedWidth(kWideFieldWidth);

  // Constructed with this widget as parent, the grid becomes its layout. The zero margins leave
  // the spacing around the fields to the surrounding form.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  PlaceField(grid, 0, 0, Label1, txtClassno);
  PlaceField(grid, 0, 1, Label2, comboGrade);
  PlaceField(grid, 1, 0, Label3, txtDirector);
  PlaceField(grid, 1, 1, Label4, txtClassroom);
}

// The pairs point at this widget's own controls, so they must not be used after it is gone. The
// names must match the table's columns.
Bindings ClassFields::bindings() const {
  return {{"class_No", txtClassno},
          {"Grade", comboGrade},
          {"director", txtDirector},
          {"classroom", txtClassroom}};
}

}  // namespace velmora
