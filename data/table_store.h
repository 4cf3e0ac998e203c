#pragma once

// A table's store: its statements, the look at its key (first on its own, then
// under the key's lock in the transaction that writes), and its write paths. Each
// write path runs in one transaction on the record set it writes through and
// passes through the write gate (write_gate.h); nothing else writes the table.
// One store per table: class_store.h, course_store.h and their siblings.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record_set.h"
#include "table_descriptor.h"

namespace velmora::data {

// A value for a column, named as the table names it (any letter case); std::nullopt
// writes NULL.
struct ColumnValue {
  std::string column;
  std::optional<std::string> value;
};
using ColumnValues = std::vector<ColumnValue>;

using Key = std::vector<std::string>;

// A column of a query's criteria: equal to its value, or containing it (the value
// a LIKE pattern with \ escaping % and _).
struct MatchedColumn {
  std::string column;
  bool contains = false;
};

enum class WriteOutcome {
  Written,
  KeyTaken,  // another record holds the key now; nothing was written
};

class TableStore {
 public:
  // `allRows` reads every column of every row (with the trailing blank the forms
  // write); `keyRows` the rows holding the key bound to its markers.
  TableStore(const TableDescriptor& table, std::string allRows, std::string keyRows);

  const TableDescriptor& Table() const { return table_; }
  const std::string& AllRows() const { return allRows_; }
  const std::string& KeyRows() const { return keyRows_; }

  // The lookup that tells whether a stored record holds a key, with the key's
  // parameters: a key matched trimmed is looked for among every row, a bound one
  // with its texts bound.
  const std::string& KeyLookup() const;
  std::vector<std::string> KeyParams(const Key& key) const;
  // Whether `rows`, read by KeyLookup with KeyParams(key), hold `key`. Walks them
  // from where they stand. Throws DbError.
  bool HoldsKey(RecordSet& rows, const Key& key) const;
  // The rows whose `columns` match the values bound to their markers, in that
  // order (every row when there is none), ordered by `orderColumn`: what a query
  // form's ticked criteria select.
  std::string MatchingRows(const std::vector<MatchedColumn>& columns,
                           const std::string& orderColumn) const;
  // The key of a record with these values.
  Key KeyOf(const ColumnValues& values) const;

  // Takes the key's lock in `transaction` and looks it up again: true when a stored
  // record holds it. Throws DbError.
  bool KeyTakenUnderLock(Transaction& transaction, const Key& key) const;

  // The write paths. Each throws DbError, having written nothing. A record set's
  // rows show what it wrote.
  //
  // Appends a record through `through`, unless its key is taken.
  WriteOutcome Add(RecordSet& through, const ColumnValues& values) const;
  // Deletes the current record and appends one with `values` (the columns not
  // named are left NULL). With `keyChanged` the new key is looked up under its
  // lock first.
  WriteOutcome Replace(RecordSet& records, const ColumnValues& values, bool keyChanged) const;
  // Changes the named columns of the current record where it stands.
  WriteOutcome Change(RecordSet& records, const ColumnValues& values, bool keyChanged) const;
  // Deletes the current record.
  void Delete(RecordSet& records) const;

 private:
  // The current record's key.
  Key currentKey(RecordSet& records) const;

  const TableDescriptor& table_;
  std::string allRows_;
  std::string keyRows_;
};

// Sets the named columns of the current row (or of the row begun by AddNew).
void SetValues(RecordSet& records, const ColumnValues& values);

}  // namespace velmora::data
