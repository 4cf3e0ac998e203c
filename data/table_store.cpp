/*
 * Looks up a record's key and writes the record in one transaction. Add, Replace and Change work
 * out the key, open the transaction, take the key's lock and look the key up, then pass the write
 * through the gate and commit. Replace and Change skip the lock and lookup when the key is
 * unchanged, and Delete has neither. A taken key returns before the write and the commit.
 */
#include "table_store.h"

#include "key_lock.h"
#include "text.h"
#include "write_gate.h"

namespace velmora::data {

namespace {

bool trimmedMatch(const TableDescriptor& table) {
  return table.rules.keyMatch == KeyMatch::Trimmed;
}

}  // namespace

TableStore::TableStore(const TableDescriptor& table, std::string allRows, std::string keyRows)
    : table_(table), allRows_(std::move(allRows)), keyRows_(std::move(keyRows)) {}

const std::string& TableStore::KeyLookup() const {
  return trimmedMatch(table_) ? allRows_ : keyRows_;
}

std::vector<std::string> TableStore::KeyParams(const Key& key) const {
  return trimmedMatch(table_) ? std::vector<std::string>{} : key;
}

// With a bound key the database has already compared, so a row at hand is a match. Otherwise
// blanks around either text are ignored, so a stored " 12 " holds the key "12", and a stored NULL
// matches nothing, not even an empty key.
bool TableStore::HoldsKey(RecordSet& rows, const Key& key) const {
  if (!trimmedMatch(table_)) return !rows.Eof();
  for (; !rows.Eof(); rows.MoveNext()) {
    bool holds = true;
    for (std::size_t i = 0; holds && i < key.size(); ++i) {
      const std::optional<std::string> stored = rows.Fields(table_.rules.key.at(i)).Value();
      holds = stored && TrimBlanks(*stored) == TrimBlanks(key[i]);
    }
    if (holds) return true;
  }
  return false;
}

std::string TableStore::MatchingRows(const std::vector<MatchedColumn>& columns,
                                     const std::string& orderColumn) const {
  // Equality on class_No and containment on student_Name, in that order, give: class_No = ? and
  // student_Name like ? escape '\'.
  std::string conditions;
  for (const MatchedColumn& column : columns)
    conditions += (conditions.empty() ? "" : " and ") + column.column +
                  (column.contains ? " like ? escape '\\'" : " = ?");
  return std::string("select * from ") + table_.name +
         (conditions.empty() ? "" : " where " + conditions) + " order by " + orderColumn;
}

Key TableStore::KeyOf(const ColumnValues& values) const {
  Key key;
  // A key column that the values omit or set to NULL becomes an empty text; if it is named twice,
  // the last value counts.
  for (std::size_t position : table_.rules.key) {
    std::string text;
    for (const ColumnValue& value : values)
      if (EqualsIgnoringAsciiCase(value.column, table_.Column(position)))
        text = value.value.value_or("");
    key.push_back(std::move(text));
  }
  return key;
}

Key TableStore::currentKey(RecordSet& records) const {
  Key key;
  for (std::size_t position : table_.rules.key)
    key.push_back(records.Fields(position).Value().value_or(""));
  return key;
}

bool TableStore::KeyTakenUnderLock(Transaction& transaction, const Key& key) const {
  // The lock comes before the lookup: the other way round, another writer could take the key
  // between the two.
  transaction.LockKey(KeyLockText(key));
  const auto holders = transaction.Query(KeyLookup(), KeyParams(key));
  return HoldsKey(*holders, key);
}

WriteOutcome TableStore::Add(RecordSet& through, const ColumnValues& values) const {
  const Key key = KeyOf(values);
  Transaction transaction(through);
  if (KeyTakenUnderLock(transaction, key)) return WriteOutcome::KeyTaken;
  PassWrite(transaction, {table_, WriteKind::Add, key}, [&] {
    through.AddNew();
    SetValues(through, values);
    through.Update();
  });
  transaction.Commit();
  return WriteOutcome::Written;
}

WriteOutcome TableStore::Replace(RecordSet& records, const ColumnValues& values,
                                 bool keyChanged) const {
  const Key key = KeyOf(values);
  Transaction transaction(records);
  // The current record still holds an unchanged key, so looking it up would report it as taken.
  if (keyChanged && KeyTakenUnderLock(transaction, key)) return WriteOutcome::KeyTaken;
  PassWrite(transaction, {table_, WriteKind::Replace, key}, [&] {
    records.Delete();
    records.AddNew();
    SetValues(records, values);
    records.Update();
  });
  transaction.Commit();
  return WriteOutcome::Written;
}

WriteOutcome TableStore::Change(RecordSet& records, const ColumnValues& values,
                                bool keyChanged) const {
  // Values that leave the key alone need not name it, so it is read from the record, before
  // SetValues runs.
  const Key key = keyChanged ? KeyOf(values) : currentKey(records);
  Transaction transaction(records);
  if (keyChanged && KeyTakenUnderLock(transaction, key)) return WriteOutcome::KeyTaken;
  PassWrite(transaction, {table_, WriteKind::Change, key}, [&] {
    SetValues(records, values);
    records.Update();
  });
  transaction.Commit();
  return WriteOutcome::Written;
}

void TableStore::Delete(RecordSet& records) const {
  Transaction transaction(records);
  // The key is read while the record is still there, ahead of the deletion.
  PassWrite(transaction, {table_, WriteKind::Delete, currentKey(records)},
            [&] { records.Delete(); });
  transaction.Commit();
}

void SetValues(RecordSet& records, const ColumnValues& values) {
  for (const ColumnValue& value : values) records.Fields(value.column).SetValue(value.value);
}

}  // namespace velmora::data
