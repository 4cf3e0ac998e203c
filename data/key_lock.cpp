#include "key_lock.h"

#include "db_error.h"
#include "odbc.h"
#include "text.h"

namespace velmora::data {

namespace {

// The engines fold unquoted names, and the drivers report a table's name in either
// case: every writer of a table must meet the same lock.
std::string lockName(std::string_view table) {
  std::string name(table);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

LockCall lockCall(const Dialect& dialect, const LockStatement& lock, std::string_view table,
                  std::string_view key) {
  if (!lock.sql)
    throw DbError(DbError::Fact::LockUnsupported, dialect.engine ? dialect.engine : "");
  LockCall call{WithPlaceholder(lock.sql, "table", QuotedIdentifier(table)), {}};
  const std::string name = lockName(table);
  switch (lock.binds) {
    case LockStatement::Binds::Nothing:
      break;
    case LockStatement::Binds::TableAndKey:
      call.values = {name, name, std::string(key)};
      break;
    case LockStatement::Binds::Table:
      call.values = {name};
      break;
  }
  return call;
}

void take(odbc::Connection& connection, const LockStatement& lock, std::string_view table,
          std::string_view key) {
  if (!lock.sql) throw DbError(DbError::Fact::LockUnsupported, connection.engine());
  const LockCall call = lockCall(connection.dialect(), lock, table, key);
  odbc::Statement statement(connection);
  statement.execute(call.sql, call.values);
}

}  // namespace

// The statements are the dialect's (data/dialect.cpp says how each engine locks).
void LockKey(odbc::Connection& connection, std::string_view table, std::string_view key) {
  take(connection, connection.dialect().keyLock, table, key);
}

void LockTable(odbc::Connection& connection, std::string_view table) {
  take(connection, connection.dialect().tableLock, table, {});
}

LockCall TableLockCall(const Dialect& dialect, std::string_view table) {
  return lockCall(dialect, dialect.tableLock, table, {});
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
