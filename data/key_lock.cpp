#include "key_lock.h"

#include <algorithm>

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

// Keys per statement of many: well within the parameters a statement may take.
constexpr std::size_t kKeysPerLock = 1000;

LockCall lockCall(const Dialect& dialect, const LockStatement& lock, std::string_view table,
                  std::string_view key, const std::string* keys = nullptr,
                  std::size_t keyCount = 0) {
  if (!lock.sql)
    throw DbError(DbError::Fact::LockUnsupported, dialect.engine ? dialect.engine : "");
  std::string rows;
  for (std::size_t i = 0; i < keyCount; ++i) rows += i ? ", (?)" : "(?)";
  LockCall call{
      WithPlaceholder(WithPlaceholder(lock.sql, "table", QuotedIdentifier(table)), "keys", rows),
      {}};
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
    case LockStatement::Binds::TableAndKeys:
      call.values = {name, name};
      call.values.insert(call.values.end(), keys, keys + keyCount);
      break;
  }
  return call;
}

void take(odbc::Connection& connection, const LockStatement& lock, std::string_view table,
          std::string_view key, const std::string* keys = nullptr, std::size_t keyCount = 0) {
  if (!lock.sql) throw DbError(DbError::Fact::LockUnsupported, connection.engine());
  const LockCall call = lockCall(connection.dialect(), lock, table, key, keys, keyCount);
  odbc::Statement statement(connection);
  statement.execute(call.sql, call.values);
}

}  // namespace

// The statements are the dialect's (data/dialect.cpp says how each engine locks).
void LockKey(odbc::Connection& connection, std::string_view table, std::string_view key) {
  take(connection, connection.dialect().keyLock, table, key);
}

void LockKeys(odbc::Connection& connection, std::string_view table, std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const LockStatement& lock = connection.dialect().keysLock;
  // An engine whose lock takes no key: one statement holds them all.
  if (lock.binds != LockStatement::Binds::TableAndKeys && !keys.empty()) keys.resize(1);
  for (std::size_t start = 0; start < keys.size(); start += kKeysPerLock)
    take(connection, lock, table, {}, keys.data() + start,
         std::min(kKeysPerLock, keys.size() - start));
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
