#pragma once

// Locks that make "check that a key is free, then store it" safe between
// connections: the tables rely on the writers' own checks for their keys (there is
// no unique index), so every writer that checks a key first takes its lock, in
// the transaction that then stores it. Both end with that transaction.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect.h"

namespace velmora::data {

namespace odbc {
class Connection;
}

// Waits until no other transaction holds `key` of `table` (or the whole table),
// then holds it until this transaction ends, so that statements after it see
// what the holder before committed (PostgreSQL under its default READ
// COMMITTED). PostgreSQL locks the key alone; SQLite, which lets one connection
// write at a time, takes the database's write lock. Throws DbError when the wait
// outlasts the data source's lock timeout. Autocommit must be off.
void LockKey(odbc::Connection& connection, std::string_view table, std::string_view key);

// LockKey for each of `keys`, in few statements, whatever their order: a writer of
// many rows that checks each of their keys.
void LockKeys(odbc::Connection& connection, std::string_view table, std::vector<std::string> keys);

// The same for every key of `table` at once, for a writer of many rows.
void LockTable(odbc::Connection& connection, std::string_view table);

// LockTable's statement as `dialect` takes it, with its values, for a session that
// is no ODBC connection (the COPY path of an import). Throws DbError when the engine
// has no such lock.
struct LockCall {
  std::string sql;
  std::vector<std::optional<std::string>> values;
};
LockCall TableLockCall(const Dialect& dialect, std::string_view table);

// One text for a key of several columns, the same for the same values.
std::string KeyText(const std::vector<std::string>& columns);

// The text a key is locked by: its columns trimmed, so that keys that the trimmed
// comparison takes for one meet the same lock. Every writer of a table's keys
// locks by it.
std::string KeyLockText(const std::vector<std::string>& key);

}  // namespace velmora::data
