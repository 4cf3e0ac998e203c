#pragma once

#include "forms/common/add_form.h"

namespace velmora {

// Enters one exam result. Picking a class lists its students and the courses of
// its grade, emptying both lists first; picking a student fills in the name.
// "确认添加" checks the entries in order, refuses a second result for the same
// exam, student and course (compared as typed), stores every value as typed,
// confirms and unloads the form; "取消添加" unloads it. The window deletes itself
// when closed, so the next one reads the classes afresh.
class frmAddresult : public AddForm {
  Q_OBJECT

 public:
  explicit frmAddresult(QWidget* parent = nullptr);
};

}  // namespace velmora
