#pragma once

// The one door of every write. Each write path of every store (add, change,
// replace, delete, replace a plan, save a sheet) passes through PassWrite inside
// the transaction that makes it, before the first row changes: what a write must
// answer to (the user's right to make it) is asked there, and what it leaves
// behind besides its rows (a line of the change log) is written there, in the
// same transaction, so it stands or falls with the write.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::data {

class Transaction;
struct TableDescriptor;

enum class WriteKind {
  Add,          // a new record
  Change,       // a record changed where it stands
  Replace,      // a record deleted and one built from it appended
  Delete,       // a record deleted
  ReplacePlan,  // a grade's plan deleted and stored anew
  SaveSheet,    // a score sheet's changed results
  Promote,      // a school year's promotion: every class, the graduates and their classes
};

struct WriteIntent {
  const TableDescriptor& table;
  WriteKind kind;
  // The key of the record written: the new key of an add, change or replace, the
  // deleted record's key, the grade of a plan; empty for a sheet, whose rows are
  // many; the graduating year of a promotion.
  std::vector<std::string> key;
  // A sheet's new rows that its write stores by statement, not through the record
  // set, each in the table's column order: logged as added once the write is made.
  std::vector<std::vector<std::optional<std::string>>> appended = {};
};

// Runs `write`, which makes the write's changes in `transaction`. Throws what
// `write` throws, and DbError; the caller then rolls back.
void PassWrite(Transaction& transaction, const WriteIntent& intent,
               const std::function<void()>& write);

}  // namespace velmora::data
