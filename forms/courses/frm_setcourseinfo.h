#pragma once

#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

namespace data {
class RecordSet;
}

// Sets the course plan of one grade. Picking a grade from the list shows its
// stored plan under "已经选择课程："; "设置课程" lists every course under "所有课程："
// (again at every press); "-->" copies the selected course into the plan, "<--"
// removes the selected plan item; "确认设置" replaces the grade's stored plan by
// the list, in list order, all or nothing. A grade typed rather than picked
// shows nothing and is stored trimmed. The window deletes itself when closed.
class frmSetcourseinfo : public QWidget {
  Q_OBJECT

 public:
  explicit frmSetcourseinfo(QWidget* parent = nullptr);

 private:
  void onComboGradeActivated();
  void onCmdSetClicked();
  void onCmdAddClicked();
  void onCmdDeleteClicked();
  void onListAllcourseSelectionChanged();
  void onListSelectcourseSelectionChanged();
  void onCmdModifyClicked();
  void onCmdExitClicked();
  // A selection made in `chosen` clears the one in `other`.
  static void keepOneSelection(QListWidget* chosen, QListWidget* other);
  // Deletes the stored plan of `grade` and appends the list through `plan`, a
  // record set over that grade's rows, in one transaction. Throws DbError; the
  // stored plan is then as it was.
  void replacePlan(data::RecordSet& plan, const std::string& grade);

  QLabel* Label1;
  QComboBox* comboGrade;
  QLabel* Label2;
  QListWidget* listAllcourse;
  QLabel* Label3;
  QListWidget* listSelectcourse;
  QPushButton* cmdAdd;
  QPushButton* cmdDelete;
  QPushButton* cmdSet;
  QPushButton* cmdModify;
  QPushButton* cmdExit;
};

}  // namespace velmora
