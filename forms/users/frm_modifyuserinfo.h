#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace velmora {

// Changes the password of the logged-in user (CurrentUserName); the old password
// is not asked for. 确认 compares the two entries trimmed of blanks and stores
// the hash of the trimmed entry in that user's row, reports the success and then
// hides the window; the entries stay for the next time it is shown. A row that is
// gone or a write that is refused is reported instead. 取消 closes it. The window
// deletes itself when closed.
class frmModifyuserinfo : public QWidget {
  Q_OBJECT

 public:
  explicit frmModifyuserinfo(QWidget* parent = nullptr);

 private:
  void onCmdOKClicked();
  void onCmdCancelClicked();

  QLineEdit* Text1_1;  // the new password
  QLineEdit* Text1_2;  // the new password again
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};

}  // namespace velmora
