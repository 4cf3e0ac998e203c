#pragma once

// A realistic school to try the forms on and to measure with: 60 classes over the
// six grades, a course list and each grade's plan, students spread over the
// classes, and their results in three main courses for the four exams. The rows
// depend only on the number of students.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/statistics.h"

namespace velmora::data::odbc {
class Connection;
}

namespace velmora::admin {

inline constexpr std::size_t kDefaultSampleStudents = 3000;

using SampleRow = std::vector<std::string>;

// Calls `sink` with each table's name and each of its rows, columns in the
// tables' order: classes, courses, plans, students, then results.
void GenerateSampleSchool(std::size_t students,
                          const std::function<void(const char* table, SampleRow row)>& sink);

struct WrittenSchool {
  std::map<std::string, std::size_t> rows;  // per table
  data::StatisticsRefresh statistics;
};

// Writes the sample school in one transaction on `connection`, then refreshes the
// statistics of the tables written, and gives the number of rows written per
// table. Refuses, with
// std::runtime_error and nothing written, a database whose record tables hold any
// row (user_Info may hold the users). Throws DbError when a write fails; nothing
// is then left behind.
WrittenSchool WriteSampleSchool(data::odbc::Connection& connection, std::size_t students);

}  // namespace velmora::admin
