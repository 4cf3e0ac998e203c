#include "dialect.h"

namespace velmora::data {

namespace {

// SQLite lets one connection write at a time: a write that touches no row takes the
// database's write lock for the transaction, for a key and a table alike.
constexpr const char* kSqliteWriteLock = "DELETE FROM {table} WHERE 0 = 1";

// The standard's test of a value among a SELECT's rows.
constexpr const char* kInSelect = "{value} IN ({select})";

constexpr Dialect kDialects[] = {
    {
        .engine = "SQLite",
        .rowIdentity = {"rowid", "?", false},
        .keyLock = {kSqliteWriteLock, LockStatement::Binds::Nothing},
        .tableLock = {kSqliteWriteLock, LockStatement::Binds::Nothing},
        .keysLock = {kSqliteWriteLock, LockStatement::Binds::Nothing},
        // SQLite's own transaction, begun by a statement: with autocommit off the
        // driver holds every row of a result before handing over the first, and reads
        // one at a time (StepAPI) only with it on. Writers wait for its end.
        .readSnapshot = {true, "BEGIN", "ROLLBACK"},
        .copySnapshot = {true, nullptr, nullptr},
        .copyWrite = {true, nullptr, nullptr},
        // SQLite's write lock, taken at once: each other writer waits up to its timeout.
        .writersHeldOff = {true, "BEGIN IMMEDIATE", "ROLLBACK"},
        .savepoint = nullptr,
        .rollbackToSavepoint = nullptr,
        .releaseSavepoint = nullptr,
        .serverRoles = false,
        .mayCreateTables = nullptr,
        .connectionView = nullptr,
        .integrityCheck = "PRAGMA quick_check",
        .textBytes = "LENGTH(CAST({column} AS BLOB))",
        // Rows SQLite reads per index when it analyses: enough for its planner, and the
        // analysis of a million results then takes milliseconds instead of a full scan.
        .analysisFirst = "PRAGMA analysis_limit = 1000",
        .numberedKey = "INTEGER PRIMARY KEY AUTOINCREMENT",
        .inSelect = kInSelect,
    },
    {
        .engine = "PostgreSQL",
        .rowIdentity = {"ctid", "CAST(? AS tid)", true},
        // A key takes its table's advisory lock shared and its own exclusive, in one
        // statement, whichever it takes first: a whole table's holder waits for no
        // key, so no two writers wait for each other. The one-number and two-number
        // locks are apart, so a table never meets a key of another. An import of
        // many thousand keys holds one lock per table, not one per key, which would
        // outgrow the server's lock table. The server releases both with the
        // transaction, however it ends. Lock numbers are the database's, not a
        // schema's, so a table is named with its schema: the same table in another
        // schema is another.
        .keyLock = {"SELECT pg_advisory_xact_lock_shared(hashtext(current_schema() || '.' || "
                    "CAST(? AS text))), "
                    "pg_advisory_xact_lock(hashtext(current_schema() || '.' || CAST(? AS text)), "
                    "hashtext(?))",
                    LockStatement::Binds::TableAndKey},
        .tableLock =
            {"SELECT pg_advisory_xact_lock(hashtext(current_schema() || '.' || CAST(? AS text)))",
             LockStatement::Binds::Table},
        // The keys in the order bound, which the caller sorts: two holders of many
        // keys then never wait for each other.
        .keysLock = {"SELECT pg_advisory_xact_lock_shared(hashtext(current_schema() || '.' || "
                     "CAST(? AS text))), (SELECT "
                     "count(pg_advisory_xact_lock(hashtext(current_schema() || '.' || CAST(? AS "
                     "text)), hashtext(k))) FROM "
                     "(VALUES "
                     "{keys}) AS listed (k))",
                     LockStatement::Binds::TableAndKeys},
        // The first statement of the transaction: the snapshot is taken at the next.
        .readSnapshot = {false, "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY",
                         nullptr},
        .copySnapshot = {true, "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", "COMMIT"},
        .copyWrite = {true, "BEGIN", "COMMIT"},
        .writersHeldOff = {false, nullptr, nullptr},
        // A refused statement aborts the whole transaction on PostgreSQL.
        .savepoint = "SAVEPOINT velmora_bulk",
        .rollbackToSavepoint = "ROLLBACK TO SAVEPOINT velmora_bulk",
        .releaseSavepoint = "RELEASE SAVEPOINT velmora_bulk",
        .serverRoles = true,
        .mayCreateTables =
            "select coalesce(has_schema_privilege(current_schema(), 'CREATE'), false)::int",
        .connectionView =
            "select s.ssl::int, coalesce(s.version, ''), "
            "coalesce((inet_server_addr() <<= inet '127.0.0.0/8' or inet_server_addr() = inet "
            "'::1'), true)::int, coalesce(host(inet_server_addr()), ''), current_user, "
            "(r.rolsuper or coalesce(has_schema_privilege(current_schema(), 'CREATE'), false) or "
            "exists (select 1 from pg_tables t where t.schemaname = current_schema() and "
            "(pg_has_role(t.tableowner, 'USAGE') or has_table_privilege(quote_ident(t.schemaname) "
            "|| '.' || quote_ident(t.tablename), 'TRUNCATE, REFERENCES, TRIGGER'))))::int "
            "from pg_stat_ssl s, pg_roles r where s.pid = pg_backend_pid() and r.rolname = "
            "current_user",
        .integrityCheck = nullptr,
        .textBytes = "OCTET_LENGTH({column})",
        .analysisFirst = nullptr,
        .numberedKey = "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
        .inSelect = "{value} = ANY(ARRAY({select}))",
    },
};

// Any other engine: read-only record sets, no key lock, a plain snapshot.
constexpr Dialect kOther = {
    .engine = nullptr,
    .rowIdentity = {nullptr, nullptr, false},
    .keyLock = {nullptr, LockStatement::Binds::Nothing},
    .tableLock = {nullptr, LockStatement::Binds::Nothing},
    .keysLock = {nullptr, LockStatement::Binds::Nothing},
    .readSnapshot = {false, nullptr, nullptr},
    .copySnapshot = {true, nullptr, nullptr},
    .copyWrite = {true, nullptr, nullptr},
    .writersHeldOff = {false, nullptr, nullptr},
    .savepoint = nullptr,
    .rollbackToSavepoint = nullptr,
    .releaseSavepoint = nullptr,
    .serverRoles = false,
    .mayCreateTables = nullptr,
    .connectionView = nullptr,
    .integrityCheck = nullptr,
    .textBytes = "OCTET_LENGTH({column})",
    .analysisFirst = nullptr,
    // The standard's form.
    .numberedKey = "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
    .inSelect = kInSelect,
};

}  // namespace

const Dialect& DialectOf(std::string_view engine) {
  for (const Dialect& dialect : kDialects)
    if (engine == dialect.engine) return dialect;
  return kOther;
}

std::string InSelect(const Dialect& dialect, std::string_view value, std::string_view select) {
  return WithPlaceholder(WithPlaceholder(dialect.inSelect, "value", value), "select", select);
}

std::string WithPlaceholder(std::string_view pattern, std::string_view name,
                            std::string_view value) {
  std::string mark(1, '{');
  mark.append(name).push_back('}');
  std::string text(pattern);
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

}  // namespace velmora::data
