#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "forms/common/checks.h"

class QLineEdit;
class QPushButton;

namespace velmora {

// Adds a login user. 确认 checks the name and the password typed twice, refuses
// a name already stored (compared as trimmed text, letter case counting), stores
// the trimmed name with the hash of the trimmed password, hides the window and
// then reports the success; the entries stay for the next time it is shown.
// 取消 closes it. The window deletes itself when closed.
class frmAdduser : public QWidget {
  Q_OBJECT

 public:
  explicit frmAdduser(QWidget* parent = nullptr);

 private:
  void onCmdOKClicked();
  void onCmdCancelClicked();

  // The checks after the name is known to be filled, in their order.
  std::vector<Check> entryChecks(bool nameTaken) const;

  // 0 the user name, 1 the password, 2 the password again.
  std::array<QLineEdit*, 3> Text1;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};

}  // namespace velmora
