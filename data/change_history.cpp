/*
 * Turns the stored change log into records and can reverse one of them. Reading builds a single
 * query from the criteria given. Undoing first rejects changes it cannot reverse, then takes the
 * key lock, looks for later log rows on the same record, and lets an Undo helper write the
 * reversal. The helper reports an outcome and does not commit; only a successful outcome gets a
 * log row of its own and a commit. The reversal's conditions compare the record with what the log
 * says it should hold, so an edit made outside the log is noticed too.
 */
#include "change_history.h"

#include <algorithm>

#include "change_log.h"
#include "connection_transaction.h"
#include "key_lock.h"
#include "module1.h"
#include "odbc.h"
#include "roles.h"
#include "schema.h"
#include "table_rows.h"
#include "text.h"

namespace velmora::data {

namespace {

using Values = std::vector<std::optional<std::string>>;

// LIKE's own characters in a keyword, escaped with '!'.
std::string likePattern(const std::string& keyword) {
  // The keyword "50%_a" becomes "%50!%!_a%". ReadChanges names '!' as the escape character in its
  // query, and the two must agree.
  std::string pattern = "%";
  for (char c : keyword) {
    if (c == '%' || c == '_' || c == '!') pattern += '!';
    pattern += c;
  }
  return pattern + "%";
}

// The match is exact, case included. A null result makes UndoChange answer NotUndoable, and the
// table name put into its SQL comes from the definition found here.
const TableDefinition* recordTable(const std::string& name) {
  for (const auto& table : Tables())
    if (name == table.name) return &table;
  return nullptr;
}

// "2000期中/1001/语文" with three parts gives three values. A key value that itself holds a slash
// gives a wrong count, and the empty result says that the key cannot be told apart. An empty key
// with one part still gives one empty value.
std::vector<std::string> splitKey(const std::string& key, std::size_t parts) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (std::size_t at = key.find('/'); at != std::string::npos; at = key.find('/', start)) {
    values.push_back(key.substr(start, at - start));
    start = at + 1;
  }
  values.push_back(key.substr(start));
  if (values.size() != parts) return {};
  return values;
}

// Gives "exam_No = ? and student_ID = ?" and so on, so the values must be bound in the order of
// `keyColumns`.
std::string keyCondition(const std::vector<const char*>& keyColumns) {
  std::string condition;
  for (const char* column : keyColumns)
    condition += std::string(condition.empty() ? "" : " and ") + column + " = ?";
  return condition;
}

bool anyRow(odbc::Connection& connection, const std::string& sql, const Values& values) {
  odbc::Statement statement(connection);
  statement.execute(sql, values);
  bool found = false;
  ForEachRow(statement, [&](const Row&) { found = true; });
  return found;
}

// Runs a write and tells whether it touched exactly one row.
bool touchedOne(odbc::Connection& connection, const std::string& sql, const Values& values) {
  // No row touched means that the conditions no longer match the record. Several rows count as a
  // failure too: UndoChange then returns without committing, which takes the write back.
  odbc::Statement statement(connection);
  return statement.execute(sql, values) && statement.rowCount() == 1;
}

// An empty list stands for log text that could not be read, and a missing value for one that was
// cut or is a password. Either refuses the whole undo, so a record is not restored in part.
bool allRestorable(const std::vector<LoggedColumn>& columns) {
  return !columns.empty() && std::all_of(columns.begin(), columns.end(),
                                         [](const LoggedColumn& c) { return c.value.has_value(); });
}

// Holds references to UndoChange's own objects, so it must not outlive that call. Its writes rely
// on the caller's key lock and transaction.
struct Undo {
  odbc::Connection& connection;
  const LoggedChange& change;
  const TableDefinition& table;
  const std::vector<const char*>& keyColumns;
  std::vector<std::string> key;

  Values keyValues() const { return Values(key.begin(), key.end()); }

  bool keyTaken(const std::vector<std::string>& values) const {
    return anyRow(connection,
                  std::string("select 1 from ") + table.name + " where " + keyCondition(keyColumns),
                  Values(values.begin(), values.end()));
  }

  // Every logged column goes into the delete's condition, not just the key, so a record altered
  // since it was added is left alone and reported as ChangedSince.
  UndoOutcome removeAdded() const {
    const auto added = ReadColumns(change.newValues);
    if (!allRestorable(added)) return UndoOutcome::NotUndoable;
    std::string condition;
    Values values;
    for (const LoggedColumn& column : added) {
      condition += (condition.empty() ? "" : " and ") + column.column + " = ?";
      values.push_back(column.value);
    }
    return touchedOne(connection, std::string("delete from ") + table.name + " where " + condition,
                      values)
               ? UndoOutcome::Undone
               : UndoOutcome::ChangedSince;
  }

  UndoOutcome addDeleted() const {
    const auto deleted = ReadColumns(change.oldValues);
    if (!allRestorable(deleted)) return UndoOutcome::NotUndoable;
    // Asked before the insert, so that a key in use becomes an outcome the caller can show and not
    // a database error.
    if (keyTaken(key)) return UndoOutcome::KeyTaken;
    std::string columns, markers;
    Values values;
    for (const LoggedColumn& column : deleted) {
      columns += (columns.empty() ? "" : ", ") + column.column;
      markers += markers.empty() ? "?" : ", ?";
      values.push_back(column.value);
    }
    odbc::Statement insert(connection);
    insert.execute(
        std::string("insert into ") + table.name + " (" + columns + ") values (" + markers + ")",
        values);
    return UndoOutcome::Undone;
  }

  // Sets the edited columns back where the record still holds what the edit stored;
  // `restoredKey` becomes the key the record has again.
  UndoOutcome revertEdit(std::vector<std::string>& restoredKey) const {
    const auto before = ReadColumns(change.oldValues);
    const auto after = ReadNewColumns(change.oldValues, change.newValues);
    if (!allRestorable(before) || !allRestorable(after)) return UndoOutcome::NotUndoable;
    // The logged key is the one the record has after the edit. If an edit turned student_ID 1001
    // into 1002, the record is found under 1002 and `restoredKey` becomes 1001.
    restoredKey = key;
    for (std::size_t k = 0; k < keyColumns.size(); ++k)
      for (const LoggedColumn& column : before)
        if (EqualsIgnoringAsciiCase(column.column, keyColumns[k])) restoredKey[k] = *column.value;
    // When the key does not change, the record itself holds it, and the check would wrongly report
    // it as taken.
    if (restoredKey != key && keyTaken(restoredKey)) return UndoOutcome::KeyTaken;
    std::string assignments, condition = keyCondition(keyColumns);
    Values values;
    for (const LoggedColumn& column : before) {
      assignments += (assignments.empty() ? "" : ", ") + column.column + " = ?";
      values.push_back(column.value);
    }
    // Values follow the order of the markers: old values for SET, then the key, then the new
    // values. Undoing A → B in one column binds A, the key, B.
    values.insert(values.end(), key.begin(), key.end());
    for (const LoggedColumn& column : after) {
      condition += " and " + column.column + " = ?";
      values.push_back(column.value);
    }
    return touchedOne(
               connection,
               std::string("update ") + table.name + " set " + assignments + " where " + condition,
               values)
               ? UndoOutcome::Undone
               : UndoOutcome::ChangedSince;
  }
};

std::string joinedKey(const std::vector<std::string>& key) {
  std::string text;
  for (std::size_t i = 0; i < key.size(); ++i) text += (i ? "/" : "") + key[i];
  return text;
}

// What an undo's row says first: the change it undid.
std::string undoNote(const LoggedChange& change) {
  // UndoChange looks for this text at the start of an undo row's new values, so a new wording
  // would hide the undos already logged. The text after the number keeps change 12 from matching
  // 123.
  return "撤销第 " + change.number + " 条（" + change.action + "）";
}

}  // namespace

std::vector<LoggedChange> ReadChanges(const ChangeCriteria& criteria) {
  // The condition that is always true lets each criterion below add itself with " and", whichever
  // come first. Each one must append its marker and its value together.
  std::string sql =
      "select change_No, changed_At, user_ID, table_Name, row_Key, action, old_Values, "
      "new_Values from change_Log where 1 = 1";
  std::vector<std::string> params;
  if (criteria.from) {
    sql += " and changed_At >= ?";
    // The times make both days count in full: the same date in `from` and `to` covers that day
    // from 00:00:00 to 23:59:59.
    params.push_back(*criteria.from + " 00:00:00");
  }
  if (criteria.to) {
    sql += " and changed_At <= ?";
    params.push_back(*criteria.to + " 23:59:59");
  }
  if (criteria.user) {
    sql += " and user_ID = ?";
    params.push_back(*criteria.user);
  }
  if (criteria.table) {
    sql += " and table_Name = ?";
    params.push_back(*criteria.table);
  }
  if (criteria.keyword) {
    sql += " and row_Key like ? escape '!'";
    params.push_back(likePattern(*criteria.keyword));
  }
  sql += " order by change_No desc";
  std::vector<LoggedChange> changes;
  auto records = Query(sql, params, Access::ReadOnly);
  for (; !records->Eof(); records->MoveNext()) {
    const auto text = [&](std::size_t i) { return records->Fields(i).Value().value_or(""); };
    // Filled by position: the order of the selected columns must stay that of LoggedChange's
    // members. NULL reads as empty text.
    LoggedChange change{text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7)};
    // LIKE ignores the case of ASCII letters on one engine: the keyword is exact.
    if (criteria.keyword && change.rowKey.find(*criteria.keyword) == std::string::npos) continue;
    changes.push_back(std::move(change));
  }
  return changes;
}

std::vector<std::string> LoggedUsers() {
  std::vector<std::string> users;
  auto records =
      Query("select distinct user_ID from change_Log order by user_ID", {}, Access::ReadOnly);
  for (; !records->Eof(); records->MoveNext())
    if (auto user = records->Fields(0).Value(); user && !user->empty()) users.push_back(*user);
  return users;
}

UndoOutcome UndoChange(const LoggedChange& change) {
  const bool undoable = change.action == action::kAdd || change.action == action::kEdit ||
                        change.action == action::kDelete;
  const TableDefinition* table = recordTable(change.table);
  if (!undoable || !table || EqualsIgnoringAsciiCase(change.table, "gradecourse_Info"))
    return UndoOutcome::NotUndoable;
  // The right is checked before a connection is opened or a lock taken, but after the changes that
  // nobody can undo are sorted out.
  RequireWrite(change.table, action::kUndo, change.rowKey);
  const auto& keyColumns = KeyColumns(change.table);
  std::vector<std::string> key = splitKey(change.rowKey, keyColumns.size());
  if (key.empty()) return UndoOutcome::NotUndoable;

  const auto connection = Connect();
  ConnectionTransaction transaction(*connection);
  // Locked before the log and the record are read, so that the checks below and the write are made
  // under the same lock.
  LockKey(*connection, change.table, KeyText(key));
  // A later change of the record through Velmora is in the log after this one, and
  // so is an undo of this one (under the key it gave back).
  if (anyRow(*connection,
             "select 1 from change_Log where table_Name = ? and change_No > ? and "
             "((row_Key = ? and action in (?, ?, ?, ?)) or (action = ? and new_Values like ?))",
             {change.table, change.number, change.rowKey, std::string(action::kAdd),
              std::string(action::kEdit), std::string(action::kDelete), std::string(action::kUndo),
              std::string(action::kUndo), undoNote(change) + "%"}))
    return UndoOutcome::ChangedSince;

  const Undo undo{*connection, change, *table, keyColumns, key};
  // Stays the logged key for an add or a delete. Only revertEdit may change it, so that the undo
  // is logged under the key the record has afterwards.
  std::vector<std::string> restoredKey = key;
  UndoOutcome outcome;
  std::string undone, restored;
  if (change.action == action::kAdd) {
    outcome = undo.removeAdded();
    undone = change.newValues;
  } else if (change.action == action::kDelete) {
    outcome = undo.addDeleted();
    restored = change.oldValues;
  } else {
    outcome = undo.revertEdit(restoredKey);
    // An edit's logged lines read "old → new"; only the new part, which the undo removes, belongs
    // in the undo row's old values.
    for (const LoggedColumn& column : ReadNewColumns(change.oldValues, change.newValues))
      undone += (undone.empty() ? "" : "\n") + column.column + ": " + column.value.value_or("");
    restored = change.oldValues;
  }
  // Leaving here drops the transaction uncommitted, so a failed undo leaves neither a write nor a
  // log row.
  if (outcome != UndoOutcome::Undone) return outcome;
  // The note must come first in the new values, because the search for earlier undos matches it as
  // a prefix.
  WriteChange(*connection, {change.table, joinedKey(restoredKey), action::kUndo, undone,
                            undoNote(change) + (restored.empty() ? "" : "\n" + restored)});
  transaction.Commit();
  return outcome;
}

}  // namespace velmora::data
