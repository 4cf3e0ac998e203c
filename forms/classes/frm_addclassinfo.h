#pragma once

#include "forms/common/add_form.h"

namespace velmora {

// Enters one new class. "确认添加" checks the four fields in order, refuses a
// class number already stored (compared as trimmed text, exactly: 01 is not 1),
// stores the trimmed values and stays open with them; "取消添加" closes the form.
// The window deletes itself when closed.
class frmAddclassinfo : public AddForm {
  Q_OBJECT

 public:
  explicit frmAddclassinfo(QWidget* parent = nullptr);
};

}  // namespace velmora
