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
}

class RecordSet;

// Names one row of a record set; setting it makes that row current again.
struct RecordBookmark {
  std::size_t row = 0;
  bool operator==(const RecordBookmark&) const = default;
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

// The result of a SELECT, read in full when it opens: later changes by others are
// not seen (keyset behaviour). Scrollable and updatable through its own INSERT,
// UPDATE and DELETE on the SELECT's base table, every value bound as a parameter,
// on its own connection, which it holds while open.
//
// Writes use optimistic locking: Update and Delete find the row by every value this
// record set read (NULL-aware) and touch exactly one such row. A row changed or
// deleted by someone else meanwhile is refused with DbError::Category::Conflict.
// A write that fails leaves the database and the record set as they were; the
// values set for it are dropped either way.
//
// Moves and bookmarks never throw. A move discards values set but not yet stored.
// Deleted rows are skipped by moves and not counted; the position stays on a
// deleted row until the next move or bookmark set.
class RecordSet {
 public:
  // Executes `sql` with `params` bound and reads every row. Throws DbError.
  static std::unique_ptr<RecordSet> Open(std::shared_ptr<odbc::Connection> connection,
                                         const std::string& sql,
                                         const std::vector<std::string>& params);
  ~RecordSet();
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  // EOF and BOF: the position is past the last row, before the first, or there
  // is no row at all. (EOF itself is a macro of the C library.)
  bool Eof() const;
  bool Bof() const;

  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();

  std::size_t RecordCount() const { return liveCount_; }
  std::size_t FieldCount() const { return columns_.size(); }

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
  // Lets go of the rows and the connection.
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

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

  explicit RecordSet(std::shared_ptr<odbc::Connection> connection);

  const char* storeRow(const std::vector<std::optional<std::string>>& values);
  const char* storeBlob(const std::vector<std::uint32_t>& marks, std::string_view text);
  std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;
  std::vector<std::optional<std::string>> rowValues(std::size_t row) const;
  std::size_t currentRow() const;
  std::size_t requireOpenColumn(std::size_t position) const;
  void setValue(std::size_t position, std::optional<std::string> value);
  void discardPending();
  void remember(std::size_t row);
  std::string rowIdentity() const;
  std::string matchCondition(const std::vector<std::optional<std::string>>& original,
                             std::vector<std::optional<std::string>>& params) const;
  void writeOne(const std::string& sql, const std::vector<std::optional<std::string>>& params);

  void beginTransaction();
  void endTransaction(bool commit);
  void restore(const Snapshot& snapshot);

  std::shared_ptr<odbc::Connection> connection_;
  std::string table_;
  std::vector<Column> columns_;

  // Each row is one blob in the arena: per column a 32-bit end offset (top bit:
  // NULL), then the UTF-8 text of every column.
  std::vector<std::unique_ptr<char[]>> chunks_;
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
};

// Makes several writes of one record set atomic: the database and the record set
// both go back to where they were unless Commit is called. Not nestable; must not
// outlive its record set.
class Transaction {
 public:
  explicit Transaction(RecordSet& records);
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
  // category Transaction). PostgreSQL locks the key alone; SQLite, which lets one
  // connection write at a time, takes the database's write lock. Throws DbError
  // when the wait outlasts the data source's lock timeout.
  void LockKey(const std::string& key);

 private:
  RecordSet* records_;
};

}  // namespace velmora::data
