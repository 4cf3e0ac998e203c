#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db_error.h"

namespace velmora::data {

namespace odbc {
class Connection;
class Statement;
}  // namespace odbc

class ConnectionTransaction;
class RecordSet;
struct RowIdentity;

// Whether a record set may write its rows. A read-only one reads no row identity,
// which a result that is only shown does not need.
enum class Access { Updatable, ReadOnly };

// Names one row of a record set; setting it makes that row current again.
struct RecordBookmark {
  std::size_t row = 0;
  bool operator==(const RecordBookmark&) const = default;
};

// The texts of rows a record set read, kept for as long as this is: after the
// record set moved on, wrote or closed too. What a view of a result holds instead
// of a copy of it.
class RowTexts {
 public:
  std::size_t rows() const noexcept { return rows_.size(); }
  // Column `column` of the result in row `row` (both 0-based); std::nullopt for NULL.
  std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;

 private:
  friend class RecordSet;
  std::shared_ptr<const void> arena_;
  std::vector<const char*> rows_;
  std::size_t storedColumns_ = 0;
  std::size_t firstColumn_ = 0;  // 1 where each row's identity comes first
};

// One column of the current row: a view, valid while its record set is.
class Field {
 public:
  const std::string& Name() const;
  // The value as text; std::nullopt for NULL. Throws DbError without a current row.
  std::optional<std::string> Value() const;
  // The same value without a copy, for reading many values fast. The view is valid
  // until the record set moves, writes, sets a value or closes.
  std::optional<std::string_view> View() const;
  // Sets the value of the current row (or of the row begun by AddNew), std::nullopt
  // for NULL; stored by Update.
  void SetValue(std::optional<std::string> value);

 private:
  friend class RecordSet;
  Field(RecordSet& records, std::size_t position) : records_(&records), position_(position) {}
  RecordSet* records_;
  std::size_t position_;
};

// The result of a SELECT, read in full when it opens: a snapshot, so later changes
// by others are not seen. Scrollable and updatable through its own INSERT, UPDATE
// and DELETE on the SELECT's base table, every value bound as a parameter, on its
// own connection, which it holds while open.
//
// Writes name the row they read. A plain SELECT ("select …", not DISTINCT) whose
// columns come from one table is read with each row's identity (SQLite rowid,
// PostgreSQL ctid), and Update and Delete touch that row and no other, whichever
// columns were read. Any other result (a join, DISTINCT, an aggregate, a statement
// that is not a SELECT) is read-only.
//
// Writes use optimistic locking too: the row must still hold every value this
// record set read (NULL-aware), else the write is refused with
// DbError::Category::Conflict. A write that fails leaves the database and the
// record set as they were; the values set for it are dropped either way. When a
// failed commit or rollback leaves a transaction that cannot be ended cleanly, the
// connection is closed so that it holds no lock: the rows stay readable, and every
// later write throws DbError::Category::ConnectionLost.
//
// What throws (always DbError): Open; AddNew, Update and Delete when they fail or
// the record set is read-only or closed; Bookmark, Field::Value and Field::SetValue
// without a current row; SetBookmark for a deleted row or one this record set
// lacks; Fields for a column it lacks or once closed. Moves, Eof, Bof, the counts,
// IsOpen and Close never throw. A move discards values set but not yet stored.
// Deleted rows are skipped by moves and not counted; the position stays on a
// deleted row until the next move or bookmark set.
class RecordSet {
 public:
  // Executes `sql` with `params` bound and reads every row. Throws DbError.
  static std::unique_ptr<RecordSet> Open(std::shared_ptr<odbc::Connection> connection,
                                         const std::string& sql,
                                         const std::vector<std::string>& params,
                                         Access access = Access::Updatable);
  ~RecordSet();
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  // EOF and BOF: the position is past the last row, before the first, or there
  // is no row at all. (EOF itself is a macro of the C library.)
  bool Eof() const noexcept;
  bool Bof() const noexcept;

  void MoveFirst() noexcept;
  void MoveLast() noexcept;
  void MoveNext() noexcept;
  void MovePrevious() noexcept;

  std::size_t RecordCount() const noexcept { return liveCount_; }
  std::size_t FieldCount() const noexcept { return columns_.size(); }

  // Throws DbError when there is no current row.
  RecordBookmark Bookmark() const;
  // Throws DbError for a bookmark of a deleted row or of a row this record set lacks.
  void SetBookmark(RecordBookmark bookmark);

  // By zero-based position, or by column name in any letter case. Throws DbError
  // for a position or name that the record set does not have.
  Field Fields(std::size_t position);
  Field Fields(std::string_view name);

  // Begins a new row; values set next fill it, Update stores it. Delete is refused
  // until then.
  void AddNew();
  // Stores the row begun by AddNew (it becomes current) or the values set on the
  // current row. Without pending values it does nothing.
  void Update();
  // Removes the current row from the database at once.
  void Delete();
  // Lets go of the rows and the connection, rolling back a transaction left open.
  void Close() noexcept;
  bool IsOpen() const noexcept { return connection_ != nullptr; }

  // The texts of the rows from the current one to EOF, deleted rows left out, where
  // it leaves the record set (values set but not stored are dropped, as by a move).
  RowTexts TextsToEof() noexcept;

  // The approximate number of bytes this record set keeps for its rows.
  std::size_t MemoryFootprint() const;

 private:
  friend class Field;
  friend class Transaction;

  struct Column {
    std::string name;
    std::string baseName;
  };
  enum class Pending { None, Edit, Add };
  struct UndoEntry {
    std::size_t row;
    const char* blob;
    bool deleted;
  };
  struct Snapshot {
    std::size_t rows;
    std::size_t liveCount;
    long position;
    std::vector<UndoEntry> journal;
  };

  using Values = std::vector<std::optional<std::string>>;

  explicit RecordSet(std::shared_ptr<odbc::Connection> connection);

  void readColumns(odbc::Statement& statement);
  void findBaseNames();
  // With `restartable`, throws odbc::LongValueLost where the driver cut a value off.
  void readRows(odbc::Statement& statement, bool restartable);
  void dropRows() noexcept;
  std::size_t storedColumns() const noexcept { return columns_.size() + (identity_ ? 1 : 0); }
  const char* storeRow(const Values& values, const std::optional<std::string>& identity);
  const char* storeBlob(const std::vector<std::uint32_t>& marks, std::string_view text);
  // The same with room for `textSize` bytes of text, which `text` then points at.
  const char* placeBlob(const std::vector<std::uint32_t>& marks, std::size_t textSize, char*& text);
  // A column of the result, by position; the identity; a column of the row as stored.
  std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;
  std::optional<std::string> rowIdentity(std::size_t row) const;
  std::optional<std::string_view> storedCell(std::size_t row, std::size_t column) const;
  Values rowValues(std::size_t row) const;
  std::size_t currentRow() const;
  std::size_t requireOpenColumn(std::size_t position) const;
  void setValue(std::size_t position, std::optional<std::string> value);
  void discardPending() noexcept;
  void remember(std::size_t row);
  void requireUpdatable();
  std::string rowCondition(std::size_t row, Values& params) const;
  std::optional<std::string> writeOne(const std::string& sql, const Values& params,
                                      bool returnsIdentity);
  std::optional<std::string> insertPending();
  std::optional<std::string> updatePending(std::size_t row);

  void beginTransaction();
  void endTransaction(bool commit);
  void restore(const Snapshot& snapshot) noexcept;

  std::shared_ptr<odbc::Connection> connection_;
  // The statement read; its base table and column names are found on the first
  // write (an empty table: the rows are not of one table).
  std::string sql_;
  Values params_;
  bool readOnly_ = false;
  bool baseNamesFound_ = false;
  std::string table_;
  std::vector<Column> columns_;
  // How this engine names a row; null when the rows were read without it.
  const RowIdentity* identity_ = nullptr;

  // Each row is one blob in the arena: per column a 32-bit end offset (top bit:
  // NULL), then the UTF-8 text of every column; the row's identity, when read,
  // comes first. A blob is never changed once stored; RowTexts share the arena.
  struct Arena {
    std::vector<std::unique_ptr<char[]>> chunks;
  };
  std::shared_ptr<Arena> arena_ = std::make_shared<Arena>();
  std::size_t chunkUsed_ = 0;
  std::size_t chunkSize_ = 0;
  std::size_t arenaBytes_ = 0;
  std::vector<const char*> rows_;
  std::vector<bool> deleted_;
  std::size_t liveCount_ = 0;
  long position_ = 0;

  Pending pending_ = Pending::None;
  std::vector<std::optional<std::string>> pendingValues_;

  std::optional<Snapshot> transaction_;
  std::unique_ptr<ConnectionTransaction> ending_;
};

// Makes several writes of one record set atomic: the database and the record set
// both go back to where they were unless Commit is called and succeeds (a failed
// Commit rolls both back and throws). Not nestable; must not outlive its record set.
class Transaction {
 public:
  explicit Transaction(RecordSet& records);
  // A transaction of statements alone on `connection`, writing `table` (its name as
  // the schema spells it): for writes that need no record set's rows. Records() is
  // then nullptr. Throws DbError when it cannot begin.
  Transaction(std::shared_ptr<odbc::Connection> connection, std::string table);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();
  void Rollback();

  // Runs `sql` with `params` bound on the record set's connection, as part of this
  // transaction, and drops any rows it gives. The record set's rows do not show
  // what the statement changed. Throws DbError; the transaction is then to be
  // rolled back.
  void Execute(const std::string& sql, const std::vector<std::string>& params);

  // Taken before the transaction's other statements: waits until no other
  // transaction holds `key` of the record set's table, then holds it until this
  // one ends. Transactions that take the same key so run one after the other, and
  // the statements after the lock see what the one before committed (PostgreSQL
  // under its default READ COMMITTED; a stricter isolation refuses instead, with
  // category Transaction). PostgreSQL locks the key alone (and waits for a writer
  // holding the whole table, see data/key_lock.h); SQLite, which lets one
  // connection write at a time, takes the database's write lock. Throws DbError
  // when the wait outlasts the data source's lock timeout.
  void LockKey(const std::string& key);
  // LockKey for each of `keys`, in few statements.
  void LockKeys(const std::vector<std::string>& keys);

  // Reads `sql` with `params` bound on the record set's connection, as part of this
  // transaction: after LockKey it sees what the lock's holder before committed, as
  // a check of that key must. The rows are read-only. Throws DbError.
  std::unique_ptr<RecordSet> Query(const std::string& sql, const std::vector<std::string>& params);

  // The record set whose writes this transaction holds; nullptr for one of
  // statements alone.
  RecordSet* Records() const { return records_; }

 private:
  bool open() const;
  odbc::Connection& connection() const;
  const std::string& table() const;

  RecordSet* records_ = nullptr;
  // A transaction of statements alone: its connection, table and end.
  std::shared_ptr<odbc::Connection> connection_;
  std::string table_;
  std::unique_ptr<ConnectionTransaction> ending_;
};

}  // namespace velmora::data
