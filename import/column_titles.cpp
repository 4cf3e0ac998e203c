/*
 * Links column positions to Chinese titles in both directions. ColumnTitle finds a title by table
 * name and position; ColumnOfHeading walks the table's columns and compares a heading with each
 * schema name and title.
 */
#include "column_titles.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/text.h"

namespace velmora::import {

namespace {

// Position is the only link to the schema: the titles must follow the order of the table's
// columns.
const std::map<std::string, std::vector<const char*>>& titles() {
  static const std::map<std::string, std::vector<const char*>> table = {
      {"student_Info",
       {"学号", "姓名", "性别", "出生日期", "班号", "联系电话", "入校日期", "家庭住址", "备注"}},
      {"class_Info", {"班号", "年级", "班主任", "教室"}},
      {"course_Info", {"课程编号", "课程名称", "课程类型", "课程描述"}},
      {"result_Info", {"考试编号", "学号", "姓名", "班号", "课程", "成绩"}},
  };
  return table;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative char values, hence the casts.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

const char* ColumnTitle(const data::TableDefinition& table, std::size_t column) {
  const auto found = titles().find(table.name);
  if (found == titles().end() || column >= found->second.size()) return nullptr;
  return found->second[column];
}

std::optional<std::size_t> ColumnOfHeading(const data::TableDefinition& table,
                                           std::string_view heading) {
  const std::string_view name = data::TrimBlanks(heading);
  for (std::size_t column = 0; column < table.columns.size(); ++column) {
    const char* title = ColumnTitle(table, column);
    // The first match wins. For student_Info, " 班号 " is trimmed, equals the title at position 4
    // and gives 4.
    if (sameName(table.columns[column], name) || (title && name == title)) return column;
  }
  return std::nullopt;
}

}  // namespace velmora::import
