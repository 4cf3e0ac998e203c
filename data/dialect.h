#pragma once

// What differs between the database engines, in one table with a row per engine. A
// connection finds its engine's row once, when it connects (odbc::Connection::dialect()),
// and every engine-specific choice of the data layer and the admin tool reads it there.
// A new difference is a new member here, filled in for each engine; a new engine is a
// new row.

#include <string>
#include <string_view>

namespace velmora::data {

// How each engine names one physical row, so that a record set's writes touch the
// row it read and no other: the column that holds a row's identity, the marker that
// compares a text parameter with it, and whether a write can return the new one.
// PostgreSQL's ctid moves with every update, so writes return the new one; an
// SQLite rowid stays, and an insert asks for last_insert_rowid().
struct RowIdentity {
  const char* column;
  const char* marker;
  bool returning;
};

// A statement that takes a lock for the transaction it runs in. "{table}" in it stands
// for the table's quoted name; its markers take what `binds` says, in that order.
struct LockStatement {
  enum class Binds {
    Nothing,
    TableAndKey,   // the table's lock name twice, then the key's text
    Table,         // the table's lock name
    TableAndKeys,  // the table's lock name twice, then each key's text
  };
  const char* sql;
  Binds binds;
};

struct Dialect {
  // The engine as the driver reports SQL_DBMS_NAME; the one row without a name is
  // that of every engine the table does not know.
  const char* engine;

  // How a record set tells its rows apart; none (its record sets are read-only) when
  // `column` is null.
  RowIdentity rowIdentity;

  // The key lock (data/key_lock.h): one key of a table, and a whole table; a null
  // statement when the engine has none, which refuses a writer that needs one.
  LockStatement keyLock;
  LockStatement tableLock;
  // Many keys of one table in one statement, as keyLock takes each: "{keys}" stands
  // for a row "(?)" per key, in the order bound.
  LockStatement keysLock;

  // How a transaction of a mode that writes nothing begins and ends
  // (ConnectionTransaction::Mode): with autocommit off and `first` as its first
  // statement (null: none), or, when `byStatements`, with autocommit left on, begun
  // by `first` and ended by `end`.
  struct Start {
    bool byStatements;
    const char* first;
    const char* end;
  };
  // Reading several tables as they stood at one moment.
  Start readSnapshot;
  // The same snapshot on a session of the engine's own client library (the COPY
  // path of an export), begun by `first` and ended by `end`; null where there is none.
  Start copySnapshot;
  // A transaction that writes on such a session (the COPY path of an import and a copy).
  Start copyWrite;
  // Holding the database's write lock without writing, so that no other connection
  // commits meanwhile while readers go on; `first` null: the engine has no such lock.
  Start writersHeldOff;

  // The savepoint a bulk write inside a transaction puts each batch under, null for
  // none: an engine on which a refused statement spoils the whole transaction needs
  // one to go on after it. The three statements name the savepoint alike.
  const char* savepoint;
  const char* rollbackToSavepoint;
  const char* releaseSavepoint;

  // Whether the engine has roles whose rights the server checks, which `grant` hands
  // out. Otherwise (a database file) whoever opens the file may do anything with it.
  bool serverRoles;
  // The query whose one row says, 1 or 0, whether the connection's role may create
  // tables in its current schema; null: it always may.
  const char* mayCreateTables;
  // What `check` reads of the connection as the server sees it (data/server_access.h,
  // ReadServerView: encryption, TLS version, loopback, address, role, its reach), one
  // row; null: nothing to read, the data is not reached over a network.
  const char* connectionView;

  // What `check` reads for damage to the stored data; null when the engine offers
  // no check of its own (the stored data is then the server's business).
  const char* integrityCheck;

  // The bytes a text column's value takes, "{column}" standing for the column.
  const char* textBytes;

  // Run before a table's statistics are refreshed (ANALYZE); null for nothing.
  const char* analysisFirst;

  // The type of a key column that the database numbers itself, in increasing order.
  const char* numberedKey;

  // The test that a value, "{value}", is among the rows of a one-column SELECT,
  // "{select}", for a list of thousands (a grade's students): PostgreSQL builds the
  // array once and looks each element up in an index, where it plans IN (…) as a
  // join that probes the list for every row the other conditions leave.
  const char* inSelect;
};

// The row of the engine the driver names `engine` (SQL_DBMS_NAME): never null.
const Dialect& DialectOf(std::string_view engine);

// `value` among the rows of `select`, in the engine's form (Dialect::inSelect).
std::string InSelect(const Dialect& dialect, std::string_view value, std::string_view select);

// `pattern` with every "{name}" replaced by `value`.
std::string WithPlaceholder(std::string_view pattern, std::string_view name,
                            std::string_view value);

}  // namespace velmora::data
