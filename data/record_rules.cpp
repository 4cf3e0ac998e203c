/*
 * Checks a new record against its table's rules and puts its values into the form in which they
 * are stored. CheckRecord trims first if the rules ask for it, then runs the checks in order and
 * stops at the first failure. The uniqueness test builds the key from the values as they stand by
 * then and leaves the lookup to the caller's function.
 */
#include "record_rules.h"

#include <algorithm>
#include <cctype>

#include "date_text.h"
#include "number_text.h"
#include "score_marks.h"
#include "table_descriptor.h"
#include "text.h"

namespace velmora::data {

namespace {

using enum RuleTest;

bool sameName(std::string_view a, std::string_view b) {
  // Names of different length are unequal, as both ends are given. The casts matter because
  // tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool passes(const RecordRules& rules, const RecordRule& rule, std::vector<std::string>& values,
            const KeyTaken& keyTaken) {
  // A reference, so the rewritten date reaches the caller's record and later checks see it. A
  // record too short for the column throws std::out_of_range.
  std::string& value = values.at(rule.column);
  switch (rule.test) {
    case Filled:
      return IsFilled(value);
    case Numeric:
      return IsNumeric(TrimBlanks(value));
    case Score:
      return IsScoreEntry(value);
    case Date:
      if (auto date = NormalDate(value)) {
        value = *date;
        return true;
      }
      return false;
    case Unique:
      return !keyTaken(RecordKey(rules, values));
  }
  return false;
}

}  // namespace

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    // For example, "A中" has two first bytes and gives 2, while a four-byte emoji adds one here and
    // one below.
    if ((c & 0xC0) != 0x80) ++units;  // each sequence's first byte
    if (c >= 0xF0) ++units;           // a character outside the BMP takes two
  }
  return units;
}

const std::vector<RecordRules>& AddFormRules() {
  static const std::vector<RecordRules> rules = {StudentInfo().rules, ClassInfo().rules,
                                                 CourseInfo().rules, ResultInfo().rules};
  return rules;
}

const RecordRules* AddFormRulesFor(std::string_view table) {
  // The pointer returned leads into the static vector, so it stays valid after the call.
  for (const auto& rules : AddFormRules())
    if (sameName(rules.table, table)) return &rules;
  return nullptr;
}

std::vector<std::string> RecordKey(const RecordRules& rules,
                                   const std::vector<std::string>& values) {
  std::vector<std::string> key;
  for (std::size_t column : rules.key) key.push_back(values.at(column));
  return key;
}

std::optional<std::size_t> CheckRecord(const RecordRules& rules, std::vector<std::string>& values,
                                       const KeyTaken& keyTaken) {
  // Trimming covers the whole record before the first check, so values may be changed even when
  // the record is then refused.
  if (rules.trimmed)
    for (auto& value : values) value = std::string(TrimBlanks(value));
  for (std::size_t i = 0; i < rules.checks.size(); ++i)
    if (!passes(rules, rules.checks[i], values, keyTaken)) return i;
  return std::nullopt;
}

}  // namespace velmora::data
