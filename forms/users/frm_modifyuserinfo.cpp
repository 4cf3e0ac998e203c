/*
 * Shows two password fields and writes the new password to the current user's row. The confirm
 * handler compares the fields, opens the row by user name, writes through the open row set, closes
 * it and hides the window. A step that fails ends the handler with a message and leaves the window
 * open for another try.
 */
#include "frm_modifyuserinfo.h"

#include <QLineEdit>
#include <QPushButton>

#include "data/user_store.h"
#include "forms/common/busy_cursor.h"
#include "forms/common/checks.h"
#include "forms/common/controls.h"
#include "forms/common/db_error_box.h"
#include "forms/common/message_box.h"
#include "forms/common/session.h"
#include "forms/common/text.h"
#include "user_dialog.h"

namespace velmora {

namespace {

const QString kNotChanged = QStringLiteral("密码没有修改。");

}  // namespace

frmModifyuserinfo::frmModifyuserinfo(QWidget* parent)
    : QWidget(parent),
      Text1_1(NewPasswordEdit(QStringLiteral("Text1_1"), this)),
      Text1_2(NewPasswordEdit(QStringLiteral("Text1_2"), this)),
      cmdOK(NewPushButton(QStringLiteral("cmdOK"), QStringLiteral("确认"), this)),
      cmdCancel(NewPushButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this)) {
  BuildUserDialog(
      *this, QStringLiteral("frmModifyuserinfo"), QStringLiteral("修改密码"),
      {{NewLabel(QStringLiteral("Label2"), QStringLiteral("请输入新密码"), this), Text1_1},
       {NewLabel(QStringLiteral("Label3"), QStringLiteral("请确认新密码"), this), Text1_2}},
      {cmdOK, cmdCancel});

  connect(cmdOK, &QPushButton::clicked, this, &frmModifyuserinfo::onCmdOKClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &frmModifyuserinfo::onCmdCancelClicked);
}

void frmModifyuserinfo::onCmdOKClicked() {
  // The function returns true when the entries are at fault. Both sides are trimmed, so "abc " and
  // "abc" count as the same.
  if (!RunChecks(this,
                 {{[this] { return TrimBlanks(Text1_1->text()) != TrimBlanks(Text1_2->text()); },
                   QStringLiteral("密码输入不正确！"),
                   Text1_1,
                   {Text1_1}}}))
    return;

  auto users = OpenOrWarn(this, data::UserStore().KeyRows(), {CurrentUserName().toStdString()});
  if (!users) return;
  // The row may have gone since login; SetPassword needs one to write to, so an empty result ends
  // here.
  if (users->Eof()) {
    WarningBox(this, QStringLiteral("找不到用户“%1”的记录，它可能已在别处被删除。\n%2")
                         .arg(CurrentUserName(), kNotChanged));
    return;
  }
  try {
    const BusyCursor busy(this);
    data::SetPassword(*users, Text1_1->text().toStdString());
  } catch (const data::DbError& error) {
    ShowDbError(this, error, kNotChanged);
    return;
  }
  users->Close();
  WarningBox(this, QStringLiteral("密码修改成功！"), QStringLiteral("修改密码"));
  // Unlike close(), hide() does not set off the deletion, so the object and its entries remain.
  hide();
}

void frmModifyuserinfo::onCmdCancelClicked() { close(); }

}  // namespace velmora
