#pragma once

// Thin RAII wrappers over the ODBC C API. Every call goes through the ANSI entry
// points with UTF-8 SQL_C_CHAR data: unixODBC's wide connect ignores FileDSN, and
// under the "C" locale that Qt leaves in place the drivers' wide conversions break.
// Nothing here depends on the process locale (see Environment).

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db_error.h"
#include "dialect.h"

namespace velmora::data::odbc {

// Throws DbError carrying every diagnostic record of `handle` unless `rc` is a
// success. SQL_NO_DATA is not a success here; callers that expect it test first.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what);

class Environment {
 public:
  // The process-wide environment; connections share it, nothing else is shared.
  static std::shared_ptr<Environment> shared();

  // Also sets PGCLIENTENCODING=UTF8 for the process. psqlODBC otherwise takes the
  // client encoding from the locale of the environment (LC_ALL, LC_CTYPE, LANG),
  // and under zh_CN.GB18030 the server would read our UTF-8 text as GB18030.
  Environment();
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  SQLHENV handle() const { return handle_; }

 private:
  SQLHENV handle_ = SQL_NULL_HENV;
};

class Connection {
 public:
  // Connects with SQLDriverConnect. Throws DbError (category Connection) on failure.
  // The driver manager gets no buffer for the completed string: unixODBC 2.3.11 may
  // write past the end of one and still report success.
  explicit Connection(const std::string& connectionString);
  // Closes (see close()).
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SQLHDBC handle() const { return handle_; }

  // What the engine does its own way, chosen when the connection opened.
  const Dialect& dialect() const { return *dialect_; }
  // The engine as the driver reports it (SQL_DBMS_NAME), for messages only: every
  // choice by engine goes through dialect().
  const std::string& engine() const { return engine_; }

  void setAutoCommit(bool on);
  // Whether autocommit is on, as the driver has it: off inside a transaction.
  bool autoCommit() const;
  void endTransaction(bool commit);
  // Whether the driver can read a value longer than its buffer inside a block of
  // rows (see Statement::bindText). Throws DbError.
  bool readsLongValuesInBlocks();

  // Rolls back whatever is open and disconnects, so that no lock outlives the
  // connection. A driver that refuses to disconnect inside a transaction (25000)
  // gets one more rollback first. Never throws; false when the driver still
  // refused, which leaves the server to drop the session. Later calls do nothing.
  bool close() noexcept;
  bool connected() const { return connected_; }

  // Runs a statement with no parameters and drops its rows; for schema work.
  void execute(const std::string& sql);

 private:
  std::shared_ptr<Environment> environment_;
  SQLHDBC handle_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::string engine_;
  const Dialect* dialect_ = nullptr;
};

// Thrown by a block read with LongValues::Restart: the driver cut a value off.
struct LongValueLost {};

class Statement {
 public:
  explicit Statement(Connection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return handle_; }

  // Binds every value as UTF-8 text (std::nullopt as NULL) and executes. The
  // values must outlive the call. Returns false when the statement touched no
  // row (SQL_NO_DATA), true otherwise; throws DbError on failure.
  bool execute(const std::string& sql, const std::vector<std::optional<std::string>>& values);

  SQLLEN rowCount();
  SQLSMALLINT columnCount();
  std::string columnText(SQLUSMALLINT column, SQLUSMALLINT field);

  // Advances to the next row; false at the end.
  bool fetch();

  // Appends column `column` (1-based) of the current row as text to the first
  // `used` bytes of `buffer`, growing it as needed, and advances `used`.
  // Returns false for NULL, leaving `used` as it was.
  bool appendText(SQLUSMALLINT column, std::vector<char>& buffer, std::size_t& used);

  // Reading a result in blocks of rows: bindText binds a text buffer to every column,
  // as wide as the column's metadata says but at most `maxWidth` bytes; fetchBlock
  // fills them with the next rows and returns how many (0 at the end); appendBound
  // appends one column of one of those rows like appendText, reading a value longer
  // than its buffer with SQLGetData. Column and row are 1-based and 0-based.
  //
  // A driver that cannot read such a value inside a block (SQLite) gets blocks of
  // one row, which cost it a fifth more time on a long result; with
  // LongValues::Restart it gets whole blocks instead, and appendBound and boundView
  // throw LongValueLost on a value longer than its buffer: the caller reads the
  // result again from its start, with LongValues::ReadWhole.
  enum class LongValues { ReadWhole, Restart };
  void bindText(std::size_t rowsPerBlock, std::size_t maxWidth,
                LongValues longValues = LongValues::ReadWhole);
  std::size_t fetchBlock();
  // Whether every value of the block fetched is whole in its buffer, or the driver
  // reads those that are not: false where, with LongValues::Restart, appendBound
  // and boundView would throw LongValueLost for one of them.
  bool blockFits() const noexcept;
  bool appendBound(std::size_t row, SQLUSMALLINT column, std::vector<char>& buffer,
                   std::size_t& used);
  // The same value without a copy: a view of the bound buffer, valid until the next
  // fetchBlock, or of `overflow` for a value longer than its buffer, valid until
  // `overflow` is used again. std::nullopt for NULL.
  // boundView's quick part, inline: true for NULL (`text` nullptr) and for a value
  // whole in its buffer (`text` and `size` its bytes), false for any other.
  bool boundInPlace(std::size_t row, SQLUSMALLINT column, const char*& text,
                    std::size_t& size) const noexcept {
    const BoundColumn& bound = bound_[column - 1];
    const SQLLEN length = bound.lengths[row];
    if (length == SQL_NULL_DATA) {
      text = nullptr;
      size = 0;
      return true;
    }
    if (length < 0 || static_cast<std::size_t>(length) >= bound.width) return false;
    text = bound.text.get() + row * bound.width;
    size = static_cast<std::size_t>(length);
    return true;
  }
  // Inline: it runs once per value of a long result.
  std::optional<std::string_view> boundView(std::size_t row, SQLUSMALLINT column,
                                            std::vector<char>& overflow) {
    const BoundColumn& bound = bound_[column - 1];
    const SQLLEN length = bound.lengths[row];
    if (length == SQL_NULL_DATA) return std::nullopt;
    if (length != SQL_NO_TOTAL && static_cast<std::size_t>(length) < bound.width)
      return std::string_view(bound.text.get() + row * bound.width,
                              static_cast<std::size_t>(length));
    return longView(row, column, overflow);
  }

  void closeCursor();

 private:
  // boundView of a value longer than its buffer.
  std::optional<std::string_view> longView(std::size_t row, SQLUSMALLINT column,
                                           std::vector<char>& overflow);

  struct BoundColumn {
    std::size_t width;
    std::unique_ptr<char[]> text;
    std::unique_ptr<SQLLEN[]> lengths;
  };

  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  std::vector<SQLLEN> indicators_;
  std::vector<BoundColumn> bound_;
  std::size_t blockRows_ = 0;
  bool readsLongValuesInBlocks_ = true;
  SQLULEN fetched_ = 0;
  std::unique_ptr<SQLUSMALLINT[]> rowStatus_;
};

}  // namespace velmora::data::odbc
