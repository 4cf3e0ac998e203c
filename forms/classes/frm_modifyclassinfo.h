#pragma once

#include "forms/common/keyed_record_browser.h"

namespace velmora {

class ClassFields;

// Pages through the classes, edits the class on show and deletes it. Its grade
// list starts empty and gains the six grades at every press of "修改记录".
class frmModifyclassinfo : public KeyedRecordBrowser {
  Q_OBJECT

 public:
  explicit frmModifyclassinfo(QWidget* parent = nullptr);

 protected:
  void editHook() override;

 private:
  ClassFields* fields;
};

}  // namespace velmora
