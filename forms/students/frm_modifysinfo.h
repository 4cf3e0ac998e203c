#pragma once

#include "forms/common/keyed_record_browser.h"

namespace velmora {

class StudentFields;

// Pages through the students, edits the student on show and deletes it. The two
// dates are shown as yyyy-mm-dd; sex and class number are typed, their combo
// boxes never get a list. "更新数据" checks the blanks and the number, then that
// no other student holds the number, then the two dates, rewriting each that
// passes as yyyy-mm-dd.
class frmModifysinfo : public KeyedRecordBrowser {
  Q_OBJECT

 public:
  explicit frmModifysinfo(QWidget* parent = nullptr);

 private:
  StudentFields* fields;
};

}  // namespace velmora
