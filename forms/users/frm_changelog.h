#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "data/change_history.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ResultGrid;

// The change log: 查询 lists the changes that meet the ticked criteria (dates from
// and to, both included; the user; the table; a text the record's key contains),
// all of them when none is ticked, newest first, in the shared result grid
// gridLog with "共 N 条记录" below it. 撤销这次修改 puts the record of the selected
// 添加, 修改 or 删除 back as it was before, after a confirmation whose default is
// 取消. 退出查询 closes the window, which deletes itself.
class frmChangeLog : public QWidget {
  Q_OBJECT

 public:
  explicit frmChangeLog(QWidget* parent = nullptr);

 private:
  void onInquire();
  void onUndo();
  void onExit();
  bool readCriteria(data::ChangeCriteria& criteria);
  void showChanges();
  const data::LoggedChange* selectedChange() const;

  data::ChangeCriteria criteria_;
  std::vector<data::LoggedChange> changes_;  // in the result's order

  ResultGrid* gridLog;
  QLabel* lblRecordCount;
  QGroupBox* Frame1;
  std::array<QCheckBox*, 4> Check1;
  QDateEdit* dtpFrom;
  QDateEdit* dtpTo;
  QComboBox* comboUser;
  QComboBox* comboTable;
  QLineEdit* txtKeyword;
  QPushButton* cmdInquire;
  QPushButton* cmdUndo;
  QPushButton* cmdExit;
};

}  // namespace velmora
