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

using Fact = DbError::Fact;

Category categoryOfFact(Fact fact) {
  switch (fact) {
    case Fact::RowChanged:
      return Category::Conflict;
    case Fact::ConnectionClosed:
      return Category::ConnectionLost;
    case Fact::NoRight:
    case Fact::LastAdministrator:
      return Category::Refused;
    default:
      return Category::Usage;
  }
}

// For logs and tests; people read the presenter's wording.
std::string describe(Fact fact, const std::string& detail) {
  switch (fact) {
    case Fact::None:
      return "database error";
    case Fact::RowChanged:
      return "the row was changed or deleted by someone else since it was read; nothing written";
    case Fact::ConnectionClosed:
      return "the connection was closed after a transaction that could not be ended; "
             "the record set can no longer write";
    case Fact::NoCurrentRow:
      return "no current row";
    case Fact::RowDeleted:
      return "the row was deleted";
    case Fact::ForeignBookmark:
      return "the bookmark is not of this record set";
    case Fact::RecordSetClosed:
      return "the record set is closed";
    case Fact::NoSuchColumn:
      return "no column named " + detail;
    case Fact::ColumnOutOfRange:
      return "no column at position " + detail;
    case Fact::ReadOnly:
      return "the record set was opened read-only";
    case Fact::NotOneTable:
      return "the record set cannot write: its columns are not of one table";
    case Fact::NotPlainSelect:
      return "the record set cannot write: only a plain SELECT of one table can";
    case Fact::UnsavedNewRow:
      return "the new row is not stored yet and cannot be deleted";
    case Fact::NewRowUnidentified:
      return "the database gave no identity for the new row";
    case Fact::NestedTransaction:
      return "transactions do not nest";
    case Fact::TransactionEnded:
      return "the transaction has ended";
    case Fact::NoRight:
      return "the acting user's role may not write " + detail;
    case Fact::LastAdministrator:
      return "the change would leave no administrator";
    case Fact::LockUnsupported:
      return "no key lock on " + detail;
  }
  return "database error";
}

}  // namespace

DbError::DbError(Fact fact, std::string detail)
    : std::runtime_error(describe(fact, detail)),
      category_(categoryOfFact(fact)),
      sqlState_(fact == Fact::RowChanged         ? "01001"
                : fact == Fact::ConnectionClosed ? "08003"
                                                 : "HY000"),
      nativeCode_(0),
      fact_(fact),
      detail_(std::move(detail)) {}

DbError DbError::withMessage(const std::string& message) const {
  DbError copy(category_, sqlState_, nativeCode_, message);
  copy.fact_ = fact_;
  copy.detail_ = detail_;
  return copy;
}

DbError::Category DbError::categoryOf(const std::string& sqlState, long nativeCode) {
  for (const auto& rule : kRules)
    if (matches(rule, sqlState, nativeCode)) return rule.category;
  return Category::Other;
}

}  // namespace velmora::data
