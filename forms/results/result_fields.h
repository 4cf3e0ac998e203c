#pragma once

#include <QWidget>
#include <vector>

#include "forms/common/checks.h"
#include "forms/common/class_cascade.h"
#include "forms/common/field_binding.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora {

// The labelled fields of an exam result, laid out alike on the add form and the
// result browser: exam and class in the top row, student number and name in the
// middle one, course and score at the bottom. Every list starts empty.
class ResultFields : public QWidget {
  Q_OBJECT

 public:
  explicit ResultFields(QWidget* parent);

  // In the order exam, class, student number, course, name, score; every value
  // written as typed.
  Bindings bindings() const;

  // The browser's checks before a result is stored, in order: the add form's, less
  // the key. None moves the focus. The score may have blanks around its number; it
  // is stored with them.
  std::vector<Check> checks() const;

  ClassCascade::Controls cascadeControls() const;

  QLabel* Label6;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label5;
  QLabel* Label4;
  QComboBox* comboExamtype;
  QComboBox* comboClassno;
  QComboBox* comboSID;
  QComboBox* comboCourse;
  QLineEdit* txtName;
  QLineEdit* txtResult;
};

}  // namespace velmora
