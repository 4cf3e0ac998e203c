#pragma once

#include <QWidget>

class QPushButton;

namespace velmora {

class StudentFields;

// Enters one new student. Load lists the sexes and every class number of
// class_Info. "确定添加" checks the fields in order, refuses a student number
// already stored, rewrites each date that passes as yyyy-mm-dd, stores the
// trimmed values and hides the form, which keeps its texts and lists for the
// next showing; "取消添加" closes it. The window deletes itself when closed.
class frmAddsinfo : public QWidget {
  Q_OBJECT

 public:
  explicit frmAddsinfo(QWidget* parent = nullptr);

 private:
  void onCommand1Clicked();
  void onCommand2Clicked();

  StudentFields* fields;
  QPushButton* Command1;
  QPushButton* Command2;
};

}  // namespace velmora
