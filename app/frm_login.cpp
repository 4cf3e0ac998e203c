#include "app/frm_login.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "data/login_gate.h"
#include "data/module1.h"
#include "data/roles.h"
#include "data/schema.h"
#include "data/user_store.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"
#include "forms/common/session.h"
#include "forms/common/text.h"

namespace velmora {

namespace {

constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

QLabel* titleLabel(QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("Velmora"), parent);
  label->setObjectName(QStringLiteral("Label1"));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(22);
  font.setBold(true);
  label->setFont(font);
  // Qt has no role for the active title bar; the selection colour is its nearest kin.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::Highlight));
  label->setPalette(palette);
  return label;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  QPushButton* result = NewPushButton(name, caption, parent);
  result->setFont(FieldFont());
  return result;
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent) {
  QLabel* result = NewLabel(name, caption, parent);
  result->setFont(FieldFont());
  return result;
}

// Replaces a password that another tool stored in the clear by its hash, through the
// record set it was read from. The login stands either way; a failure is only reported.
void storeAsHash(QWidget* parent, data::RecordSet& users, const std::string& password) {
  try {
    data::RehashAfterLogin(users, password);
  } catch (const data::DbError& error) {
    ShowDbError(parent, error, QStringLiteral("密码未能改存为散列。"));
  }
}

}  // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, kFixedDialog),
      txtUserName_(NewLineEdit(QStringLiteral("txtUserName"), this)),
      txtPassword_(NewPasswordEdit(QStringLiteral("txtPassword"), this)),
      cmdOK_(button(QStringLiteral("cmdOK"), QStringLiteral("确定"), this)),
      cmdCancel_(button(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this)) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("登录"));
  cmdOK_->setDefault(true);

  auto* fields = new QGridLayout;
  PlaceField(fields, 0, 0, label(QStringLiteral("lblLabels_0"), QStringLiteral("用户名"), this),
             txtUserName_);
  PlaceField(fields, 1, 0, label(QStringLiteral("lblLabels_1"), QStringLiteral("用户密码"), this),
             txtPassword_);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(titleLabel(this));
  layout->addLayout(fields);
  layout->addLayout(CentredButtonRow({cmdOK_, cmdCancel_}));

  connect(cmdOK_, &QPushButton::clicked, this, &frmLogin::onOkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmLogin::onCancelClicked);
}

void frmLogin::reject() { cmdCancel_->click(); }

void frmLogin::onOkClicked() {
  CurrentUserName().clear();
  checkLogin();
  ++attemptCount_;
  if (attemptCount_ == 3) hide();
}

void frmLogin::onCancelClicked() {
  loginOK_ = false;
  hide();
}

// One check of the entered name and password; each outcome but success ends in its
// warning box. A lookup that cannot be made shows why (no message holds a password),
// and the press counts like any other.
void frmLogin::checkLogin() {
  if (!IsFilled(txtUserName_->text())) {
    WarningBox(this, QStringLiteral("没有这个用户，请重新输入用户名！"));
    txtUserName_->setFocus();
    return;
  }
  auto users = OpenOrWarn(this, data::UserStore().KeyRows(), {txtUserName_->text().toStdString()});
  if (!users) return;
  if (users->Eof()) {
    WarningBox(this, QStringLiteral("没有这个用户，请重新输入用户名!"));
    txtUserName_->setFocus();
    return;
  }

  const std::string entry = txtPassword_->text().toStdString();
  std::string user;
  bool matches = false;
  std::shared_ptr<data::odbc::Connection> log;
  try {
    user = users->Fields("user_ID").Value().value_or(std::string());
    log = data::Connect();
    data::CreateMissingLogTables(*log);
    if (data::IsLockedOut(*log, user)) {
      WarningBox(this, QStringLiteral("用户 %1 登录失败次数过多，请 %2 分钟后再试。")
                           .arg(QString::fromStdString(user))
                           .arg(data::kLockoutSpan.count()));
      txtPassword_->clear();
      return;
    }
    // Throws when user_Info lacks its password.
    matches = data::PasswordMatches(users->Fields("user_PWD").Value(), entry);
    data::RecordLogin(*log, user, matches);
  } catch (const data::DbError& error) {
    ShowDbError(this, error);  // including a hash that could not be verified
    return;
  }
  if (!matches) {
    WarningBox(this, QStringLiteral("输入密码不正确，请重新输入！"));
    txtPassword_->setFocus();
    txtPassword_->clear();
    return;
  }
  try {
    data::SetActingUser({user, data::StoredRole(*log, user)});
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  // As the user: the change of their own row is theirs.
  storeAsHash(this, *users, entry);
  loginOK_ = true;
  users->Close();
  hide();
  CurrentUserName() = TrimBlanks(txtUserName_->text());
}

}  // namespace velmora
