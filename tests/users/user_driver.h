#pragma once

// What the user-account tests share: the users stored beforehand, a look at what
// user_Info holds, and logging in through the real login dialog.

#include <QString>
#include <QStringList>

#include "tests/support/test_database.h"

namespace velmora::test {

// The login dialog's refusal of a wrong password.
inline const QString kWrongPassword = QStringLiteral("输入密码不正确，请重新输入！");

// Stores a user whose password is kept as its hash, as the dialogs store it.
void StoreUser(const TestDatabase& db, const QString& name, const QString& password);

// Every row of user_Info as "name|password column", sorted.
QStringList UserRows(const TestDatabase& db);

// The password column of every row named `name` (NULL as "<null>").
QStringList PasswordsOf(const TestDatabase& db, const QString& name);

// True when some value of user_Info contains `text`, which must not be empty. A
// text with a character outside the hash alphabet (such as a blank, "!" or a
// Chinese character) cannot turn up inside a hash by chance.
bool UsersHoldText(const TestDatabase& db, const QString& text);

// Types `name` and `password` into a fresh login dialog and presses 确定 once;
// true when the dialog let the user in. Its warning boxes go where every box of
// the test goes.
bool LogsIn(const QString& name, const QString& password);

}  // namespace velmora::test
