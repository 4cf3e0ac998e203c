#pragma once

// Rows for every table that are hard to carry across unchanged: Chinese text,
// quotes, commas, line breaks, blanks at the ends, empty text beside NULL, a
// long text, a password hash, and more results than one batch of inserts holds.

#include <map>
#include <string>
#include <vector>

#include "tests/support/test_database.h"

namespace velmora::test {

// Per table name, its rows in column order.
using TableRows = std::map<std::string, std::vector<Row>>;

const TableRows& SampleRows();

// Inserts the rows, every value bound (NULL too), on a connection of its own.
void InsertRows(const std::string& connectionString, const TableRows& tables);

// Every row of `table`, in byte order so that two engines' rows compare.
std::vector<Row> SortedRows(const std::string& connectionString, const std::string& table);

// Stores a student and a result of theirs in one transaction, on a connection of
// its own; a reader of one snapshot sees both or neither. A lock that holds it
// off past its timeout leaves both out.
void InsertStudentWithResult(const std::string& connectionString);

// The results among `results` (result_Info's rows) whose student is not among
// `students` (student_Info's rows).
std::size_t ResultsWithoutStudent(const std::vector<Row>& students,
                                  const std::vector<Row>& results);

}  // namespace velmora::test
