#pragma once

// Who may do what. Every user has one role, stored in user_Role; a user without a
// row there is an administrator, so that a database made before roles, and the
// first user of init, keep every right. The acting user is set once per process
// (by the login, or by the admin tool), and every write asks it first.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::data {

namespace odbc {
class Connection;
}

enum class Role {
  Administrator,  // 管理员: everything
  Registrar,      // 教务员: everything but users, their roles, the log and promotion
  Teacher,        // 教师: results and their own password
};

// "管理员", "教务员", "教师".
const char* RoleName(Role role);
std::optional<Role> RoleNamed(std::string_view name);
const std::vector<Role>& AllRoles();

struct Actor {
  std::string user;
  Role role = Role::Administrator;
};

// The acting user of this process; an administrator without a name until one is
// set, as the admin tool's commands and the tests that write without a login act.
const Actor& ActingUser();
void SetActingUser(Actor actor);

// The role user_Role holds for `user` (compared exactly); Administrator without a
// row. Throws DbError.
Role StoredRole(odbc::Connection& connection, const std::string& user);

// Whether `actor` may make a write of `action` (change_log.h) to `table`, whose row
// has the key `rowKey`: for user_Info, a user may change their own row. A teacher
// adds results, and changes them only through a class's score sheet (`sheet`).
bool MayWrite(const Actor& actor, std::string_view table, std::string_view action,
              std::string_view rowKey, bool sheet = false);

// Throws DbError with Fact::NoRight (category Refused) unless the acting user may
// make the write; nothing has been written then.
void RequireWrite(std::string_view table, std::string_view action, std::string_view rowKey,
                  bool sheet = false);

struct UserRole {
  std::string user;
  Role role;
};

// Every user of user_Info, in order of name, with their role. Throws DbError.
std::vector<UserRole> UsersWithRoles(odbc::Connection& connection);

struct RoleChange {
  std::string user;
  Role role;
};

// Stores the changed roles in one transaction, each with its log row ("修改" of
// user_Role). Refused with Fact::LastAdministrator when no user of user_Info would be
// an administrator afterwards, and with Fact::NoRight unless the acting user is one;
// nothing is stored then. Throws DbError.
void SaveRoles(odbc::Connection& connection, const std::vector<RoleChange>& changes);

}  // namespace velmora::data
