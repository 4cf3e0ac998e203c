#pragma once

// Reading a grade's figures of an exam from the database.

#include <string>

#include "score_figures.h"

namespace velmora::data {

// The figures of `exam` over the class lists of `grade` (GradeFigures), read on one
// connection: the database picks the grade's rows, and only they cross it, each
// counted as it is read. Throws DbError.
GradeFigures ReadGradeFigures(const std::string& exam, const std::string& grade, ScoreLines lines);

// Only what the grade's ranks need: the number of students on its class lists, not
// the lists. Throws DbError.
GradeRanks ReadGradeRanks(const std::string& exam, const std::string& grade);

}  // namespace velmora::data
