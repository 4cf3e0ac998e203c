#pragma once

// What a PostgreSQL server lets a connection do and how it is reached: the rights
// of everyday use that the owner of the tables hands to an office role, and what
// the server says of the connection's encryption and of the role's reach.

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::data {

namespace odbc {
class Connection;
}

// `name` as a PostgreSQL identifier in double quotes, any quote inside doubled: a
// role or schema name never enters a statement unquoted. Throws DbError (Usage)
// for the empty name.
std::string QuotedIdentifier(const std::string& name);

// Whether a role of that name exists on the server.
bool RoleExists(odbc::Connection& connection, const std::string& role);

// The longest name, in bytes, that the server keeps whole (NAMEDATALEN - 1): it
// cuts a longer one without an error, which then names another role.
std::size_t MaxNameBytes(odbc::Connection& connection);

// Whether `role` is a superuser or owns every one of the six tables of the
// connection's current schema: it has every right on them already.
bool HoldsEveryRight(odbc::Connection& connection, const std::string& role);

// The one set of rights of everyday use: USAGE on the schema of the connection's
// tables, and these on each of the tables.
inline constexpr const char* kEverydayTableRights = "SELECT, INSERT, UPDATE, DELETE";
// The change log only grows: everyday use reads it and adds to it.
inline constexpr const char* kChangeLogRights = "SELECT, INSERT";

// The rights of everyday use on `table`: kChangeLogRights on change_Log,
// kEverydayTableRights on the others.
const char* EverydayRightsOn(const std::string& table);

struct EverydayGrant {
  std::string schema;
  // The tables on which `role` lacks one of the rights after the grant: the server
  // grants nothing (it only warns) when the granting role does not own a table.
  std::vector<std::string> lacking;
  // The owner of the schema, who may create the tables and grant on them.
  std::string schemaOwner;
};

// Grants `role` the rights of everyday use on the record tables, the school year's and the two log
// tables of the connection's current schema, and nothing else; granting them again changes nothing.
// The tables must exist. Under a server-wide advisory lock: grants running at once would otherwise
// update the same catalog rows and fail with "tuple concurrently updated". Throws DbError.
EverydayGrant GrantEverydayUse(odbc::Connection& connection, const std::string& role);

// The owner of the connection's current schema, or of the database when the role
// can use no schema on its search path.
std::string CurrentSchemaOwner(odbc::Connection& connection);

// Whether the connection's role may create tables in its current schema.
bool MayCreateTables(odbc::Connection& connection);

struct ServerView {
  bool encrypted = false;
  std::string tlsVersion;  // "TLSv1.3", …; empty when not encrypted
  bool loopback = true;    // the server was reached on 127.0.0.0/8, ::1 or a socket
  std::string serverAddress;
  std::string role;
  // The role is a superuser, may create objects in the current schema, or owns or
  // may truncate, reference or put triggers on a table there: more than reading
  // and writing rows.
  bool moreThanReadWrite = false;
};

// The connection as the server sees it (pg_stat_ssl, inet_server_addr) and the
// reach of its role. Throws DbError.
ServerView ReadServerView(odbc::Connection& connection);

}  // namespace velmora::data
