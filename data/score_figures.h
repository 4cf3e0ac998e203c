#pragma once

// The figures of an exam: a class's score table with totals and ranks, a grade's
// figures per course, and what a student's report card says. Every figure is worked
// out exactly on the decimal texts of the scores, never in binary floating point, so
// that 0.1 + 0.2 is 0.3 and an average of .x5 always rounds the same way.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "score_marks.h"

namespace velmora::data {

// An exact decimal number: a sign, its digits and how many of them follow the point.
class Decimal {
 public:
  Decimal() = default;
  static Decimal FromInteger(long long value);
  // The value of a text that passes the numeric test (IsNumeric); std::nullopt for one
  // that does not, or whose value lies beyond ±1e400, where the platform's number
  // conversion fails too.
  static std::optional<Decimal> Parse(std::string_view numeric);

  // Keeps the larger number of decimals of the two: 80 + 85.5 = 165.5, 85.50 + 80 = 165.50.
  Decimal operator+(const Decimal& other) const;
  // The same in place, without a copy when the signs agree: sums run over many scores.
  Decimal& operator+=(const Decimal& other);
  bool operator<(const Decimal& other) const { return compare(other) < 0; }
  bool operator==(const Decimal& other) const { return compare(other) == 0; }
  int compare(const Decimal& other) const;

  // Plain decimal notation with the number's own decimals: "317.5", "0.025", "-3".
  std::string Text() const;
  // The value divided by `count` (> 0), rounded half away from zero to one decimal and
  // always shown with it: "82.3", "79.0".
  std::string AverageText(std::size_t count) const;

 private:
  bool negative_ = false;
  std::string digits_;  // without leading zeros; empty for zero
  int scale_ = 0;       // digits after the decimal point

  Decimal aligned(int scale) const;
  // Compares the magnitudes, ignoring the signs.
  int compareMagnitude(const Decimal& other) const;
};

// A stored score that counts: its value and its text trimmed of blanks.
struct Score {
  Decimal value;
  std::string text;
};

// The stored text as a score when it passes the numeric test with blanks around it
// allowed (" 94 " is 94), as the add form accepts it; else std::nullopt.
std::optional<Score> ReadScore(std::string_view stored);

// `part` of `whole` (> 0) in percent, rounded half up to one decimal: "87.5%", "100.0%".
std::string RateText(std::size_t part, std::size_t whole);

// The lines a score is measured against: pass is score ≥ pass, excellent score ≥ good.
struct ScoreLines {
  int pass = 60;
  int good = 85;
};

// The figures of a set of counted scores; all texts are empty while there is none.
class ScoreFigures {
 public:
  explicit ScoreFigures(ScoreLines lines = {});
  void add(const Score& score);

  std::size_t count() const { return count_; }
  std::string average() const;
  // The trimmed stored text of the highest and the lowest score (the first one met
  // among equals).
  const std::string& highest() const { return highest_.text; }
  const std::string& lowest() const { return lowest_.text; }
  std::string passRate() const;
  std::string goodRate() const;

 private:
  Decimal pass_, good_;
  std::size_t count_ = 0, passed_ = 0, excellent_ = 0;
  Decimal sum_;
  Score highest_, lowest_;
};

// Competition ranks of `totals` in descending order: equal totals share a rank and the
// next rank skips (1, 2, 2, 4). One rank per total, in the order given.
std::vector<std::size_t> Ranks(const std::vector<Decimal>& totals);

// What one student holds in one course of an exam.
struct ResultCell {
  enum class Kind {
    None,       // no result
    Score,      // one result, a number: it counts
    Mark,       // one result, a mark (缺考, 缓考, 免考): shown, in no figure
    Other,      // one result, neither a number nor a mark: shown as stored, in no figure
    Duplicate,  // two or more results, which no rule tells apart: none counts
  };
  Kind kind = Kind::None;
  // Score: the text trimmed of blanks; Mark: the mark; Other: the text as stored.
  std::string text;
  std::size_t held = 0;  // results the student holds in the course
};

// What the figures left out, and why.
struct LeftOut {
  // A (student, course) that holds more than one result of the exam.
  struct Duplicate {
    std::string studentId;
    std::string course;
    std::size_t held;
  };
  // A student number the class list holds more than once.
  struct Repeated {
    std::string studentId;
    std::size_t rows;
  };
  std::size_t notNumeric = 0;  // results neither a number nor a mark
  // Per mark of kScoreMarks: the students holding it in some course.
  std::array<std::size_t, kScoreMarks.size()> marked{};
  std::vector<Duplicate> duplicates;  // by student number, then course
  std::vector<Repeated> repeated;     // by student number
};

// What a class table is made of.
struct ClassScores {
  struct Student {
    std::string id;
    std::string name;
  };
  struct Result {
    std::string studentId;
    std::string course;
    std::string stored;  // the score as stored
  };
  std::vector<std::string> plan;  // the courses of the class's grade, in plan order
  // The class list: the students student_Info holds under the class, in student-number
  // order; a number may stand more than once.
  std::vector<Student> students;
  std::vector<Result> results;  // the exam's results of those students
};

struct ClassTable {
  struct Line {
    std::string id;
    std::vector<std::string> names;  // every name the class list holds for the number
    std::vector<ResultCell> cells;   // per course of `courses`
    std::string total;               // of the counted scores; empty without one
    std::string average;             // of the counted scores; empty without one
    // 0: not ranked, for a student without a counted score or with a mark in a plan
    // course.
    std::size_t rank = 0;
    // The rank among every student of the grade (AddGradeRanks); 0: not ranked.
    std::size_t gradeRank = 0;
  };
  // The plan's courses that hold a result in the class, in plan order (each once), then
  // any other course with a result, by name.
  std::vector<std::string> courses;
  // Each number of the class list once, in the order given.
  std::vector<Line> students;
  std::vector<ScoreFigures> figures;  // per course, over its counted scores
  ScoreFigures totals;                // over the ranked students' totals
  LeftOut leftOut;
  std::size_t gradeStudents = 0;  // the students of the grade's class lists (AddGradeRanks)

  // The students by rank, then in the order given; the unranked last.
  std::vector<std::size_t> rankOrder() const;
};

// One rule for every figure: only the students of the class list count, and a student
// holding two or more results of one course counts in none of that course's figures.
ClassTable BuildClassTable(const ClassScores& scores, ScoreLines lines);

// Each student's rank among every student of a grade's classes, by the total of
// their counted scores in the grade's plan, under the class table's rule: a student
// without a counted score there, or with a mark in a plan course, has none.
struct GradeRanks {
  std::unordered_map<std::string, std::size_t> rank;  // by student number
  std::size_t students = 0;                           // on the grade's class lists
};

// Sets each line's gradeRank and the table's gradeStudents.
void AddGradeRanks(ClassTable& table, const GradeRanks& ranks);

struct GradeTable {
  struct Row {
    std::string course;
    // The class, or std::nullopt for the whole grade.
    std::optional<std::string> classNo;
    ScoreFigures figures;
  };
  // Per course of the plan: a row per class holding counted scores of it, then one for
  // the whole grade over all of them.
  std::vector<Row> rows;
  LeftOut leftOut;
  // Whether any result of a course of the plan was read, counted or not.
  bool anyResult = false;
};

// A grade's figures under the class table's rule, gathered one result at a time as they
// are read: a grade's results run into the tens of thousands.
class GradeFigures {
 public:
  // The grade's plan in plan order and its classes in stored order.
  GradeFigures(std::vector<std::string> plan, std::vector<std::string> classes, ScoreLines lines);
  // For ranks() alone, without the class lists: every result given is of a student on
  // one of them (the database picked them), and `listed` students are on them.
  GradeFigures(std::vector<std::string> plan, std::size_t listed);
  // A row of a class list, before any result: the student counts in that class.
  void addStudent(std::string_view classNo, std::string_view studentId);
  // One result of the exam; one of a student on no class list of the grade, or of a
  // course outside the plan, does not count.
  void addResult(std::string_view studentId, std::string_view course, std::string_view stored);
  GradeTable table() const;
  GradeRanks ranks() const;

 private:
  struct Held {
    std::size_t count = 0;
    std::string stored;  // the first; the only one that may count
  };
  struct Student {
    std::vector<std::size_t> classes;  // positions in classes_
    std::vector<std::size_t> rows;     // the class lists' rows of the number, per class
    std::vector<Held> courses;         // per course of courses_, filled on the first result
  };
  std::vector<std::string> courses_, classes_;
  ScoreLines lines_;
  std::unordered_map<std::string, Student> students_;
  bool anyResult_ = false;
  std::optional<std::size_t> listed_;  // set for ranks() alone
};

}  // namespace velmora::data
