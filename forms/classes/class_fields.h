#pragma once

#include <QWidget>

#include "forms/common/field_binding.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora {

// The labelled fields of a class, laid out alike on the add form and the class
// browser: class number and grade in the upper row, head teacher and classroom
// in the lower one. The grade list starts empty.
class ClassFields : public QWidget {
  Q_OBJECT

 public:
  explicit ClassFields(QWidget* parent);

  // Class number, grade, head teacher and classroom; all trimmed.
  Bindings bindings() const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* txtClassno;
  QComboBox* comboGrade;
  QLineEdit* txtDirector;
  QLineEdit* txtClassroom;
};

}  // namespace velmora
