#pragma once

// Reading the change log back, and undoing one change it records.

#include <optional>
#include <string>
#include <vector>

namespace velmora::data {

struct LoggedChange {
  std::string number;  // change_No
  std::string at;
  std::string user;
  std::string table;
  std::string rowKey;
  std::string action;
  std::string oldValues;
  std::string newValues;
};

// Criteria left empty are not applied. Dates are yyyy-mm-dd and include their day;
// the keyword is found anywhere in the row's key, exactly.
struct ChangeCriteria {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> user;
  std::optional<std::string> table;  // as the schema spells it
  std::optional<std::string> keyword;
};

// The matching rows, newest first. Throws DbError.
std::vector<LoggedChange> ReadChanges(const ChangeCriteria& criteria);

// The users named in the log, in order. Throws DbError.
std::vector<std::string> LoggedUsers();

enum class UndoOutcome {
  Undone,
  NotUndoable,   // not an add, edit or delete of a record, or a value the log holds cut
  ChangedSince,  // the record is no longer as the change left it
  KeyTaken,      // the undo would store a key that another record holds
};

// Puts the record back as it was before `change` (an add is deleted, a delete added
// again, an edit's columns set back), in one transaction under the table's key lock,
// with its own "撤销" row naming the change undone. Only an administrator may; others
// get DbError with Fact::NoRight. Throws DbError; nothing is written then.
UndoOutcome UndoChange(const LoggedChange& change);

}  // namespace velmora::data
