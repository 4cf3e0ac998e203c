#pragma once

#include <QWidget>

class QPushButton;

namespace velmora {

class CourseFields;

// Enters one new course. "确认添加" checks the four fields in order, refuses a
// course number already stored (compared as trimmed text, exactly: 01 is not 1)
// by emptying the number, stores the trimmed values, confirms and closes the
// form; "取消添加" closes it. The window deletes itself when closed.
class frmAddcourseinfo : public QWidget {
  Q_OBJECT

 public:
  explicit frmAddcourseinfo(QWidget* parent = nullptr);

 private:
  void onCommand1Clicked();
  void onCommand2Clicked();

  CourseFields* fields;
  QPushButton* Command1;
  QPushButton* Command2;
};

}  // namespace velmora
