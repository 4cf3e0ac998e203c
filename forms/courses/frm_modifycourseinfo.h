#pragma once

#include "forms/common/keyed_record_browser.h"

namespace velmora {

class CourseFields;

// Pages through the courses, edits the course on show and deletes it. Its type
// list starts empty and gains the two types at every press of "修改记录".
// Renaming or deleting a course leaves the plans and results that name it alone.
class frmModifycourseinfo : public KeyedRecordBrowser {
  Q_OBJECT

 public:
  explicit frmModifycourseinfo(QWidget* parent = nullptr);

 protected:
  void editHook() override;

 private:
  CourseFields* fields;
};

}  // namespace velmora
