#include "key_lock.h"

#include "db_error.h"
#include "odbc.h"
#include "text.h"

namespace velmora::data {

namespace {

// A write that touches no row still takes SQLite's write lock for the transaction.
void takeWriteLock(odbc::Connection& connection, std::string_view table) {
  odbc::Statement statement(connection);
  statement.execute("DELETE FROM " + QuotedIdentifier(table) + " WHERE 0 = 1", {});
}

// The engines fold unquoted names, and the drivers report a table's name in either
// case: every writer of a table must meet the same lock.
std::string lockName(std::string_view table) {
  std::string name(table);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

DbError unsupported(const std::string& dbms) {
  return DbError(DbError::Fact::LockUnsupported, dbms);
}

}  // namespace

// On PostgreSQL a key takes the table's lock shared and its own lock exclusive; a
// whole table takes the table's lock exclusive. The one-number and the two-number
// advisory locks are apart, so a table never meets a key of another table. An
// import of many thousand keys so holds one lock per table, not one per key, which
// would outgrow the server's lock table. Both are released by the server when the
// transaction ends, however it ends.
void LockKey(odbc::Connection& connection, std::string_view table, std::string_view key) {
  const std::string& dbms = connection.dbmsName();
  if (dbms == "SQLite") return takeWriteLock(connection, table);
  if (dbms != "PostgreSQL") throw unsupported(dbms);
  // One statement, whichever lock it takes first: a whole table's holder waits for
  // no key, so no two writers can wait for each other.
  odbc::Statement statement(connection);
  const std::string name = lockName(table);
  statement.execute(
      "SELECT pg_advisory_xact_lock_shared(hashtext(?)), "
      "pg_advisory_xact_lock(hashtext(?), hashtext(?))",
      {name, name, std::string(key)});
}

void LockTable(odbc::Connection& connection, std::string_view table) {
  const std::string& dbms = connection.dbmsName();
  if (dbms == "SQLite") return takeWriteLock(connection, table);
  if (dbms != "PostgreSQL") throw unsupported(dbms);
  odbc::Statement statement(connection);
  statement.execute("SELECT pg_advisory_xact_lock(hashtext(?))", {lockName(table)});
}

std::string KeyText(const std::vector<std::string>& columns) {
  // The unit separator: no value of a key holds one.
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) text += '\x1f';
    text += columns[i];
  }
  return text;
}

std::string KeyLockText(const std::vector<std::string>& key) {
  std::vector<std::string> trimmed;
  for (const std::string& column : key) trimmed.emplace_back(TrimBlanks(column));
  return KeyText(trimmed);
}

}  // namespace velmora::data
