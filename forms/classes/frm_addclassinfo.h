#pragma once

#include <QWidget>

class QPushButton;

namespace velmora {

class ClassFields;

// Enters one new class. "确认添加" checks the four fields in order, refuses a
// class number already stored (compared as trimmed text, exactly: 01 is not 1),
// stores the trimmed values and stays open with them; "取消添加" closes the form.
// The window deletes itself when closed.
class frmAddclassinfo : public QWidget {
  Q_OBJECT

 public:
  explicit frmAddclassinfo(QWidget* parent = nullptr);

 private:
  void onCommand1Clicked();
  void onCommand2Clicked();

  ClassFields* fields;
  QPushButton* Command1;
  QPushButton* Command2;
};

}  // namespace velmora
