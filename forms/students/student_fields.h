#pragma once

#include <QWidget>

#include "forms/common/field_binding.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

// The labelled fields of a student, laid out alike on the add form and the
// student browser, in two columns of label-and-field pairs: number and name;
// sex and birth date; class number and telephone; enrolment date and address;
// then the remarks, wider than the rest, from the left column on. The two combo
// boxes start with empty lists.
class StudentFields : public QWidget {
  Q_OBJECT

 public:
  explicit StudentFields(QWidget* parent);

  // Columns 0 to 8 of student_Info, in their order, all trimmed; the two dates
  // shown as yyyy-mm-dd.
  Bindings bindings() const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLineEdit* txtSID;
  QLineEdit* txtName;
  QComboBox* comboSex;
  QLineEdit* txtBorndate;
  QComboBox* comboClassNo;
  QLineEdit* txtTel;
  QLineEdit* txtRudate;
  QPlainTextEdit* txtAddress;
  QPlainTextEdit* txtComment;
};

}  // namespace velmora
