#pragma once

// The figures of an exam: a class's score table with totals and ranks, a grade's
// figures per course, and what a student's report card says. Every figure is worked
// out exactly on the decimal texts of the scores, never in binary floating point, so
// that 0.1 + 0.2 is 0.3 and an average of .x5 always rounds the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  explicit ScoreFigures(ScoreLines lines);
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
  std::vector<Student> students;  // every student of the class, in student-number order
  std::vector<Result> results;    // the exam's results in the class
};

struct ClassTable {
  struct Line {
    std::string id;
    std::string name;
    // Per course of `courses`: the trimmed text of a counted score, a stored text that
    // is not a number as it stands, empty where the student has no result.
    std::vector<std::string> scores;
    std::string total;     // empty without a counted score
    std::string average;   // empty without a counted score
    std::size_t rank = 0;  // 0: no counted score, so no rank
  };
  // The plan's courses in plan order (each once), then any other course with a result,
  // by name.
  std::vector<std::string> courses;
  // Every student, in the order given.
  std::vector<Line> students;
  // How many stored scores were not numbers and were left out of every figure.
  std::size_t notNumeric = 0;

  // 学号, 姓名, the courses, 总分, 平均分, 名次.
  std::vector<std::string> titles() const;
  // One row per student by rank, then by the order given, unranked last; then the rows
  // 平均分, 最高分, 最低分, 及格率 and 优秀率 over each course's counted scores, the 总分
  // column with the average, highest and lowest of the ranked totals.
  std::vector<std::vector<std::string>> rows(ScoreLines lines) const;
  // How many rows of figures end rows().
  static constexpr std::size_t kSummaryRows = 5;
  // "班级名次：第 r 名，共 n 人", or "班级名次：—" for a student without a rank.
  std::string rankText(const Line& line) const;
};

// Of two results of a student in one course (the result browser does not refuse a
// second) the first counts. Results of students not listed in the class are left out.
ClassTable BuildClassTable(const ClassScores& scores);

struct GradeTable {
  // 课程, 班号, 人数, 平均分, 最高分, 最低分, 及格率, 优秀率.
  static std::vector<std::string> titles();
  // Per course of the plan: a row per class holding counted scores of it, then one for
  // "全年级" over all of them.
  std::vector<std::vector<std::string>> rows;
  std::size_t notNumeric = 0;
  // Whether any result of a course of the plan was read, counted or not.
  bool anyResult = false;
};

// A grade's figures, gathered one result at a time as they are read: a grade's
// results run into the tens of thousands.
class GradeFigures {
 public:
  // The grade's plan in plan order and its classes in stored order.
  GradeFigures(std::vector<std::string> plan, std::vector<std::string> classes, ScoreLines lines);
  // One result of the exam in a class of the grade; one of a course outside the plan
  // does not count.
  void add(std::string_view classNo, std::string_view course, std::string_view stored);
  GradeTable table() const;

 private:
  std::vector<std::string> courses_, classes_;
  // Per course: one set of figures per class, then the grade's.
  std::vector<std::vector<ScoreFigures>> figures_;
  std::size_t notNumeric_ = 0;
  bool anyResult_ = false;
};

}  // namespace velmora::data
