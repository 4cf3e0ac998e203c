/*
 * Wraps a write in a check of the user's right before it and log rows after it, all on the
 * caller's transaction. The kind of write decides what is read before and after the callback runs,
 * and so what the log can say. Log rows are gathered in memory during the write and inserted in
 * blocks once it has succeeded. The callback and the gate share the transaction's record set, so
 * its current row matters to both.
 */
#include "write_gate.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "change_log.h"
#include "plan_store.h"
#include "record_set.h"
#include "roles.h"
#include "table_descriptor.h"

namespace velmora::data {

namespace {

// Names the action both for the permission check and, in effect, for the log. The switch has no
// default, and the return after it serves a value outside the enumerators.
const char* actionOf(WriteKind kind) {
  switch (kind) {
    case WriteKind::Add:
      return action::kAdd;
    case WriteKind::Change:
    case WriteKind::Replace:
    case WriteKind::SaveSheet:
      return action::kEdit;
    case WriteKind::Delete:
      return action::kDelete;
    case WriteKind::ReplacePlan:
      return action::kReplace;
    case WriteKind::Promote:
      return action::kPromote;
  }
  return action::kEdit;
}

std::string joined(const std::vector<std::string>& key) {
  std::string text;
  // Puts a slash between the parts and none in front: {"3", "7"} gives "3/7", and an empty key
  // gives an empty text.
  for (std::size_t i = 0; i < key.size(); ++i) text += (i ? "/" : "") + key[i];
  return text;
}

// The current row of `records` in the table's column order; a column the record set
// did not read is NULL.
LoggedValues currentRow(RecordSet& records, const TableDescriptor& table) {
  LoggedValues values;
  for (const char* column : table.columns) {
    try {
      values.push_back(records.Fields(column).Value());
    } catch (const DbError& error) {
      // Only a column that was not read becomes NULL. Any other database error goes on to the
      // caller, so that a failed read is not logged as an empty value.
      if (error.fact() != DbError::Fact::NoSuchColumn) throw;
      values.emplace_back();
    }
  }
  return values;
}

// Every live row of a sheet's record set by its position, which writes keep.
std::map<std::size_t, LoggedValues> allRows(RecordSet& records, const TableDescriptor& table) {
  // Moves the record set through all its rows and leaves it at the end, so the caller cannot count
  // on its former current row.
  std::map<std::size_t, LoggedValues> rows;
  for (records.MoveFirst(); !records.Eof(); records.MoveNext())
    rows.emplace(records.Bookmark().row, currentRow(records, table));
  return rows;
}

// Queries through the transaction, so a call before the write and one after it give the two course
// lists that the log sets side by side.
std::string planCourses(Transaction& transaction, const std::string& grade) {
  const auto plan = transaction.Query(kPlanCourses, {grade});
  std::string courses;
  for (; !plan->Eof(); plan->MoveNext())
    courses += (courses.empty() ? "" : "、") + plan->Fields(0).Value().value_or("");
  return "course_Name: " + courses;
}

// Keeps references to the transaction and the table, so both must outlive it. Rows not flushed are
// dropped with the object.
class Log {
 public:
  Log(Transaction& transaction, const TableDescriptor& table)
      : transaction_(transaction), table_(table) {}

  // Held until flush(), which writes them a block of rows per statement.
  void write(const std::string& key, const char* action, std::string oldValues,
             std::string newValues) {
    pending_.push_back({table_.name, key, action, std::move(oldValues), std::move(newValues)});
  }

  void flush() {
    // The last block takes what is left: if a block held 100 rows, 250 would go out as 100, 100
    // and 50. With nothing pending no statement runs.
    for (std::size_t start = 0; start < pending_.size(); start += kChangesPerInsert) {
      const ChangeRows rows =
          InsertChanges(pending_.data() + start,
                        std::min(kChangesPerInsert, pending_.size() - start), ActingUser().user);
      transaction_.Execute(rows.sql, rows.values);
    }
    pending_.clear();
  }

  void added(const LoggedValues& row) {
    write(RowKey(table_.name, table_.columns, row), action::kAdd, {},
          AllColumns(table_.columns, row));
  }

  void edited(const LoggedValues& before, const LoggedValues& after) {
    const ChangedValues changed = ChangedColumns(table_.columns, before, after);
    if (changed.newValues.empty()) return;  // stored as it was: nothing changed
    // The key comes from the row after the write, so a record whose key changed is logged under
    // its new key.
    write(RowKey(table_.name, table_.columns, after), action::kEdit, changed.oldValues,
          changed.newValues);
  }

 private:
  Transaction& transaction_;
  const TableDescriptor& table_;
  std::vector<Change> pending_;
};

// Makes the write and gathers its log rows in `log`.
void writeAndLog(Transaction& transaction, const WriteIntent& intent, const std::string& key,
                 const std::function<void()>& write, Log& log) {
  const TableDescriptor& table = intent.table;
  // Only a sheet's save may be made by statements alone.
  RecordSet* const records = transaction.Records();
  // The cases below dereference records without asking again, and only the sheet's case handles
  // null.
  if (!records && intent.kind != WriteKind::SaveSheet) throw DbError(DbError::Fact::NotPlainSelect);
  switch (intent.kind) {
    case WriteKind::Add:
      write();
      // The new row is read back from the record set, so the write must leave it on that row.
      log.added(currentRow(*records, table));
      return;
    case WriteKind::Change:
    case WriteKind::Replace: {
      const LoggedValues before = currentRow(*records, table);
      write();
      log.edited(before, currentRow(*records, table));
      return;
    }
    case WriteKind::Delete: {
      // Read first, because once the row is deleted its values can no longer be taken from the
      // record set.
      const LoggedValues before = currentRow(*records, table);
      write();
      log.write(key, action::kDelete, AllColumns(table.columns, before), {});
      return;
    }
    case WriteKind::ReplacePlan: {
      std::string before = planCourses(transaction, key);
      write();
      log.write(key, action::kReplace, std::move(before), planCourses(transaction, key));
      return;
    }
    case WriteKind::Promote:
      // Many rows of several tables: one line for the year.
      write();
      log.write(key, action::kPromote, {}, "graduate_Year: " + key);
      return;
    case WriteKind::SaveSheet: {
      // One row per result: the sheet changes rows where they stand and appends new ones.
      if (!records) {
        write();
      } else {
        // Positions pair the rows: one found both before and after is compared column by column,
        // one found only after is logged as added. With positions 1 and 2 before and 1 to 3 after,
        // row 3 is the addition.
        const auto before = allRows(*records, table);
        write();
        for (const auto& [row, values] : allRows(*records, table)) {
          const auto old = before.find(row);
          if (old == before.end())
            log.added(values);
          else
            log.edited(old->second, values);
        }
      }
      for (const LoggedValues& values : intent.appended) log.added(values);
      return;
    }
  }
}

}  // namespace

void PassWrite(Transaction& transaction, const WriteIntent& intent,
               const std::function<void()>& write) {
  const std::string key = joined(intent.key);
  // Stands ahead of the write, so that a throw here leaves every row unchanged.
  RequireWrite(intent.table.name, actionOf(intent.kind), key, intent.kind == WriteKind::SaveSheet);
  Log log(transaction, intent.table);
  writeAndLog(transaction, intent, key, write, log);
  // Reached only when the write did not throw. A failure here also reaches the caller, whose
  // rollback then takes the write back with its log.
  log.flush();
}

}  // namespace velmora::data
