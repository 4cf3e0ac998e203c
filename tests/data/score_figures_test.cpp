// The exam figures worked out on the scores' texts: exact sums with the scores' own
// decimals, averages and rates rounded half up, competition ranks, and the class and
// grade tables built from them.

#include "data/score_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velmora::data {
namespace {

using Texts = std::vector<std::string>;

// Both expected figures are texts, so the number of decimals is checked as well as the value:
// "329.0" and "329" would be different totals.
struct SumCase {
  const char* name;
  Texts scores;
  const char* total;
  const char* average;
};

class SumTest : public testing::TestWithParam<SumCase> {};

TEST_P(SumTest, AddsExactlyAndAveragesHalfUp) {
  const SumCase& c = GetParam();
  // Both sums start from a default Decimal, which has to be zero without decimals of its own, or
  // 80 + 85 + 70 could not give "235". One sum goes through operator+ and the other through +=,
  // and both must give the same text.
  Decimal sum, inPlace;
  for (const std::string& text : c.scores) {
    // The result of ReadScore is dereferenced unchecked, so a case may hold only texts that it
    // accepts; refused texts belong in ReadScoreTest.
    sum = sum + ReadScore(text)->value;
    inPlace += ReadScore(text)->value;
  }
  EXPECT_EQ(sum.Text(), c.total);
  EXPECT_EQ(inPlace.Text(), c.total);
  EXPECT_EQ(sum.AverageText(c.scores.size()), c.average);
}

// A total keeps as many decimals as its most precise score: 85.50 + 80 is "165.50", and 99.95 +
// 0.05 + 900 stays "1000.00". The average comes from the exact sum and is rounded once: 329.0 / 4
// = 82.25 gives "82.3", while 82.249 gives "82.2" because it is not first rounded to 82.25. A
// negative half goes away from zero, so -0.25 gives "-0.3", and a zero sum shows no minus sign.
INSTANTIATE_TEST_SUITE_P(
    Scores, SumTest,
    testing::Values(SumCase{"integers", {"80", "85", "70"}, "235", "78.3"},
                    SumCase{"one_decimal", {"80", "85", "82.5", "81.5"}, "329.0", "82.3"},
                    SumCase{"half_rounds_up", {"80", "85", "74"}, "239", "79.7"},
                    SumCase{"whole_average", {"79", "79"}, "158", "79.0"},
                    SumCase{"exact_half_tenth", {"82.25"}, "82.25", "82.3"},
                    SumCase{"below_half_tenth", {"82.249"}, "82.249", "82.2"},
                    SumCase{"no_binary_error", {"0.1", "0.2"}, "0.3", "0.2"},
                    SumCase{"total_with_half", {"100", "117.5", "100"}, "317.5", "105.8"},
                    SumCase{"own_decimals_kept", {"85.50", "80"}, "165.50", "82.8"},
                    SumCase{"blanks_around", {" 94 ", "86"}, "180", "90.0"},
                    SumCase{"signs_and_exponents", {"+1e2", "-3", "2.5E-1"}, "97.25", "32.4"},
                    SumCase{"negative_rounds_away", {"-0.25"}, "-0.25", "-0.3"},
                    SumCase{"zero_has_no_sign", {"-0", "0.0"}, "0.0", "0.0"},
                    SumCase{"leading_point", {".5", "5."}, "5.5", "2.8"},
                    SumCase{"carries", {"99.95", "0.05", "900"}, "1000.00", "333.3"},
                    SumCase{"signs_cancel", {"5", "-7.5", "2.5"}, "0.0", "0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused texts give an empty result rather than a zero, which would count as a score. Blanks
// around a number are dropped but a blank inside it is not accepted, and an exponent as large as
// that of 1e9999 is refused although the form is that of a number.
TEST(ReadScoreTest, CountsOnlyNumbersTheAddFormAccepts) {
  for (const char* text : {"", "  ", "abc", "8 5", "85分", "1,000", "--1", "1e", "1e9999"})
    EXPECT_FALSE(ReadScore(text)) << text;
  const auto score = ReadScore("  94.0 ");
  ASSERT_TRUE(score);
  // The text loses its blanks but keeps its decimals, while the value equals the integer 94: the
  // text serves for display, the value for comparing.
  EXPECT_EQ(score->text, "94.0");
  EXPECT_EQ(score->value, Decimal::FromInteger(94));
  // Comparison goes by value whatever the number of decimals. Comparing digits alone would put
  // 0.025 (25) above 0.1 (1), and ignoring the sign would put -60 above -59.5.
  EXPECT_LT(*Decimal::Parse("59.99"), Decimal::FromInteger(60));
  EXPECT_LT(*Decimal::Parse("-60"), *Decimal::Parse("-59.5"));
  EXPECT_LT(*Decimal::Parse("0.025"), *Decimal::Parse("0.1"));
  EXPECT_EQ(*Decimal::Parse("85.50"), *Decimal::Parse("8.55e1"));
  EXPECT_EQ(Decimal::Parse("1e3")->Text(), "1000");
}

// The share is rounded after scaling to percent: 1 of 16 is 6.25 and gives "6.3%". The decimal is
// written even when it is zero, as in "100.0%".
TEST(RateTextTest, PercentWithOneDecimalHalfUp) {
  const std::vector<std::tuple<std::size_t, std::size_t, const char*>> cases = {
      {7, 8, "87.5%"}, {3, 3, "100.0%"}, {0, 4, "0.0%"}, {1, 3, "33.3%"},
      {2, 3, "66.7%"}, {1, 8, "12.5%"},  {1, 16, "6.3%"}};
  for (const auto& [part, whole, text] : cases) EXPECT_EQ(RateText(part, whole), text);
}

TEST(ScoreFiguresTest, HighestLowestAndRatesAgainstTheLines) {
  ScoreFigures figures({60, 85});
  // The five scores add up to 370.5, so the average is 74.1. Four of them reach 60 and two reach
  // 85, which gives the 80.0% and 40.0% below.
  for (const char* text : {" 94 ", "59.5", "60", "85", "72"}) figures.add(*ReadScore(text));
  EXPECT_EQ(figures.count(), 5u);
  EXPECT_EQ(figures.highest(), "94");
  EXPECT_EQ(figures.lowest(), "59.5");
  EXPECT_EQ(figures.average(), "74.1");
  EXPECT_EQ(figures.passRate(), "80.0%");  // 60 passes
  EXPECT_EQ(figures.goodRate(), "40.0%");  // 85 is excellent

  // With both lines at the same value, one score on them counts for both rates.
  ScoreFigures equalLines({85, 85});
  equalLines.add(*ReadScore("85"));
  EXPECT_EQ(equalLines.passRate(), "100.0%");
  EXPECT_EQ(equalLines.goodRate(), "100.0%");
  // Without any score the average is an empty text, so that no figures cannot be mistaken for an
  // average of zero.
  EXPECT_EQ(ScoreFigures({60, 85}).average(), "");
}

TEST(RanksTest, EqualTotalsShareARankAndTheNextSkips) {
  const auto ranksOf = [](const Texts& totals) {
    std::vector<Decimal> values;
    for (const auto& text : totals) values.push_back(*Decimal::Parse(text));
    return Ranks(values);
  };
  // A rank is one more than the number of greater totals: the two 80s have one above them and get
  // 2, and 70 has three above it and gets 4.
  EXPECT_EQ(ranksOf({"90", "80", "80", "70"}), (std::vector<std::size_t>{1, 2, 2, 4}));
  // Ranks come back in the order of the input, not sorted, and "80.0" ties with "80" because
  // values are compared, not texts.
  EXPECT_EQ(ranksOf({"70", "80.0", "90", "80"}), (std::vector<std::size_t>{4, 2, 1, 2}));
  EXPECT_EQ(ranksOf({"5", "5", "5"}), (std::vector<std::size_t>{1, 1, 1}));
  EXPECT_EQ(ranksOf({}), std::vector<std::size_t>{});
}

// A class with a plan of 语文, 数学, 物理 (no result of it); 英语 only in the results; a
// tie; a student without any result; decimals, blanks, marks, one text that is no
// number; a number the class list holds twice; a course held twice by a student; a
// result of a number not on the list.
ClassScores classScores() {
  // The lists are the plan's courses, the students as number and name, and the results as number,
  // course and stored text. The plan names 语文 twice, which must still give one column.
  return {{"语文", "数学", "语文", "物理"},
          {{"1001", "张三"},
           {"1002", "李四"},
           {"1003", "王五"},
           {"1004", "赵六"},
           {"1005", "钱七"},
           {"1006", "孙八乙"},
           {"1006", "孙八"},
           {"1007", "周九"}},
          {{"1001", "语文", "80"},
           {"1001", "数学", " 90 "},
           {"1002", "语文", "85.5"},
           {"1002", "数学", "84.5"},
           {"1003", "语文", "abc"},
           {"1003", "数学", "100"},
           {"1004", "英语", "70"},
           {"1004", "语文", "100"},
           {"1006", "语文", " 缺考 "},
           {"1006", "数学", "95"},
           {"1006", "英语", "免考"},
           {"1007", "语文", "60"},
           {"1007", "语文", "61"},
           {"1007", "数学", "70"},
           {"9999", "语文", "50"}}};
}

using Kind = ResultCell::Kind;

TEST(ClassTableTest, OneRuleForCellsRanksAndFigures) {
  const ClassTable table = BuildClassTable(classScores(), {60, 85});
  // Plan courses come first in plan order, then those found only in results. 物理 has no result and
  // so gets no column.
  EXPECT_EQ(table.courses, (Texts{"语文", "数学", "英语"}));
  struct Expected {
    const char* id;
    Texts names;
    std::vector<std::pair<Kind, std::string>> cells;
    const char* total;
    const char* average;
    std::size_t rank;
  };
  // An empty pair stands for a course without a result. The average divides by the counted scores
  // only, so 1003 has 100 / 1 and keeps a rank despite "abc". Three students tie at 170, with
  // 170.0 equal to 170, so the next rank is 4. Rank 0 means unranked.
  const std::vector<Expected> expected = {
      {"1001", {"张三"}, {{Kind::Score, "80"}, {Kind::Score, "90"}, {}}, "170", "85.0", 1},
      {"1002", {"李四"}, {{Kind::Score, "85.5"}, {Kind::Score, "84.5"}, {}}, "170.0", "85.0", 1},
      {"1003", {"王五"}, {{Kind::Other, "abc"}, {Kind::Score, "100"}, {}}, "100", "100.0", 4},
      {"1004", {"赵六"}, {{Kind::Score, "100"}, {}, {Kind::Score, "70"}}, "170", "85.0", 1},
      {"1005", {"钱七"}, {{}, {}, {}}, "", "", 0},
      // A mark in a plan course: not ranked. The names in one order on every engine.
      {"1006",
       {"孙八", "孙八乙"},
       {{Kind::Mark, "缺考"}, {Kind::Score, "95"}, {Kind::Mark, "免考"}},
       "95",
       "95.0",
       0},
      // 语文 held twice counts in no figure; the rest does.
      {"1007", {"周九"}, {{Kind::Duplicate, ""}, {Kind::Score, "70"}, {}}, "70", "70.0", 5},
  };
  // The eight rows of the class list make seven lines, as the two of 1006 are merged. The size is
  // asserted because the loop below indexes by it.
  ASSERT_EQ(table.students.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    SCOPED_TRACE(expected[s].id);
    const ClassTable::Line& line = table.students[s];
    EXPECT_EQ(line.id, expected[s].id);
    EXPECT_EQ(line.names, expected[s].names);
    ASSERT_EQ(line.cells.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(line.cells[c].kind, expected[s].cells[c].first) << "course " << c;
      EXPECT_EQ(line.cells[c].text, expected[s].cells[c].second) << "course " << c;
    }
    EXPECT_EQ(line.total, expected[s].total);
    EXPECT_EQ(line.average, expected[s].average);
    EXPECT_EQ(line.rank, expected[s].rank);
  }
  EXPECT_EQ(table.students[6].cells[0].held, 2u);
  // These are indexes into the students, not numbers: by rank first, ties in list order, and the
  // unranked 1005 and 1006 at the end.
  EXPECT_EQ(table.rankOrder(), (std::vector<std::size_t>{0, 1, 3, 2, 6, 4, 5}));

  // Per course over its counted scores; 总分 over the ranked totals.
  struct Figures {
    std::size_t count;
    const char* average;
    const char* highest;
    const char* lowest;
    const char* pass;
    const char* good;
  };
  // 语文 counts 80, 85.5 and 100: 265.5 / 3 = 88.5, with two of three reaching 85. 数学 includes the
  // 95 of 1006, who is unranked, but the totals leave that student out: 680 / 5 = 136.0. The 50 of
  // 9999 enters nothing, or the lowest in 语文 would be 50.
  const Figures figures[] = {{3, "88.5", "100", "80", "100.0%", "66.7%"},
                             {5, "87.9", "100", "70", "100.0%", "60.0%"},
                             {1, "70.0", "70", "70", "100.0%", "0.0%"},
                             {5, "136.0", "170", "70", "100.0%", "100.0%"}};
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const ScoreFigures& f = c < 3 ? table.figures[c] : table.totals;
    EXPECT_EQ(f.count(), figures[c].count);
    EXPECT_EQ(f.average(), figures[c].average);
    EXPECT_EQ(f.highest(), figures[c].highest);
    EXPECT_EQ(f.lowest(), figures[c].lowest);
    if (c == 3) continue;
    EXPECT_EQ(f.passRate(), figures[c].pass);
    EXPECT_EQ(f.goodRate(), figures[c].good);
  }

  EXPECT_EQ(table.leftOut.notNumeric, 1u);
  // One counter for each kind of mark: 缺考 is counted first, 缓考 second and 免考 third, as this test
  // and the grade's together show.
  EXPECT_EQ(table.leftOut.marked, (std::array<std::size_t, 3>{1, 0, 1}));
  ASSERT_EQ(table.leftOut.duplicates.size(), 1u);
  EXPECT_EQ(table.leftOut.duplicates[0].studentId, "1007");
  EXPECT_EQ(table.leftOut.duplicates[0].course, "语文");
  EXPECT_EQ(table.leftOut.duplicates[0].held, 2u);
  ASSERT_EQ(table.leftOut.repeated.size(), 1u);
  EXPECT_EQ(table.leftOut.repeated[0].studentId, "1006");
  EXPECT_EQ(table.leftOut.repeated[0].rows, 2u);
}

// The grade's figures of a class are those of its class table: the same students, the
// same duplicates left out.
TEST(GradeTableTest, ClassesCountTheirListsAndTheGradePoolsThem) {
  const ClassScores scores = classScores();
  // The arguments are the courses, the classes and the lines. Rows follow the order given here, so
  // 102 comes before 101, and the repeated 语文 makes one group of rows.
  GradeFigures figures({"语文", "数学", "语文"}, {"102", "101", "103"}, {60, 85});
  for (const auto& student : scores.students) figures.addStudent("101", student.id);
  figures.addStudent("102", "2001");
  figures.addStudent("104", "4001");  // a class of another grade
  for (const auto& result : scores.results)
    figures.addResult(result.studentId, result.course, result.stored);
  figures.addResult("2001", "语文", "59");
  figures.addResult("2001", "数学", "缓考");
  figures.addResult("4001", "语文", "99");
  const GradeTable table = figures.table();
  EXPECT_TRUE(table.anyResult);
  EXPECT_EQ(table.leftOut.notNumeric, 1u);
  // The 免考 of 1006 is in 英语, which is not among the grade's courses, so it is not counted here
  // although the class table counts it.
  EXPECT_EQ(table.leftOut.marked, (std::array<std::size_t, 3>{1, 1, 0}));
  ASSERT_EQ(table.leftOut.duplicates.size(), 1u);
  EXPECT_EQ(table.leftOut.duplicates[0].studentId, "1007");
  ASSERT_EQ(table.leftOut.repeated.size(), 1u);
  EXPECT_EQ(table.leftOut.repeated[0].studentId, "1006");

  const ClassTable classTable = BuildClassTable(scores, {60, 85});
  std::vector<Texts> rows;
  // A row without a class number holds the whole grade's figures and is written as "*".
  for (const GradeTable::Row& row : table.rows)
    rows.push_back({row.course, row.classNo.value_or("*"), std::to_string(row.figures.count()),
                    row.figures.average(), row.figures.highest(), row.figures.lowest(),
                    row.figures.passRate(), row.figures.goodRate()});
  // The grade pools the scores instead of averaging the class averages: (59 + 80 + 85.5 + 100) / 4
  // = 81.125 gives "81.1". A class without a counted score in a course has no row: 103 has no
  // students, and 102 has only a mark in 数学. The 99 from class 104 is left out.
  const std::vector<Texts> expected = {
      {"语文", "102", "1", "59.0", "59", "59", "0.0%", "0.0%"},
      {"语文", "101", "3", "88.5", "100", "80", "100.0%", "66.7%"},
      {"语文", "*", "4", "81.1", "100", "59", "75.0%", "50.0%"},
      {"数学", "101", "5", "87.9", "100", "70", "100.0%", "60.0%"},
      {"数学", "*", "5", "87.9", "100", "70", "100.0%", "60.0%"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(rows[1][3], classTable.figures[0].average());
  EXPECT_EQ(rows[3][3], classTable.figures[1].average());

  // Neither result counts: the first is in a course outside the plan, the second belongs to a
  // student who was never added. Stored results alone therefore do not set anyResult.
  GradeFigures outsidePlan({"语文"}, {"101"}, {});
  outsidePlan.addStudent("101", "1");
  outsidePlan.addResult("1", "英语", "1");
  outsidePlan.addResult("2", "语文", "1");
  EXPECT_FALSE(outsidePlan.table().anyResult);
}

}  // namespace
}  // namespace velmora::data
