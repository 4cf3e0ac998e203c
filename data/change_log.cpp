/*
 * Writes changes to the log as text and reads that text back. On the way in, values are cut,
 * escaped and joined into one "column: value" line per column, and passwords are replaced by a
 * fixed mark. On the way out, the lines are split and unescaped, and values that cannot be
 * restored come back empty. The two directions must stay in step, since rows already stored are
 * read by the same rules. Statements are either run here on the caller's connection or handed over
 * with their values.
 */
#include "change_log.h"

#include <ctime>

#include "local_time.h"
#include "odbc.h"
#include "roles.h"
#include "text.h"

namespace velmora::data {

namespace {

// Counts as one character, which the + 1 in `restorable` relies on.
constexpr std::string_view kCutMark = "…";

bool isPassword(std::string_view column) { return EqualsIgnoringAsciiCase(column, "user_PWD"); }

// The byte length of the first `characters` UTF-8 characters of `text`, or npos when
// it holds no more than that.
std::size_t prefixOfCharacters(std::string_view text, std::size_t characters) {
  // Bytes of the form 10xxxxxx continue a character and are not counted. For "a语b" and 2
  // characters the result is 4, the byte where "b" starts, so a cut there does not split a
  // character.
  std::size_t counted = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (counted++ == characters) return at;
  }
  return std::string_view::npos;
}

std::size_t characterCount(std::string_view text) {
  std::size_t counted = 0;
  for (char c : text) counted += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return counted;
}

// Backslashes are doubled so that a typed backslash followed by "n" stays distinct from a real
// line break when read back.
std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// A lone backslash at the end or an unknown escape gives nullopt, since `escaped` writes neither.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    if (++at == text.size()) return std::nullopt;
    if (text[at] == '\\')
      out += '\\';
    else if (text[at] == 'n')
      out += '\n';
    else if (text[at] == 'r')
      out += '\r';
    else
      return std::nullopt;
  }
  return out;
}

// Cutting comes before escaping, so the limit counts the value's own characters and the cut cannot
// fall inside an escape pair. A value of 1000 characters is kept whole; one of 1001 becomes its
// first 1000 and the mark.
std::string cutAndEscaped(std::string_view text) {
  const std::size_t cut = prefixOfCharacters(text, kLoggedValueMax);
  if (cut == std::string_view::npos) return escaped(text);
  return escaped(text.substr(0, cut)) + std::string(kCutMark);
}

// NULL is logged as the empty text: the forms write none.
std::string logged(std::string_view column, const std::optional<std::string>& value) {
  if (isPassword(column)) return kPasswordMark;
  return cutAndEscaped(value ? std::string_view(*value) : std::string_view());
}

// A value of kLoggedValueMax characters and the mark was cut: a shorter value is
// logged whole, and a longer one always cut.
std::optional<std::string> restorable(std::string_view column, std::string value) {
  // The log holds only the mark for a password, and writing that back would replace the real one.
  // `value` must already be unescaped, or the count below would include the added backslashes.
  if (isPassword(column)) return std::nullopt;
  if (value.ends_with(kCutMark) && characterCount(value) == kLoggedValueMax + 1)
    return std::nullopt;
  return value;
}

// The views point into `text`, which must outlive them. Empty text gives no lines, and a final
// line break adds no empty one.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

const std::vector<const char*> kNoKey;

}  // namespace

std::string LoggedText(std::string_view text) { return cutAndEscaped(text); }

const char* const kInsertChange =
    "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, old_Values, "
    "new_Values) values (?, ?, ?, ?, ?, ?, ?)";

// `count` must be at least 1, because an empty VALUES list is not valid SQL.
ChangeRows InsertChanges(const Change* changes, std::size_t count, const std::string& user) {
  // The moment and the user are bound once; each change's own five values come as a
  // VALUES list, whose columns both engines name column1…column5, stored in its order.
  ChangeRows rows{
      "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, "
      "old_Values, new_Values) select ?, ?, column1, column2, column3, column4, "
      "column5 from (values ",
      {TimestampText(std::time(nullptr)), user}};
  // Two shared values and five for each change: 500 changes bind 2502.
  rows.values.reserve(2 + 5 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const Change& change = changes[i];
    rows.sql += i ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
    for (const std::string* value :
         {&change.table, &change.rowKey, &change.action, &change.oldValues, &change.newValues})
      rows.values.push_back(*value);
  }
  rows.sql += ") velmora_changes";
  return rows;
}

// The order is that of the columns in kInsertChange.
std::vector<std::string> ChangeValues(const Change& change, const std::string& user) {
  return {TimestampText(std::time(nullptr)),
          user,
          change.table,
          change.rowKey,
          change.action,
          change.oldValues,
          change.newValues};
}

void WriteChange(odbc::Connection& connection, const Change& change, const std::string& user) {
  const std::vector<std::string> values = ChangeValues(change, user);
  odbc::Statement statement(connection);
  statement.execute(kInsertChange, {values.begin(), values.end()});
}

void WriteChange(odbc::Connection& connection, const Change& change) {
  WriteChange(connection, change, ActingUser().user);
}

// The order of a table's columns here is the order of the parts in a stored row key. UndoChange
// splits keys by it, so changing it would misread the keys already logged.
const std::vector<const char*>& KeyColumns(std::string_view table) {
  static const std::vector<std::pair<const char*, std::vector<const char*>>> keys = {
      {"user_Info", {"user_ID"}},      {"student_Info", {"student_ID"}},
      {"class_Info", {"class_No"}},    {"course_Info", {"course_No"}},
      {"gradecourse_Info", {"grade"}}, {"result_Info", {"exam_No", "student_ID", "course_Name"}},
      {"user_Role", {"user_ID"}},
  };
  for (const auto& [name, columns] : keys)
    if (EqualsIgnoringAsciiCase(name, table)) return columns;
  return kNoKey;
}

std::string RowKey(std::string_view table, const std::vector<const char*>& columns,
                   const LoggedValues& values) {
  std::string key;
  // A flag and not a test for an empty key, so that an empty first value keeps its slash: "" and
  // "1001" give "/1001", and the number of parts stays right.
  bool first = true;
  for (const char* keyColumn : KeyColumns(table)) {
    for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
      if (!EqualsIgnoringAsciiCase(columns[i], keyColumn)) continue;
      if (!first) key += '/';
      key += values[i].value_or("");
      first = false;
    }
  }
  return key;
}

std::string AllColumns(const std::vector<const char*>& columns, const LoggedValues& values) {
  std::string text;
  for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    if (i) text += '\n';
    text += std::string(columns[i]) + ": " + logged(columns[i], values[i]);
  }
  return text;
}

ChangedValues ChangedColumns(const std::vector<const char*>& columns, const LoggedValues& before,
                             const LoggedValues& after) {
  ChangedValues changed;
  for (std::size_t i = 0; i < columns.size() && i < before.size() && i < after.size(); ++i) {
    // NULL and empty text count as equal. The full values are compared, not their logged forms, so
    // a difference beyond the cut still counts as a change.
    if (before[i].value_or("") == after[i].value_or("")) continue;
    const std::string name = columns[i];
    const std::string old = logged(name, before[i]);
    // Both texts gain a line together, so testing one of them serves for both.
    const std::string separator = changed.oldValues.empty() ? "" : "\n";
    changed.oldValues += separator + name + ": " + old;
    // Changing A to B logs "class_Name: A" and "class_Name: A → B". A password line has no arrow,
    // so ReadNewColumns gives an empty result and the edit cannot be undone.
    changed.newValues += separator + name + ": " +
                         (isPassword(name) ? old : old + kChangeArrow + logged(name, after[i]));
  }
  return changed;
}

std::vector<LoggedColumn> ReadColumns(std::string_view text) {
  std::vector<LoggedColumn> columns;
  for (std::string_view line : lines(text)) {
    // The first ": " ends the column name, so a value may contain the same characters. One
    // unreadable line voids the whole result, and callers do not get part of a row.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return {};
    auto value = unescaped(line.substr(colon + 2));
    if (!value) return {};
    const std::string column(line.substr(0, colon));
    columns.push_back({column, restorable(column, std::move(*value))});
  }
  return columns;
}

std::vector<LoggedColumn> ReadNewColumns(std::string_view oldText, std::string_view newText) {
  const std::vector<std::string_view> olds = lines(oldText);
  const std::vector<std::string_view> news = lines(newText);
  if (olds.size() != news.size()) return {};
  std::vector<LoggedColumn> columns;
  for (std::size_t i = 0; i < olds.size(); ++i) {
    // The whole old line is matched, not the first arrow, so an old value may hold an arrow
    // itself: old "a → b" and new "a → b → d" give "d".
    const std::string prefix = std::string(olds[i]) + kChangeArrow;
    const std::size_t colon = olds[i].find(": ");
    if (colon == std::string_view::npos || !news[i].starts_with(prefix)) return {};
    auto value = unescaped(news[i].substr(prefix.size()));
    if (!value) return {};
    const std::string column(olds[i].substr(0, colon));
    columns.push_back({column, restorable(column, std::move(*value))});
  }
  return columns;
}

}  // namespace velmora::data
