#pragma once

// The login dialog: a user name and password checked against user_Info, three presses of
// 确定 in all.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace data {
class RecordSet;
}

class frmLogin : public QDialog {
  Q_OBJECT

 public:
  explicit frmLogin(QWidget* parent = nullptr);

  // True only after a successful check; 取消 makes it false.
  bool loginOK() const { return loginOK_; }
  // The presses of 确定 so far, whatever their outcome.
  qint16 attemptCount() const { return attemptCount_; }

  // Esc and the window's close button come here: both act as 取消.
  void reject() override;

 private:
  void onOkClicked();
  void onCancelClicked();

  void checkLogin();

  bool loginOK_ = false;
  qint16 attemptCount_ = 0;

  QLineEdit* txtUserName_;
  QLineEdit* txtPassword_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
};

}  // namespace velmora
