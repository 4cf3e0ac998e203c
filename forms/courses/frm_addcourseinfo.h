#pragma once

#include "forms/common/add_form.h"

namespace velmora {

// Enters one new course. "确认添加" checks the four fields in order, refuses a
// course number already stored (compared as trimmed text, exactly: 01 is not 1)
// by emptying the number, stores the trimmed values, confirms and closes the
// form; "取消添加" closes it. The window deletes itself when closed.
class frmAddcourseinfo : public AddForm {
  Q_OBJECT

 public:
  explicit frmAddcourseinfo(QWidget* parent = nullptr);
};

}  // namespace velmora
