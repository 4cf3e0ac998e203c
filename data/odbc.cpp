/*
 * Wraps the ODBC environment, connection and statement handles in objects that free them, and
 * turns failed return codes into DbError through one check. A connection holds the shared
 * environment and picks its dialect from the engine's name; a statement works on the connection's
 * handle, so the connection must outlive it. After execute, rows are read in one of two ways: one
 * at a time with fetch and appendText, or in blocks with bindText, fetchBlock and appendBound. In
 * the second way the driver writes into buffers the statement owns, and a value too long for its
 * buffer is read again through appendText.
 */
#include "odbc.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "fault_injection.h"

namespace velmora::data::odbc {

namespace {

// Gathers every diagnostic record; the driver's text is kept, without the line
// break that some drivers end it with.
DbError diagnosticsOf(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) {
  std::string message;
  std::string firstState;
  long firstNative = 0;
  // Diagnostic records are numbered from 1; the loop ends at the first number the driver has no
  // record for.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH * 2] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, text,
                                 static_cast<SQLSMALLINT>(sizeof text), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    std::string line(reinterpret_cast<const char*>(text));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    // The first record alone decides the state, the native code and so the category; later records
    // only add lines to the message.
    if (record == 1) {
      firstState = reinterpret_cast<const char*>(state);
      firstNative = native;
    }
    if (!message.empty()) message += '\n';
    message += line;
  }
  if (message.empty()) message = std::string(what) + " failed";
  // HY000 is ODBC's general error, used when the driver left no record.
  if (firstState.empty()) firstState = "HY000";
  return DbError(DbError::categoryOf(firstState, firstNative), firstState, firstNative, message);
}

}  // namespace

// A success with information also passes, so a cut-off value or a failed row within a block is no
// error here; callers that care look at the lengths or row states themselves. An invalid handle
// has no diagnostics to read, hence its own message.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) {
  if (SQL_SUCCEEDED(rc)) return;
  if (rc == SQL_INVALID_HANDLE) throw DbError::usage(std::string(what) + ": invalid handle");
  throw diagnosticsOf(handleType, handle, what);
}

std::shared_ptr<Environment> Environment::shared() {
  static std::once_flag once;
  static std::shared_ptr<Environment> environment;
  // If the constructor throws, call_once leaves the flag unset and the next caller tries again.
  std::call_once(once, [] { environment = std::make_shared<Environment>(); });
  return environment;
}

Environment::Environment() {
  // libpq takes its client encoding from this variable when it connects, so it is set before a
  // connection can be opened on this environment.
  setenv("PGCLIENTENCODING", "UTF8", 1);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_)))
    throw DbError::usage("cannot allocate the ODBC environment");
  SQLRETURN rc =
      SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    // The destructor does not run for a constructor that throws, so the handle is freed here.
    SQLFreeHandle(SQL_HANDLE_ENV, handle_);
    throw DbError::usage("cannot select ODBC 3 behaviour");
  }
}

Environment::~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, handle_); }

Connection::Connection(const std::string& connectionString) : environment_(Environment::shared()) {
  check(SQLAllocHandle(SQL_HANDLE_DBC, environment_->handle(), &handle_), SQL_HANDLE_ENV,
        environment_->handle(), "SQLAllocHandle");
  // The destructor does not run when the constructor throws, so whatever fails after the handle is
  // allocated has to be undone in the handler below.
  try {
    fault::Before(fault::Step::Connect, connectionString);
    check(SQLDriverConnect(handle_, nullptr,
                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, handle_, "SQLDriverConnect");
    // Set at once after connecting, so that close() disconnects if reading the engine's name or
    // finding its dialect throws.
    connected_ = true;
    SQLCHAR name[128] = {};
    SQLSMALLINT nameLength = 0;
    check(SQLGetInfo(handle_, SQL_DBMS_NAME, name, sizeof name, &nameLength), SQL_HANDLE_DBC,
          handle_, "SQLGetInfo");
    engine_ = reinterpret_cast<const char*>(name);
    dialect_ = &DialectOf(engine_);
  } catch (...) {
    close();
    SQLFreeHandle(SQL_HANDLE_DBC, handle_);
    throw;
  }
}

Connection::~Connection() {
  // A handle that is still connected cannot be freed; it stays with the process.
  if (close()) SQLFreeHandle(SQL_HANDLE_DBC, handle_);
}

// Returns whether the handle may now be freed, which is also so when it never connected. On false,
// connected_ stays true.
bool Connection::close() noexcept {
  if (!connected_) return true;
  // ODBC refuses to disconnect while a transaction is open, so uncommitted work is rolled back
  // first; one more rollback and disconnect follow if that fails.
  SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK);
  if (!SQL_SUCCEEDED(SQLDisconnect(handle_))) {
    SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(SQLDisconnect(handle_))) return false;
  }
  connected_ = false;
  return true;
}

void Connection::setAutoCommit(bool on) {
  auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  check(SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0),
        SQL_HANDLE_DBC, handle_, "SQLSetConnectAttr");
}

bool Connection::autoCommit() const {
  SQLULEN value = SQL_AUTOCOMMIT_ON;
  check(SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr), SQL_HANDLE_DBC,
        handle_, "SQLGetConnectAttr");
  return value == SQL_AUTOCOMMIT_ON;
}

void Connection::endTransaction(bool commit) {
  // Runs before the driver is called: if it throws, the transaction has not been ended.
  fault::Before(commit ? fault::Step::Commit : fault::Step::Rollback);
  check(SQLEndTran(SQL_HANDLE_DBC, handle_, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC,
        handle_, "SQLEndTran");
}

void Connection::execute(const std::string& sql) {
  Statement statement(*this);
  statement.execute(sql, {});
}

Statement::Statement(Connection& connection) : connection_(connection.handle()) {
  check(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &handle_), SQL_HANDLE_DBC,
        connection.handle(), "SQLAllocHandle");
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }

// Binds the values as text in placeholder order and runs the statement at once. The driver reads
// the values and lengths through the bound addresses only during SQLExecDirect, so `values` need
// not outlive the call.
bool Statement::execute(const std::string& sql,
                        const std::vector<std::optional<std::string>>& values) {
  // Sized before the loop, because the driver is given the address of each element and a later
  // reallocation would leave it dangling.
  indicators_.assign(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& value = values[i];
    indicators_[i] = value ? static_cast<SQLLEN>(value->size()) : SQL_NULL_DATA;
    // The column size is kept at 1 or more: "abc" gives size 3 and length 3, an empty text size 1
    // and length 0. NULL is told apart by its indicator, not by its size.
    SQLULEN columnSize = value && !value->empty() ? value->size() : 1;
    check(SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                           SQL_VARCHAR, columnSize, 0,
                           value ? const_cast<char*>(value->data()) : nullptr,
                           value ? static_cast<SQLLEN>(value->size()) : 0, &indicators_[i]),
          SQL_HANDLE_STMT, handle_, "SQLBindParameter");
  }
  fault::Before(fault::Step::Execute, sql);
  SQLRETURN rc = SQLExecDirect(handle_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                               static_cast<SQLINTEGER>(sql.size()));
  // ODBC 3 reports an UPDATE or DELETE that touched no row this way; it is not an error.
  if (rc == SQL_NO_DATA) return false;
  check(rc, SQL_HANDLE_STMT, handle_, "SQLExecDirect");
  return true;
}

SQLLEN Statement::rowCount() {
  SQLLEN count = 0;
  check(SQLRowCount(handle_, &count), SQL_HANDLE_STMT, handle_, "SQLRowCount");
  return count;
}

SQLSMALLINT Statement::columnCount() {
  // Stays 0 for a statement that gives no result set.
  SQLSMALLINT count = 0;
  check(SQLNumResultCols(handle_, &count), SQL_HANDLE_STMT, handle_, "SQLNumResultCols");
  return count;
}

std::string Statement::columnText(SQLUSMALLINT column, SQLUSMALLINT field) {
  // A longer text is cut to 511 bytes and its terminator without an error.
  SQLCHAR text[512] = {};
  SQLSMALLINT length = 0;
  check(SQLColAttribute(handle_, column, field, text, sizeof text, &length, nullptr),
        SQL_HANDLE_STMT, handle_, "SQLColAttribute");
  return reinterpret_cast<const char*>(text);
}

bool Statement::fetch() {
  fault::Before(fault::Step::Fetch);
  SQLRETURN rc = SQLFetch(handle_);
  if (rc == SQL_NO_DATA) return false;
  check(rc, SQL_HANDLE_STMT, handle_, "SQLFetch");
  return true;
}

// Appends one column of the current row at `used`, in as many reads as it needs. For NULL it
// returns false and leaves `used` as it was, though the buffer may have grown; an empty value
// returns true.
bool Statement::appendText(SQLUSMALLINT column, std::vector<char>& buffer, std::size_t& used) {
  // The SQLite driver pads all the room it is given, so the first read offers room
  // for a short value only; a longer one comes in further reads.
  std::size_t room = 128;
  std::size_t have = used;
  for (;;) {
    // At least doubles when it must grow, so a long value does not cause a reallocation per read.
    if (buffer.size() < have + room) buffer.resize(std::max(buffer.size() * 2, have + room));
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(handle_, column, SQL_C_CHAR, buffer.data() + have,
                              static_cast<SQLLEN>(room), &indicator);
    // The reads before this one already delivered the whole value.
    if (rc == SQL_NO_DATA) break;
    check(rc, SQL_HANDLE_STMT, handle_, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return false;
    if (indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(room)) {
      have += static_cast<std::size_t>(indicator);
      break;
    }
    // Truncated: room-1 bytes and a terminator were written; the indicator told
    // what was left before this read, or SQL_NO_TOTAL.
    have += room - 1;
    // A value of 300 bytes: the first read keeps 127 and the indicator says 300, so the next room
    // is 300 - 127 + 1 = 174, which takes the remaining 173 bytes and the terminator. With the
    // total unknown, the room doubles instead.
    room =
        indicator == SQL_NO_TOTAL ? room * 2 : static_cast<std::size_t>(indicator) - (room - 1) + 1;
  }
  used = have;
  return true;
}

namespace {

SQLUINTEGER getDataExtensions(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  check(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr),
        SQL_HANDLE_DBC, connection, "SQLGetInfo");
  return extensions;
}

}  // namespace

bool Connection::readsLongValuesInBlocks() {
  return (getDataExtensions(handle_) & SQL_GD_BLOCK) != 0;
}

// Needs an executed statement, since the buffers are laid out from its result columns, and must
// come before fetchBlock.
void Statement::bindText(std::size_t rowsPerBlock, std::size_t maxWidth, LongValues longValues) {
  // Reading a value past its buffer inside a block needs SQLSetPos and SQL_GD_BLOCK;
  // the SQLite driver lacks both and reads some other row instead.
  const SQLUINTEGER extensions = getDataExtensions(connection_);
  // appendBound falls back to SQLGetData on columns that are bound, which ODBC allows only with
  // this extension.
  if ((extensions & SQL_GD_BOUND) == 0)
    throw DbError::usage("the ODBC driver cannot read bound columns with SQLGetData");
  readsLongValuesInBlocks_ = (extensions & SQL_GD_BLOCK) != 0;
  // A driver that cannot reread inside a block gets blocks only if the caller chose Restart and so
  // is ready for LongValueLost; otherwise it fetches single rows, where SQLGetData still works.
  blockRows_ = readsLongValuesInBlocks_ || longValues == LongValues::Restart
                   ? std::max<std::size_t>(rowsPerBlock, 1)
                   : 1;

  const SQLSMALLINT columns = columnCount();
  bound_.clear();
  bound_.reserve(static_cast<std::size_t>(columns));
  for (SQLUSMALLINT i = 1; i <= columns; ++i) {
    // Bytes for character columns, characters for the rest as text; unknown or
    // unbounded sizes take the widest buffer.
    SQLLEN octets = 0, display = 0;
    check(SQLColAttribute(handle_, i, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &octets),
          SQL_HANDLE_STMT, handle_, "SQLColAttribute");
    check(SQLColAttribute(handle_, i, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display),
          SQL_HANDLE_STMT, handle_, "SQLColAttribute");
    SQLLEN size = std::max(octets, display);
    // With maxWidth 256, a column of 20 bytes gets 21 with the terminator, and one of unknown size
    // gets 257.
    std::size_t width = size <= 0 ? maxWidth : std::min(static_cast<std::size_t>(size), maxWidth);
    width += 1;  // the terminator the driver always writes
    // One array holds the column for the whole block, row r starting at r * width. Moving the
    // BoundColumn leaves the arrays where they are, so the addresses given to the driver stay
    // valid.
    BoundColumn column{width, std::make_unique_for_overwrite<char[]>(width * blockRows_),
                       std::make_unique_for_overwrite<SQLLEN[]>(blockRows_)};
    check(SQLBindCol(handle_, i, SQL_C_CHAR, column.text.get(), static_cast<SQLLEN>(width),
                     column.lengths.get()),
          SQL_HANDLE_STMT, handle_, "SQLBindCol");
    bound_.push_back(std::move(column));
  }
  // The driver keeps the addresses of this array and of fetched_ and writes to them at each fetch,
  // so both must stay in place while blocks are read.
  rowStatus_ = std::make_unique<SQLUSMALLINT[]>(blockRows_);
  auto set = [this](SQLINTEGER attribute, SQLPOINTER value) {
    check(SQLSetStmtAttr(handle_, attribute, value, 0), SQL_HANDLE_STMT, handle_, "SQLSetStmtAttr");
  };
  set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN));
  set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(blockRows_)));
  set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched_);
  set(SQL_ATTR_ROW_STATUS_PTR, rowStatus_.get());
}

// Replaces the previous block in the buffers and returns its row count: 250 rows in blocks of 100
// come as 100, 100, 50 and then 0.
std::size_t Statement::fetchBlock() {
  fault::Before(fault::Step::Fetch);
  fetched_ = 0;
  SQLRETURN rc = SQLFetch(handle_);
  if (rc == SQL_NO_DATA) return 0;
  check(rc, SQL_HANDLE_STMT, handle_, "SQLFetch");
  // A block in which only some rows failed counts as a success with information, which check lets
  // pass, so the row states are searched too.
  for (SQLULEN row = 0; row < fetched_; ++row)
    if (rowStatus_[row] == SQL_ROW_ERROR) throw diagnosticsOf(SQL_HANDLE_STMT, handle_, "SQLFetch");
  return static_cast<std::size_t>(fetched_);
}

// When this is true, appendBound does not throw LongValueLost for any value of the block. A length
// equal to the width does not fit, because the terminator takes one byte: width 21 holds 20.
bool Statement::blockFits() const noexcept {
  if (readsLongValuesInBlocks_ || blockRows_ <= 1) return true;
  for (const BoundColumn& bound : bound_)
    for (SQLULEN row = 0; row < fetched_; ++row)
      if (const SQLLEN length = bound.lengths[row];
          length == SQL_NO_TOTAL ||
          (length != SQL_NULL_DATA && static_cast<std::size_t>(length) >= bound.width))
        return false;
  return true;
}

// `row` counts from 0 within the block and `column` from 1, as in ODBC. As with appendText, NULL
// returns false and leaves `used` alone.
bool Statement::appendBound(std::size_t row, SQLUSMALLINT column, std::vector<char>& buffer,
                            std::size_t& used) {
  const BoundColumn& bound = bound_[column - 1];
  const SQLLEN length = bound.lengths[row];
  if (length == SQL_NULL_DATA) return false;
  if (length != SQL_NO_TOTAL && static_cast<std::size_t>(length) < bound.width) {
    const auto size = static_cast<std::size_t>(length);
    if (buffer.size() < used + size) buffer.resize(std::max(buffer.size() * 2, used + size));
    std::memcpy(buffer.data() + used, bound.text.get() + row * bound.width, size);
    used += size;
    return true;
  }
  // Longer than its buffer: read whole, from the row's start, with SQLGetData.
  if (blockRows_ > 1 && !readsLongValuesInBlocks_) throw LongValueLost{};
  // SQLGetData reads from the row the cursor stands on, so the cursor is first moved within the
  // block; SQLSetPos counts rows from 1. A block of one row is already in place.
  if (blockRows_ > 1)
    check(SQLSetPos(handle_, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
          SQL_HANDLE_STMT, handle_, "SQLSetPos");
  return appendText(column, buffer, used);
}

// The view points into `overflow`, which is filled from its start each time, so it holds only
// until that buffer is next changed.
std::optional<std::string_view> Statement::longView(std::size_t row, SQLUSMALLINT column,
                                                    std::vector<char>& overflow) {
  std::size_t used = 0;
  if (!appendBound(row, column, overflow, used)) return std::nullopt;
  return std::string_view(overflow.data(), used);
}

// Drops the rows not yet read but keeps the handle and its bindings; without an open cursor it
// does nothing.
void Statement::closeCursor() { SQLFreeStmt(handle_, SQL_CLOSE); }

}  // namespace velmora::data::odbc
