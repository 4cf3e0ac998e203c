#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace velmora {

// Every user with a combo of the three roles. 保存 stores the roles changed since
// the form read them, in one transaction with their log rows; the last 管理员 cannot
// lose the role. 退出 closes the window, which deletes itself.
class frmUserRoles : public QWidget {
  Q_OBJECT

 public:
  explicit frmUserRoles(QWidget* parent = nullptr);

 private:
  void onSave();
  void onExit();

  struct Entry {
    std::string user;
    QComboBox* combo;
  };
  std::vector<Entry> entries_;
  QPushButton* cmdSave;
  QPushButton* cmdExit;
};

}  // namespace velmora
