#pragma once

// Reading a grade's or a class's figures of an exam from the database.

#include <optional>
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

// What a class's table of an exam is made of, and the class's grade and head teacher
// (none for a class that class_Info does not hold); NULL is read as the empty text.
struct ClassRead {
  struct About {
    std::string grade;
    std::string director;
  };
  ClassScores scores;
  std::optional<About> about;
};

// The class's results, grade and head teacher, its grade's plan and its list, read on
// one connection. Throws DbError.
ClassRead ReadClassScores(const std::string& exam, const std::string& classNo);

}  // namespace velmora::data
