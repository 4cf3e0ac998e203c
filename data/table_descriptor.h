#pragma once

// What a table is, stated once: its columns in the schema's order, its key and how
// stored keys are matched, and the checks that a new or changed record must pass,
// in their order with their messages. Its store (table_store.h) reads and writes
// the table by it; the forms and the admin tool take their checks from it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "record_rules.h"

namespace velmora::data {

// A check of a changed record, as a browser runs it before "更新数据" writes.
struct ChangeRule {
  RuleTest test;
  std::size_t column;  // by position; for Unique the first key column
  const char* message;
  // Whether the field of the column receives the focus after the message.
  bool movesFocus = true;
};

struct TableDescriptor {
  const char* name;
  // The columns in the schema's order, spelt as the schema spells them.
  std::vector<const char*> columns;
  // The checks of a new record, with the key and how it is matched.
  RecordRules rules;
  // The checks of a changed record in a browser, in order; its key check, where it
  // has one, is the Unique rule at its place in the order.
  std::vector<ChangeRule> changeRules;

  // The position of a column named in any letter case; throws std::out_of_range
  // for a name the table lacks.
  std::size_t Position(std::string_view column) const;
  // The name of the column at `position`.
  const char* Column(std::size_t position) const { return columns.at(position); }
};

const TableDescriptor& UserInfo();
const TableDescriptor& StudentInfo();
const TableDescriptor& ClassInfo();
const TableDescriptor& CourseInfo();
const TableDescriptor& GradeCourseInfo();
const TableDescriptor& ResultInfo();
// The school year's tables, written only by the promotion: each promoted year,
// and who left in it. A graduate keeps the student's columns in their order and a
// graduated class the class's, so that either reads like the table it came from.
const TableDescriptor& SchoolYearInfo();
const TableDescriptor& GraduateInfo();
const TableDescriptor& GraduateClassInfo();

// Every table, in the schema's order.
const std::vector<const TableDescriptor*>& TableDescriptors();
// The descriptor of `table`, named in any letter case; throws std::out_of_range
// for a table the schema lacks.
const TableDescriptor& DescriptorOf(std::string_view table);

}  // namespace velmora::data
