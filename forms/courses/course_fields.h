#pragma once

#include <QWidget>

#include "forms/common/field_binding.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

// The labelled fields of a course, laid out alike on the add form and the course
// browser: number and name in the upper row, type and the tall description box
// in the lower one. The type list starts empty.
class CourseFields : public QWidget {
  Q_OBJECT

 public:
  explicit CourseFields(QWidget* parent);

  // Number, name, type and description; all trimmed of blanks only,
  // so line breaks in and around the description are written as typed.
  Bindings bindings() const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* txtCourseno;
  QLineEdit* txtCoursename;
  QComboBox* comboCoursetype;
  QPlainTextEdit* txtCoursedes;
};

}  // namespace velmora
