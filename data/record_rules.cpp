#include "record_rules.h"

#include <algorithm>
#include <cctype>

#include "date_text.h"
#include "number_text.h"
#include "score_marks.h"
#include "text.h"

namespace velmora::data {

namespace {

using enum RuleTest;

std::vector<RecordRules> makeRules() {
  return {
      {"student_Info",
       true,
       {0},
       KeyMatch::Exact,
       {
           {Filled, 0, "请输入学号！"},
           {Filled, 1, "请输入姓名！"},
           {Filled, 2, "请选择性别！"},
           {Filled, 3, "请输入出生日期！"},
           {Filled, 4, "请选择班号！"},
           {Filled, 5, "请输入联系电话！"},
           {Filled, 6, "请输入入校日期！"},
           {Filled, 7, "请输入家庭住址！"},
           {Numeric, 0, "请输入数字！"},
           {Unique, 0, "学号重复，请重新输入！"},
           {Date, 3, "出生时间应输入日期格式（yyyy-mm-dd）！"},
           {Date, 6, "入校时间应输入日期格式（yyyy-mm-dd）！"},
       }},
      {"class_Info",
       true,
       {0},
       KeyMatch::Trimmed,
       {
           {Filled, 0, "请输入班号！"},
           {Filled, 1, "请选择年级！"},
           {Filled, 2, "请输入班主任姓名！"},
           {Filled, 3, "请输入教室房间号！"},
           {Numeric, 0, "请输入数字！"},
           {Unique, 0, "班号已经存在，请重新输入班号！"},
       }},
      {"course_Info",
       true,
       {0},
       KeyMatch::Trimmed,
       {
           {Filled, 0, "请输入课程编号！"},
           {Filled, 1, "请输入课程名称！"},
           {Filled, 2, "请选择课程类型！"},
           {Filled, 3, "请输入课程描述信息！"},
           {Numeric, 0, "请输入数字编号！"},
           {Unique, 0, "课程编号已经存在，请重新输入课程编号！"},
       }},
      // Results are stored as typed; only the blank and score tests look past
      // the blanks around a value.
      {"result_Info",
       false,
       {0, 1, 4},
       KeyMatch::Exact,
       {
           {Filled, 0, "请输入考试编号!"},
           {Filled, 3, "请选择班号!"},
           {Filled, 1, "请选择学号!"},
           {Filled, 4, "请选择课程!"},
           {Filled, 5, "请输入分数!"},
           {Score, 5, "分数请输入数字!"},
           {Unique, 0, "有相同纪录，请重新输入信息!"},
       }},
  };
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool passes(const RecordRules& rules, const RecordRule& rule, std::vector<std::string>& values,
            const KeyTaken& keyTaken) {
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
    if ((c & 0xC0) != 0x80) ++units;  // each sequence's first byte
    if (c >= 0xF0) ++units;           // a character outside the BMP takes two
  }
  return units;
}

const std::vector<RecordRules>& AddFormRules() {
  static const std::vector<RecordRules> rules = makeRules();
  return rules;
}

const RecordRules* AddFormRulesFor(std::string_view table) {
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
  if (rules.trimmed)
    for (auto& value : values) value = std::string(TrimBlanks(value));
  for (std::size_t i = 0; i < rules.checks.size(); ++i)
    if (!passes(rules, rules.checks[i], values, keyTaken)) return i;
  return std::nullopt;
}

}  // namespace velmora::data
