#pragma once

#include <stdexcept>
#include <string>

namespace velmora::data {

// The one error type of the data layer. The category does not depend on the
// engine: it comes from the SQLSTATE and the native code through the one table in
// db_error.cpp, plus Conflict for a row that optimistic locking could no longer
// find and Usage for a misuse the layer itself detects.
//
// What the layer itself finds is a fact, with its detail (the column, the engine):
// the layer states it, and whoever shows it to a person words it. what() then is
// a plain English description for logs and tests. An error that a driver reports
// has no fact; what() is the driver's own text.
class DbError : public std::runtime_error {
 public:
  enum class Category {
    Connection,      // no connection could be made: configuration, login, server unreachable
    ConnectionLost,  // an open connection broke; what it had not committed is gone
    Constraint,      // the database refused the values
    Transaction,     // blocked by another user's lock, deadlock, serialization
    Conflict,        // the row read is no longer as it was read
    Refused,         // the acting user's role may not make this write
    Usage,
    Other  // stays last: tests go through every category up to it
  };

  enum class Fact {
    None,                // reported by the driver
    RowChanged,          // Conflict: the row no longer holds what was read, or is gone
    ConnectionClosed,    // ConnectionLost: closed after a transaction that could not end
    NoCurrentRow,        // the position is before the first row, after the last, or none
    RowDeleted,          // the current or bookmarked row was deleted through the record set
    ForeignBookmark,     // the bookmark names no row of this record set
    RecordSetClosed,     // used after Close
    NoSuchColumn,        // detail: the name asked for
    ColumnOutOfRange,    // detail: the zero-based position asked for
    ReadOnly,            // opened read-only
    NotOneTable,         // its columns come from more than one table
    NotPlainSelect,      // not a plain SELECT of one table, so no row identity was read
    UnsavedNewRow,       // Delete while a row begun by AddNew is not stored
    NewRowUnidentified,  // the database gave no identity for the row just stored
    NestedTransaction,   // a transaction begun inside another
    TransactionEnded,    // used after Commit or Rollback
    NoRight,             // Refused: the acting role may not write this; detail: the table
    LastAdministrator,   // Refused: the change would leave no 管理员
    LockUnsupported,     // detail: the engine, which has no key lock; stays last (as Other)
  };

  DbError(Category category, std::string sqlState, long nativeCode, const std::string& message)
      : std::runtime_error(message),
        category_(category),
        sqlState_(std::move(sqlState)),
        nativeCode_(nativeCode) {}

  // A fact the layer found; the category and SQLSTATE follow from it.
  explicit DbError(Fact fact, std::string detail = {});

  // An error that the layer itself detects, not the driver, with no fact of its own.
  static DbError usage(const std::string& message) {
    return {Category::Usage, "HY000", 0, message};
  }

  static Category categoryOf(const std::string& sqlState, long nativeCode);

  // The same error with `message` as its description: for taking a secret out.
  DbError withMessage(const std::string& message) const;

  Category category() const { return category_; }
  const std::string& sqlState() const { return sqlState_; }
  long nativeCode() const { return nativeCode_; }
  Fact fact() const { return fact_; }
  const std::string& detail() const { return detail_; }

 private:
  Category category_;
  std::string sqlState_;
  long nativeCode_;
  Fact fact_ = Fact::None;
  std::string detail_;
};

}  // namespace velmora::data
