#include "db_error.h"

#include <optional>
#include <string_view>

namespace velmora::data {

namespace {

using Category = DbError::Category;

// A row matches a full SQLSTATE, or a class when it gives two characters, and the
// native code when it gives one. The first matching row decides.
struct CategoryRule {
  std::string_view state;
  std::optional<long> native;
  Category category;
};

constexpr CategoryRule kRules[] = {
    // SQLite reports a blocked write as a general error with its own result code.
    {"HY000", 5, Category::Transaction},      // SQLITE_BUSY
    {"HY000", 6, Category::Transaction},      // SQLITE_LOCKED
    {"HY000", 19, Category::Constraint},      // SQLITE_CONSTRAINT
    {"HY000", 14, Category::Connection},      // SQLITE_CANTOPEN: the database file
    {"55P03", {}, Category::Transaction},     // PostgreSQL: lock_timeout expired
    {"40", {}, Category::Transaction},        // serialization failure, deadlock
    {"25", {}, Category::Transaction},        // invalid transaction state
    {"08S01", {}, Category::ConnectionLost},  // communication link failure
    {"08003", {}, Category::ConnectionLost},  // connection does not exist
    {"08007", {}, Category::ConnectionLost},  // connection failure during transaction
    {"57P01", {}, Category::ConnectionLost},  // PostgreSQL: administrator shutdown
    {"57P02", {}, Category::ConnectionLost},  // PostgreSQL: crash shutdown
    {"08", {}, Category::Connection},
    {"28", {}, Category::Connection},     // authorization refused
    {"IM002", {}, Category::Connection},  // data source or driver not found
    {"IM003", {}, Category::Connection},  // driver could not be loaded
    {"23", {}, Category::Constraint},
};

bool matches(const CategoryRule& rule, std::string_view state, long native) {
  bool stateMatches =
      rule.state.size() == 2 ? state.substr(0, 2) == rule.state : state == rule.state;
  return stateMatches && (!rule.native || *rule.native == native);
}

}  // namespace

DbError::Category DbError::categoryOf(const std::string& sqlState, long nativeCode) {
  for (const auto& rule : kRules)
    if (matches(rule, sqlState, nativeCode)) return rule.category;
  return Category::Other;
}

}  // namespace velmora::data
