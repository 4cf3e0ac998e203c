/*
 * Decides who may write what and keeps the users' roles in user_Role. Write checks go through
 * RequireWrite, which hands the process-wide acting user to MayWrite and throws on a refusal.
 * SaveRoles passes that check, locks the table, applies the changes to a map in memory, and
 * touches the database only once the outcome is known to leave an administrator.
 */
#include "roles.h"

#include <algorithm>
#include <map>

#include "change_log.h"
#include "connection_transaction.h"
#include "key_lock.h"
#include "odbc.h"
#include "table_rows.h"
#include "text.h"

namespace velmora::data {

namespace {

struct RoleText {
  Role role;
  const char* name;
};

// SaveRoles stores these texts and RoleNamed matches them exactly, so altering one makes the roles
// already stored under it unknown. The first entry is also what RoleName falls back to.
constexpr RoleText kRoleNames[] = {
    {Role::Administrator, "管理员"},
    {Role::Registrar, "教务员"},
    {Role::Teacher, "教师"},
};

Actor& actingUser() {
  static Actor actor;
  return actor;
}

bool isTable(std::string_view table, const char* name) {
  return EqualsIgnoringAsciiCase(table, name);
}

// Every user of user_Info with the role user_Role holds for them, later rows of one
// user winning, which SaveRoles never leaves.
std::map<std::string, Role> rolesOfUsers(odbc::Connection& connection) {
  std::map<std::string, Role> roles;
  ForEachRow(connection, "select user_ID from user_Info", [&](const Row& row) {
    // A user listed twice in user_Info yields one entry, as emplace keeps the first.
    if (row[0]) roles.emplace(*row[0], Role::Administrator);
  });
  ForEachRow(connection, "select user_ID, role from user_Role", [&](const Row& row) {
    if (!row[0]) return;
    const auto user = roles.find(*row[0]);
    // A role row whose user is not in user_Info is skipped, so it cannot count as the remaining
    // administrator in SaveRoles.
    if (user == roles.end()) return;
    user->second = RoleNamed(row[1].value_or("")).value_or(Role::Administrator);
  });
  return roles;
}

}  // namespace

const char* RoleName(Role role) {
  for (const RoleText& entry : kRoleNames)
    if (entry.role == role) return entry.name;
  return kRoleNames[0].name;
}

std::optional<Role> RoleNamed(std::string_view name) {
  for (const RoleText& entry : kRoleNames)
    if (name == entry.name) return entry.role;
  return std::nullopt;
}

const std::vector<Role>& AllRoles() {
  static const std::vector<Role> roles = {Role::Administrator, Role::Registrar, Role::Teacher};
  return roles;
}

const Actor& ActingUser() { return actingUser(); }

void SetActingUser(Actor actor) { actingUser() = std::move(actor); }

Role StoredRole(odbc::Connection& connection, const std::string& user) {
  odbc::Statement statement(connection);
  statement.execute("select role from user_Role where user_ID = ?", {user});
  // Stays empty only when there is no row, which keeps that case apart from a row with an unknown
  // text. With several rows the last one read wins.
  std::optional<Role> role;
  ForEachRow(statement, [&](const Row& row) {
    // An unknown text counts as the role without rights, not as an administrator.
    role = RoleNamed(row[0].value_or("")).value_or(Role::Teacher);
  });
  return role.value_or(Role::Administrator);
}

bool MayWrite(const Actor& actor, std::string_view table, std::string_view action,
              std::string_view rowKey, bool sheet) {
  if (actor.role == Role::Administrator) return true;
  const bool ownPassword =
      isTable(table, "user_Info") && action == action::kEdit && rowKey == actor.user;
  // Must come before the refusal of user_Info below: a teacher "t1" may edit the row "t1" but not
  // the row "t2".
  if (ownPassword) return true;
  // Refused to registrars and teachers alike; promotion and undo are refused whatever table they
  // name.
  if (isTable(table, "user_Info") || isTable(table, "user_Role") || isTable(table, "change_Log") ||
      action == action::kPromote || action == action::kUndo)
    return false;
  if (actor.role == Role::Registrar) return true;
  // A teacher enters scores: the add form adds results, the class sheet adds and changes them.
  return isTable(table, "result_Info") && (action == action::kAdd || sheet);
}

void RequireWrite(std::string_view table, std::string_view action, std::string_view rowKey,
                  bool sheet) {
  if (!MayWrite(ActingUser(), table, action, rowKey, sheet))
    throw DbError(DbError::Fact::NoRight, std::string(table));
}

std::vector<UserRole> UsersWithRoles(odbc::Connection& connection) {
  std::vector<UserRole> users;
  for (const auto& [user, role] : rolesOfUsers(connection)) users.push_back({user, role});
  return users;
}

void SaveRoles(odbc::Connection& connection, const std::vector<RoleChange>& changes) {
  // Asked before the transaction begins, so a refusal has nothing to undo.
  RequireWrite("user_Role", action::kEdit, {});
  ConnectionTransaction transaction(connection);
  // Two administrators saving at once must not each demote the other.
  LockTable(connection, "user_Role");
  // Read only after the lock is held, so that a save which went first is seen here.
  std::map<std::string, Role> roles = rolesOfUsers(connection);
  std::vector<std::pair<RoleChange, Role>> made;
  for (const RoleChange& change : changes) {
    const auto user = roles.find(change.user);
    // Unknown users and unchanged roles are passed over and get no log row. The map is updated as
    // the loop goes, so two changes of one user chain: teacher to registrar, then registrar to
    // administrator, each with its own earlier role.
    if (user == roles.end() || user->second == change.role) continue;
    made.push_back({change, user->second});
    user->second = change.role;
  }
  // Judged after all changes together, so demoting one administrator while promoting another
  // passes in either order. With no users at all none_of is true and the save is refused too.
  if (std::none_of(roles.begin(), roles.end(),
                   [](const auto& entry) { return entry.second == Role::Administrator; }))
    throw DbError(DbError::Fact::LastAdministrator);
  const std::vector<const char*> columns = {"user_ID", "role"};
  for (const auto& [change, before] : made) {
    // Delete and insert rather than update: a user without a row gets one, and several rows of one
    // user become one.
    odbc::Statement remove(connection);
    remove.execute("delete from user_Role where user_ID = ?", {change.user});
    odbc::Statement insert(connection);
    insert.execute("insert into user_Role (user_ID, role) values (?, ?)",
                   {change.user, std::string(RoleName(change.role))});
    const ChangedValues logged = ChangedColumns(columns, {change.user, RoleName(before)},
                                                {change.user, RoleName(change.role)});
    WriteChange(connection,
                {"user_Role", change.user, action::kEdit, logged.oldValues, logged.newValues});
  }
  transaction.Commit();
}

}  // namespace velmora::data
