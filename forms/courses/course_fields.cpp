/*
 * Builds the four labelled inputs of a course in a two-row grid and pairs each input with its
 * database column. The constructor makes the widgets as children, so Qt deletes them together with
 * this one. A form creates the widget, passes bindings() on to its own field handling and fills
 * the type list itself.
 */
#include "course_fields.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "forms/common/controls.h"

namespace velmora {

namespace {

constexpr int kFieldWidth = 140;
constexpr int kDescriptionLines = 5;

QPlainTextEdit* newDescriptionBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QStringLiteral("txtCoursedes"));
  RefuseNul(box);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the box, as in every other field; Return starts a new line.
  box->setTabChangesFocus(true);
  // The frame and the document margin each count twice, for top and bottom: a frame of 1 and a
  // margin of 4 add 10 pixels to the five text lines. The size is fixed, so a longer description
  // scrolls.
  const int margins = 2 * (box->frameWidth() + static_cast<int>(box->document()->documentMargin()));
  box->setFixedSize(2 * kFieldWidth,
                    kDescriptionLines * QFontMetrics(FieldFont()).lineSpacing() + margins);
  return box;
}

}  // namespace

CourseFields::CourseFields(QWidget* parent) : QWidget(parent) {
  Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("课程编号："), this);
  Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("课程名称："), this);
  Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("课程类型："), this);
  Label4 = NewLabel(QStringLiteral("Label4"), QStringLiteral("课程描述："), this);

  // Qt's default tab order follows creation, so the inputs are made in reading order.
  txtCourseno = NewLineEdit(QStringLiteral("txtCourseno"), this);
  txtCourseno->setFixedWidth(kFieldWidth);
  txtCoursename = NewLineEdit(QStringLiteral("txtCoursename"), this);
  txtCoursename->setFixedWidth(kFieldWidth);
  comboCoursetype = NewTypedComboBox(QStringLiteral("comboCoursetype"), this);
  comboCoursetype->setFixedWidth(kFieldWidth);
  txtCoursedes = newDescriptionBox(this);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  PlaceField(grid, 0, 0, Label1, txtCourseno);
  PlaceField(grid, 0, 1, Label2, txtCoursename);
  PlaceField(grid, 1, 0, Label3, comboCoursetype);
  PlaceField(grid, 1, 1, Label4, txtCoursedes);
  // The lower row is as tall as the description; the rest stand at its top.
  for (QWidget* widget : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(comboCoursetype),
                          static_cast<QWidget*>(Label4)})
    grid->setAlignment(widget, Qt::AlignTop);
}

// The pairs hold plain pointers to this widget's inputs and must not be used after it is deleted.
Bindings CourseFields::bindings() const {
  return {{"course_No", txtCourseno},
          {"course_Name", txtCoursename},
          {"course_Type", comboCoursetype},
          {"course_Des", txtCoursedes}};
}

}  // namespace velmora
