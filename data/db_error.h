#pragma once

#include <stdexcept>
#include <string>

namespace velmora::data {

// The one error type of the data layer. The category is taken from the SQLSTATE
// class, plus Conflict for a row that optimistic locking could no longer find.
class DbError : public std::runtime_error {
 public:
  enum class Category { Connection, Constraint, Transaction, Conflict, Usage, Other };

  DbError(Category category, std::string sqlState, long nativeCode, const std::string& message)
      : std::runtime_error(message),
        category_(category),
        sqlState_(std::move(sqlState)),
        nativeCode_(nativeCode) {}

  // An error that the layer itself detects, not the driver.
  static DbError usage(const std::string& message) {
    return {Category::Usage, "HY000", 0, message};
  }

  static Category categoryOf(const std::string& sqlState);

  Category category() const { return category_; }
  const std::string& sqlState() const { return sqlState_; }
  long nativeCode() const { return nativeCode_; }

 private:
  Category category_;
  std::string sqlState_;
  long nativeCode_;
};

}  // namespace velmora::data
