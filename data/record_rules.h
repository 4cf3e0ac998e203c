#pragma once

// The checks that a new record must pass before it is stored, as data (each
// table's are part of its descriptor, table_descriptor.h), so that a form and the
// admin tool's import apply the very same rules: the same tests in the same order
// with the same messages, the same trimming, and the same unique key.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::data {

// The most characters (UTF-16 units, as the forms' fields count them) that a
// value of a one-line field may hold; the import refuses a longer one.
inline constexpr std::size_t kFieldMaxLength = 32767;

// The length of UTF-8 `text` in UTF-16 units.
std::size_t Utf16Length(std::string_view text);

enum class RuleTest {
  Filled,   // IsFilled: something besides blanks
  Numeric,  // IsNumeric of the value trimmed of blanks
  Score,    // IsScoreEntry: a number as Numeric takes it, or one of the marks 缺考 缓考 免考
  Date,     // NormalDate accepts it; the value is then rewritten as yyyy-mm-dd
  Unique,   // no stored record has the same key (RecordRules::key)
};

struct RecordRule {
  RuleTest test;
  // The column tested, by position in the table; for Unique the first key column.
  std::size_t column;
  // The form's own message, shown when the test fails.
  const char* message;
};

// How the key of a stored record is compared with the new one.
enum class KeyMatch {
  Bound,    // byte for byte, as a lookup with the key bound finds it
  Trimmed,  // both trimmed of blanks, then byte for byte, as the forms' scans compare
};

struct RecordRules {
  const char* table;
  // Whether values are trimmed of blanks before they are checked and stored.
  bool trimmed;
  // The columns that together must be unique.
  std::vector<std::size_t> key;
  KeyMatch keyMatch;
  // In the form's order: the first that fails is the one reported.
  std::vector<RecordRule> checks;
};

// The rules of the tables with an add form: student_Info, class_Info, course_Info
// and result_Info, in that order.
const std::vector<RecordRules>& AddFormRules();

// The rules for `table`, its name in any letter case; nullptr for a table
// without an add form's rules.
const RecordRules* AddFormRulesFor(std::string_view table);

// The values of the key columns of a record.
std::vector<std::string> RecordKey(const RecordRules& rules,
                                   const std::vector<std::string>& values);

// Answers the Unique test: whether a stored record has this key.
using KeyTaken = std::function<bool(const std::vector<std::string>& key)>;

// Runs the rules on a new record, one value per column in the table's order,
// as the form does on "确认添加": trims the values when the rules say so, then
// runs the checks in order, rewriting each date as yyyy-mm-dd as soon as it
// passes. Gives the position in rules.checks of the first check that failed, or
// std::nullopt when the record may be stored as `values` now hold it.
std::optional<std::size_t> CheckRecord(const RecordRules& rules, std::vector<std::string>& values,
                                       const KeyTaken& keyTaken);

}  // namespace velmora::data
