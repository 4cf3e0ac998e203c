/*
 * Builds the labelled inputs of a student once, for the forms that add and edit students. The
 * constructor creates the widgets as children of this one and lays them out; bindings() then pairs
 * each input with its database column. The forms work through those bindings or reach the public
 * members directly.
 */
#include "student_fields.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "forms/common/controls.h"

namespace velmora {

namespace {

constexpr int kFieldWidth = 150;
constexpr int kSexWidth = 70;

QLabel* newLabel(const char* objectName, const char* caption, QWidget* parent) {
  QLabel* label = NewLabel(QString::fromLatin1(objectName), QString::fromUtf8(caption), parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A multi-line box with a vertical scroll bar, `lines` lines high; Tab leaves it,
// as it leaves every other field.
QPlainTextEdit* newMultiLine(const char* objectName, int lines, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QString::fromLatin1(objectName));
  RefuseNul(box);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Otherwise Tab would be typed into the text as a character.
  box->setTabChangesFocus(true);
  const QFontMetrics metrics(box->font());
  // Text height plus the frame and the document margin, each at top and bottom: with a line
  // spacing of 16, a frame of 1 and a margin of 4, two lines give 32 + 2 + 8 = 42 pixels. The font
  // is measured once, so a later change of font does not resize the box.
  box->setFixedHeight(lines * metrics.lineSpacing() + 2 * box->frameWidth() +
                      2 * static_cast<int>(box->document()->documentMargin()));
  return box;
}

}  // namespace

StudentFields::StudentFields(QWidget* parent) : QWidget(parent) {
  Label1 = newLabel("Label1", "学号", this);
  Label2 = newLabel("Label2", "姓名", this);
  Label3 = newLabel("Label3", "性别", this);
  Label4 = newLabel("Label4", "出生日期", this);
  Label5 = newLabel("Label5", "班号", this);
  Label6 = newLabel("Label6", "联系电话", this);
  Label7 = newLabel("Label7", "入校日期", this);
  Label8 = newLabel("Label8", "家庭住址", this);
  Label9 = newLabel("Label9", "备注", this);

  // Qt's default Tab order follows the order of creation, so moving these lines also changes the
  // way Tab goes through the fields.
  txtSID = NewLineEdit(QStringLiteral("txtSID"), this);
  txtName = NewLineEdit(QStringLiteral("txtName"), this);
  comboSex = NewTypedComboBox(QStringLiteral("comboSex"), this);
  comboSex->setFixedWidth(kSexWidth);
  txtBorndate = NewLineEdit(QStringLiteral("txtBorndate"), this);
  comboClassNo = NewTypedComboBox(QStringLiteral("comboClassNo"), this);
  txtTel = NewLineEdit(QStringLiteral("txtTel"), this);
  txtRudate = NewLineEdit(QStringLiteral("txtRudate"), this);
  txtAddress = newMultiLine("txtAddress", 2, this);
  txtComment = newMultiLine("txtComment", 5, this);
  // comboSex has its own narrower width, and txtComment gets none because it spans several
  // columns. The casts give the list a single element type, which the braces need.
  for (QWidget* field : {static_cast<QWidget*>(txtSID), static_cast<QWidget*>(txtName),
                         static_cast<QWidget*>(txtBorndate), static_cast<QWidget*>(comboClassNo),
                         static_cast<QWidget*>(txtTel), static_cast<QWidget*>(txtRudate),
                         static_cast<QWidget*>(txtAddress)})
    field->setFixedWidth(kFieldWidth);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  PlaceField(grid, 0, 0, Label1, txtSID);
  PlaceField(grid, 0, 1, Label2, txtName);
  PlaceField(grid, 1, 0, Label3, comboSex);
  // The box is narrower than its column, and Qt would centre it there without an alignment.
  grid->setAlignment(comboSex, Qt::AlignLeft);
  PlaceField(grid, 1, 1, Label4, txtBorndate);
  PlaceField(grid, 2, 0, Label5, comboClassNo);
  PlaceField(grid, 2, 1, Label6, txtTel);
  PlaceField(grid, 3, 0, Label7, txtRudate);
  PlaceField(grid, 3, 1, Label8, txtAddress);
  // The remarks reach across both columns of fields.
  Label9->setBuddy(txtComment);
  grid->addWidget(Label9, 4, 0);
  // Starts in the first field column and spans three: that field, then the label and the field of
  // the second pair.
  grid->addWidget(txtComment, 4, 1, 1, 3);
}

// The bindings point to widgets this object owns, so they must not be used after it is gone. Both
// dates carry AsDate, the other columns no conversion.
Bindings StudentFields::bindings() const {
  return {{"student_ID", txtSID},
          {"student_Name", txtName},
          {"student_Sex", comboSex},
          {"born_Date", txtBorndate, true, AsDate},
          {"class_No", comboClassNo},
          {"tele_Number", txtTel},
          {"ru_Date", txtRudate, true, AsDate},
          {"address", txtAddress},
          {"comment", txtComment}};
}

}  // namespace velmora
