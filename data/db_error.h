#pragma once

#include <stdexcept>
#include <string>

namespace velmora::data {

// The one error type of the data layer. The category does not depend on the
// engine: it comes from the SQLSTATE and the native code through the one table in
// db_error.cpp, plus Conflict for a row that optimistic locking could no longer
// find and Usage for a misuse the layer itself detects.
class DbError : public std::runtime_error {
 public:
  enum class Category {
    Connection,      // no connection could be made: configuration, login, server unreachable
    ConnectionLost,  // an open connection broke; what it had not committed is gone
    Constraint,      // the database refused the values
    Transaction,     // blocked by another user's lock, deadlock, serialization
    Conflict,        // the row read is no longer as it was read
    Usage,
    Other  // stays last: tests go through every category up to it
  };

  DbError(Category category, std::string sqlState, long nativeCode, const std::string& message)
      : std::runtime_error(message),
        category_(category),
        sqlState_(std::move(sqlState)),
        nativeCode_(nativeCode) {}

  // An error that the layer itself detects, not the driver.
  static DbError usage(const std::string& message) {
    return {Category::Usage, "HY000", 0, message};
  }

  static Category categoryOf(const std::string& sqlState, long nativeCode);

  Category category() const { return category_; }
  const std::string& sqlState() const { return sqlState_; }
  long nativeCode() const { return nativeCode_; }

 private:
  Category category_;
  std::string sqlState_;
  long nativeCode_;
};

}  // namespace velmora::data
