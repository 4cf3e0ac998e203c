#pragma once

// The change log: one row of change_Log per change, written on the connection and in
// the transaction of the write it records, so that both are stored or neither.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::data {

namespace odbc {
class Connection;
}

// The actions the log knows, as it stores them.
namespace action {
inline constexpr const char* kAdd = "添加";
inline constexpr const char* kEdit = "修改";
inline constexpr const char* kDelete = "删除";
inline constexpr const char* kReplace = "替换";
inline constexpr const char* kImport = "导入";
inline constexpr const char* kPromote = "升级";
inline constexpr const char* kLogin = "登录";
inline constexpr const char* kLoginFailed = "登录失败";
inline constexpr const char* kUndo = "撤销";
}  // namespace action

struct Change {
  std::string table;  // as the schema spells it: "class_Info"
  std::string rowKey;
  std::string action;
  std::string oldValues;
  std::string newValues;
};

// A logged value is cut to this many characters, "…" marking the cut.
inline constexpr std::size_t kLoggedValueMax = 1000;
// What the log says of a password or its hash, which it never holds.
inline constexpr const char* kPasswordMark = "(已修改)";
// Between a changed column's old and new value.
inline constexpr const char* kChangeArrow = " → ";

using LoggedValues = std::vector<std::optional<std::string>>;

// The statement that writes a change, and its values for `change` done by `user` now:
// for a caller that runs it in a transaction of its own kind.
extern const char* const kInsertChange;
std::vector<std::string> ChangeValues(const Change& change, const std::string& user);
// One statement for `count` changes at once, from `changes` on, all done by `user`
// now, and its values: one round trip for the many rows of a score sheet, stored in
// their order. At most kChangesPerInsert rows: a whole class's sheet, and its values
// well within what a statement may bind on either engine.
struct ChangeRows {
  std::string sql;
  std::vector<std::string> values;
};
ChangeRows InsertChanges(const Change* changes, std::size_t count, const std::string& user);
inline constexpr std::size_t kChangesPerInsert = 500;

// Writes `change` as done by `user` now (local time, yyyy-mm-dd hh:mm:ss). Throws
// DbError; the caller's transaction, and with it the write it records, is then to be
// rolled back.
void WriteChange(odbc::Connection& connection, const Change& change, const std::string& user);
// The same by the acting user (data/roles.h).
void WriteChange(odbc::Connection& connection, const Change& change);

// The key columns of one of the six tables (gradecourse_Info: grade), or of user_Role.
const std::vector<const char*>& KeyColumns(std::string_view table);

// The key's values of a row of `table` (given in the table's column order) joined
// with "/": "2000期中/1001/语文".
std::string RowKey(std::string_view table, const std::vector<const char*>& columns,
                   const LoggedValues& values);

// A text as the log holds a value: line breaks as \n, cut at kLoggedValueMax.
std::string LoggedText(std::string_view text);

// Every column, one "column: value" line each, for an added or deleted row. A value
// is written with a line break as \n and a backslash doubled, so each column is one
// line, and cut at kLoggedValueMax characters; a password shows as kPasswordMark.
std::string AllColumns(const std::vector<const char*>& columns, const LoggedValues& values);

// Only the columns that differ, for an edit: old "column: old" lines and new
// "column: old → new" lines. Both are empty when nothing changed.
struct ChangedValues {
  std::string oldValues;
  std::string newValues;
};
ChangedValues ChangedColumns(const std::vector<const char*>& columns, const LoggedValues& before,
                             const LoggedValues& after);

// A logged line read back: the column and its value (for an edit's new line, the
// new value). nullopt for a value that was cut, which cannot be restored.
struct LoggedColumn {
  std::string column;
  std::optional<std::string> value;
};
// Reads AllColumns' lines, or (with `edited`) ChangedColumns' new lines given its
// old lines. Lines that do not read as written give an empty result.
std::vector<LoggedColumn> ReadColumns(std::string_view text);
std::vector<LoggedColumn> ReadNewColumns(std::string_view oldText, std::string_view newText);

}  // namespace velmora::data
