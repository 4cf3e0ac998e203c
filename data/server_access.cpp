#include "server_access.h"

#include <optional>

#include "odbc.h"
#include "schema.h"

namespace velmora::data {

namespace {

using Values = std::vector<std::optional<std::string>>;

// The first row of a query, every column as text (NULL as empty); no row gives an
// empty vector.
std::vector<std::string> firstRow(odbc::Connection& connection, const std::string& sql,
                                  const Values& values) {
  odbc::Statement statement(connection);
  statement.execute(sql, values);
  const auto columns = static_cast<SQLUSMALLINT>(statement.columnCount());
  std::vector<std::string> row;
  if (!statement.fetch()) return row;
  std::vector<char> buffer(64);
  // ODBC counts result columns from 1. `used` starts again at 0 for each column, so one buffer
  // serves them all and only this value's bytes go into the row.
  for (SQLUSMALLINT column = 1; column <= columns; ++column) {
    std::size_t used = 0;
    statement.appendText(column, buffer, used);
    row.emplace_back(buffer.data(), used);
  }
  return row;
}

// current_schema() is NULL when the search path leads to no usable schema; coalesce makes that an
// empty text, which GrantEverydayUse refuses.
std::string currentSchema(odbc::Connection& connection) {
  auto row = firstRow(connection, "select coalesce(current_schema(), '')", {});
  return row.empty() ? std::string() : row[0];
}

// Grants run one at a time on a server: two at once update the same catalog rows,
// and one fails with "tuple concurrently updated". A session's lock, so that it
// holds across the grants whether or not the caller has a transaction open; the
// server lets go of it with the session too.
class GrantLock {
 public:
  explicit GrantLock(odbc::Connection& connection) : connection_(connection) {
    connection_.execute("SELECT pg_advisory_lock(hashtext('velmora-admin grant'))");
  }
  ~GrantLock() {
    try {
      connection_.execute("SELECT pg_advisory_unlock(hashtext('velmora-admin grant'))");
    } catch (const DbError&) {
      // A broken session holds no lock.
    }
  }
  GrantLock(const GrantLock&) = delete;
  GrantLock& operator=(const GrantLock&) = delete;

 private:
  odbc::Connection& connection_;
};

}  // namespace

// The name a"b becomes "a""b". Quoting also keeps upper case, which the server would otherwise
// fold to lower.
std::string QuotedIdentifier(const std::string& name) {
  if (name.empty()) throw DbError::usage("empty identifier");
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The name is compared as stored, letter case included: Office does not find a role called office.
bool RoleExists(odbc::Connection& connection, const std::string& role) {
  return !firstRow(connection, "select 1 from pg_roles where rolname = ?", {role}).empty();
}

std::size_t MaxNameBytes(odbc::Connection& connection) {
  auto row = firstRow(connection, "select current_setting('max_identifier_length')", {});
  std::size_t bytes = 0;
  for (char c : row.empty() ? std::string() : row[0]) {
    if (c < '0' || c > '9') throw DbError::usage("the server names no identifier length");
    bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
  }
  if (bytes == 0) throw DbError::usage("the server names no identifier length");
  return bytes;
}

bool HoldsEveryRight(odbc::Connection& connection, const std::string& role) {
  Values values{role, role};
  std::string names;
  for (const auto& table : Tables()) {
    names += names.empty() ? "lower(?)" : ", lower(?)";
    values.emplace_back(table.name);
  }
  // The tables were created unquoted: the server holds their names in lower case.
  auto row = firstRow(connection,
                      "select (exists (select 1 from pg_roles where rolname = ? and rolsuper) or "
                      "(select count(*) from pg_tables where schemaname = current_schema() and "
                      "tableowner = ? and tablename in (" +
                          names + ")) = " + std::to_string(Tables().size()) + ")::int",
                      values);
  return !row.empty() && row[0] == "1";
}

std::string CurrentSchemaOwner(odbc::Connection& connection) {
  // A schema the role may not use is no current schema to it: the database's owner
  // is then the one to ask.
  auto row = firstRow(connection,
                      "select coalesce((select pg_get_userbyid(nspowner) from pg_namespace "
                      "where nspname = current_schema()), (select pg_get_userbyid(datdba) "
                      "from pg_database where datname = current_database()))",
                      {});
  return row.empty() ? std::string() : row[0];
}

// Without a current schema the privilege function gives NULL, which coalesce turns into a no. The
// cast to int makes the answer the text "1" or "0".
bool MayCreateTables(odbc::Connection& connection) {
  auto row =
      firstRow(connection,
               "select coalesce(has_schema_privilege(current_schema(), 'CREATE'), false)::int", {});
  return !row.empty() && row[0] == "1";
}

const char* EverydayRightsOn(const std::string& table) {
  return table == "change_Log" ? kChangeLogRights : kEverydayTableRights;
}

EverydayGrant GrantEverydayUse(odbc::Connection& connection, const std::string& role) {
  EverydayGrant grant;
  grant.schema = currentSchema(connection);
  if (grant.schema.empty()) throw DbError::usage("the search path names no existing schema");
  grant.schemaOwner = CurrentSchemaOwner(connection);
  const std::string schema = QuotedIdentifier(grant.schema);
  const std::string grantee = QuotedIdentifier(role);
  const GrantLock lock(connection);
  connection.execute("GRANT USAGE ON SCHEMA " + schema + " TO " + grantee);
  std::vector<TableDefinition> tables = Tables();
  tables.insert(tables.end(), LogTables().begin(), LogTables().end());
  for (const auto& table : tables) {
    // Unquoted, as the tables were created: the server folds the name to lower case.
    const std::string qualified = schema + '.' + table.name;
    const std::string rights = EverydayRightsOn(table.name);
    connection.execute("GRANT " + rights + " ON " + qualified + " TO " + grantee);
    // has_table_privilege is true for any one of a list of rights: ask for each.
    std::string held = "select (true";
    Values values;
    for (const char* right : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
      if (rights.find(right) == std::string::npos) continue;
      held += std::string(" and has_table_privilege(?, ?, '") + right + "')";
      values.insert(values.end(), {role, qualified});
    }
    auto row = firstRow(connection, held + ")::int", values);
    if (row.empty() || row[0] != "1") grant.lacking.push_back(table.name);
  }
  return grant;
}

// On a socket inet_server_addr() is NULL, so the loopback test falls back to true and the address
// to an empty text. Here has_table_privilege gets a list on purpose: any one of the three rights
// already goes beyond reading and writing rows.
ServerView ReadServerView(odbc::Connection& connection) {
  auto row = firstRow(
      connection,
      "select s.ssl::int, coalesce(s.version, ''), "
      "coalesce((inet_server_addr() <<= inet '127.0.0.0/8' or inet_server_addr() = inet '::1'), "
      "true)::int, coalesce(host(inet_server_addr()), ''), current_user, "
      "(r.rolsuper or coalesce(has_schema_privilege(current_schema(), 'CREATE'), false) or "
      "exists (select 1 from pg_tables t where t.schemaname = current_schema() and "
      "(pg_has_role(t.tableowner, 'USAGE') or has_table_privilege(quote_ident(t.schemaname) || "
      "'.' || quote_ident(t.tablename), 'TRUNCATE, REFERENCES, TRIGGER'))))::int "
      "from pg_stat_ssl s, pg_roles r where s.pid = pg_backend_pid() and r.rolname = current_user",
      {});
  ServerView view;
  // firstRow gives no columns when the join finds no row; the test also guards the fixed positions
  // read below.
  if (row.size() < 6) throw DbError::usage("the server does not describe its own connection");
  view.encrypted = row[0] == "1";
  view.tlsVersion = view.encrypted ? row[1] : std::string();
  view.loopback = row[2] == "1";
  view.serverAddress = row[3];
  view.role = row[4];
  view.moreThanReadWrite = row[5] == "1";
  return view;
}

}  // namespace velmora::data
