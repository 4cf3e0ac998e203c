/*
 * Sets up and reads user_Info straight through the test database, and tries a login by driving the
 * real dialog's controls. Stored passwords pass through data::HashPassword, so a later LogsIn with
 * the same plain password exercises the dialog's own check against that hash.
 */
#include "tests/users/user_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/frm_login.h"
#include "data/password_hash.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"

namespace velmora::test {

void StoreUser(const TestDatabase& db, const QString& name, const QString& password) {
  // The insert names no columns, so the values must follow the table's column order: name first,
  // then the hash.
  db.execute("insert into user_Info values (?, ?)",
             {name.toStdString(), data::HashPassword(password.toStdString())});
}

QStringList UserRows(const TestDatabase& db) {
  return StoredRows(db, "select user_ID, user_PWD from user_Info");
}

QStringList PasswordsOf(const TestDatabase& db, const QString& name) {
  QStringList passwords;
  for (const Row& row :
       db.rows("select user_PWD from user_Info where user_ID = ?", {name.toStdString()}))
    passwords.append(row[0] ? QString::fromStdString(*row[0]) : QStringLiteral("<null>"));
  return passwords;
}

bool UsersHoldText(const TestDatabase& db, const QString& text) {
  // QString::contains finds an empty text in every string, so the first non-null value would count
  // as a match; qFatal aborts the run instead.
  if (text.isEmpty()) qFatal("UsersHoldText needs a text to look for");
  for (const Row& row : db.rows("select * from user_Info"))
    for (const auto& value : row)
      if (value && QString::fromStdString(*value).contains(text)) return true;
  return false;
}

bool LogsIn(const QString& name, const QString& password) {
  frmLogin dialog;
  if (!ShowActive(&dialog)) qFatal("the login dialog did not become active");
  ReplaceText(Control(&dialog, QStringLiteral("txtUserName")), name);
  ReplaceText(Control(&dialog, QStringLiteral("txtPassword")), password);
  Click(&dialog, QStringLiteral("cmdOK"));
  return dialog.loginOK();
}

}  // namespace velmora::test
