#pragma once

#include "forms/common/add_form.h"

namespace velmora {

// Enters one new student. Load lists the sexes and every class number of
// class_Info. "确定添加" checks the fields in order, refuses a student number
// already stored, rewrites each date that passes as yyyy-mm-dd, stores the
// trimmed values and hides the form, which keeps its texts and lists for the
// next showing; "取消添加" closes it. The window deletes itself when closed.
class frmAddsinfo : public AddForm {
  Q_OBJECT

 public:
  explicit frmAddsinfo(QWidget* parent = nullptr);
};

}  // namespace velmora
