/*
 * Takes a user name and a password typed twice, and stores them as a new user. The OK handler
 * checks that a name was given, opens the users, checks the name and passwords against them, then
 * writes; a failure at any step returns with the window still open. entryChecks supplies the
 * messages for both the first look at the name and the later refusal by the store.
 */
#include "frm_adduser.h"

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "data/user_store.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"
#include "forms/common/text.h"
#include "user_dialog.h"

namespace velmora {

frmAdduser::frmAdduser(QWidget* parent)
    : QWidget(parent),
      Text1{NewLineEdit(QStringLiteral("Text1_0"), this),
            NewPasswordEdit(QStringLiteral("Text1_1"), this),
            NewPasswordEdit(QStringLiteral("Text1_2"), this)},
      cmdOK(NewPushButton(QStringLiteral("cmdOK"), QStringLiteral("确认"), this)),
      cmdCancel(NewPushButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this)) {
  BuildUserDialog(
      *this, QStringLiteral("frmAdduser"), QStringLiteral("添加用户"),
      {{NewLabel(QStringLiteral("Label1"), QStringLiteral("请输入用户名"), this), Text1[0]},
       {NewLabel(QStringLiteral("Label2"), QStringLiteral("请输入密码"), this), Text1[1]},
       {NewLabel(QStringLiteral("Label3"), QStringLiteral("请确认密码"), this), Text1[2]}},
      {cmdOK, cmdCancel});

  connect(cmdOK, &QPushButton::clicked, this, &frmAdduser::onCmdOKClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &frmAdduser::onCmdCancelClicked);
}

void frmAdduser::onCmdOKClicked() {
  // Runs before the users are opened, so an empty name needs no database access.
  if (!RunChecks(this, {{[this] { return !IsFilled(Text1[0]->text()); },
                         QStringLiteral("请输入用户名称！")}}))
    return;

  const QString name = TrimBlanks(Text1[0]->text());
  const data::TableStore& store = data::UserStore();
  auto users = OpenOrWarn(this, store.AllRows());
  if (!users) return;
  try {
    // Hashing the password and the write, which may wait for another user's lock.
    const BusyCursor busy(this);
    // The trimmed name serves for both the lookup and the write, so the two cannot differ by outer
    // blanks.
    const data::Key key = {name.toStdString()};
    if (!RunChecks(this, entryChecks(store.HoldsKey(*users, key)))) return;
    // Looked up again under its lock: another user may have stored the name meanwhile.
    if (data::AddUser(*users, key[0], Text1[1]->text().toStdString()) ==
        data::WriteOutcome::KeyTaken) {
      // The store's refusal is reported through the same check as the earlier lookup, with its
      // condition set to true. This relies on the name check staying first in entryChecks.
      RunChecks(this, {entryChecks(true).front()});
      return;
    }
  } catch (const data::DbError& error) {
    ShowDbError(this, error);
    return;
  }
  users->Close();
  // Hidden before the message appears, and not closed, unlike 取消.
  hide();
  WarningBox(this, QStringLiteral("添加用户成功！"), QStringLiteral("添加用户"));
}

// The order decides which message comes up. Two empty passwords agree and so reach the last check,
// while an empty password with a filled confirmation is reported as a mismatch. The lambdas hold
// the inputs, not their texts, so they read what is there when the checks run.
std::vector<Check> frmAdduser::entryChecks(bool nameTaken) const {
  QLineEdit* const password = Text1[1];
  QLineEdit* const confirmation = Text1[2];
  return {
      {[nameTaken] { return nameTaken; },
       QStringLiteral("用户已经存在，请重新输入用户名！"),
       Text1[0],
       {Text1[0], password, confirmation}},
      {[password, confirmation] {
         return TrimBlanks(password->text()) != TrimBlanks(confirmation->text());
       },
       QStringLiteral("两次输入密码不一样，请确认！"),
       password,
       {password, confirmation}},
      // Exactly empty: a password of blanks only is accepted.
      {[password] { return password->text().isEmpty(); },
       QStringLiteral("密码不能为空！"),
       password,
       {password, confirmation}},
  };
}

void frmAdduser::onCmdCancelClicked() { close(); }

}  // namespace velmora
