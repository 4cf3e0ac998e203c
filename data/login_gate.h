#pragma once

// What the login keeps across program starts: every failed password of a stored user
// is a "登录失败" row of the change log and every success a "登录" row, and a user
// whose last five logins failed within a quarter of an hour is refused for a quarter
// of an hour from the last failure, whatever the password.

#include <chrono>
#include <string>

namespace velmora::data {

namespace odbc {
class Connection;
}

inline constexpr int kLockoutFailures = 5;
inline constexpr std::chrono::minutes kLockoutSpan{15};

// Whether the stored user `user` is refused now. Throws DbError.
bool IsLockedOut(odbc::Connection& connection, const std::string& user);

// Writes the login's row for `user`: "登录" when `succeeded`, else "登录失败". Throws
// DbError.
void RecordLogin(odbc::Connection& connection, const std::string& user, bool succeeded);

}  // namespace velmora::data
