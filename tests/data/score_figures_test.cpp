// The exam figures worked out on the scores' texts: exact sums with the scores' own
// decimals, averages and rates rounded half up, competition ranks, and the class and
// grade tables built from them.

#include "data/score_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::data {
namespace {

using Texts = std::vector<std::string>;

struct SumCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only ASCII
  // letters, digits and underscores.
  const char* name;
  Texts scores;
  // Compared as text, so the number of decimals matters: 80 + 85 + 82.5 + 81.5 must read "329.0",
  // not "329".
  const char* total;
  const char* average;
};

class SumTest : public testing::TestWithParam<SumCase> {};

// Builds the same sum with operator+ and with +=, which must agree. The result of ReadScore is
// used unchecked, so a case may hold only texts that it accepts; refused ones belong in
// ReadScoreTest.
TEST_P(SumTest, AddsExactlyAndAveragesHalfUp) {
  const SumCase& c = GetParam();
  Decimal sum, inPlace;
  for (const std::string& text : c.scores) {
    sum = sum + ReadScore(text)->value;
    inPlace += ReadScore(text)->value;
  }
  EXPECT_EQ(sum.Text(), c.total);
  EXPECT_EQ(inPlace.Text(), c.total);
  // The average always has one decimal, and a half goes away from zero: 329.0 / 4 = 82.25 gives
  // "82.3" and -0.25 gives "-0.3", while 82.249 stays at "82.2".
  EXPECT_EQ(sum.AverageText(c.scores.size()), c.average);
}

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

// Blanks are allowed around a number but not inside it. A unit, a thousands comma, a second sign
// or an exponent without digits makes the text no score, and so does 1e9999, which is well formed
// but far too large.
TEST(ReadScoreTest, CountsOnlyNumbersTheAddFormAccepts) {
  for (const char* text : {"", "  ", "abc", "8 5", "85分", "1,000", "--1", "1e", "1e9999"})
    EXPECT_FALSE(ReadScore(text)) << text;
  const auto score = ReadScore("  94.0 ");
  ASSERT_TRUE(score);
  // The text loses its outer blanks but keeps the decimals as typed, while the value equals the
  // integer 94: equality ignores trailing zeros.
  EXPECT_EQ(score->text, "94.0");
  EXPECT_EQ(score->value, Decimal::FromInteger(94));
  EXPECT_LT(*Decimal::Parse("59.99"), Decimal::FromInteger(60));
  EXPECT_LT(*Decimal::Parse("-60"), *Decimal::Parse("-59.5"));
  // Numbers with different decimals must be compared by value: looking at the digits alone, 25
  // would come out above 1.
  EXPECT_LT(*Decimal::Parse("0.025"), *Decimal::Parse("0.1"));
  EXPECT_EQ(*Decimal::Parse("85.50"), *Decimal::Parse("8.55e1"));
  EXPECT_EQ(Decimal::Parse("1e3")->Text(), "1000");
}

// Counts are turned into a percentage and rounded once, at the first decimal: 1 of 16 is 6.25%,
// which gives "6.3%".
TEST(RateTextTest, PercentWithOneDecimalHalfUp) {
  const std::vector<std::tuple<std::size_t, std::size_t, const char*>> cases = {
      {7, 8, "87.5%"}, {3, 3, "100.0%"}, {0, 4, "0.0%"}, {1, 3, "33.3%"},
      {2, 3, "66.7%"}, {1, 8, "12.5%"},  {1, 16, "6.3%"}};
  for (const auto& [part, whole, text] : cases) EXPECT_EQ(RateText(part, whole), text);
}

// The five scores add up to 370.5, so the average is 74.1. Four of them reach 60 and two reach 85,
// since a score equal to a line counts as reaching it. Highest and lowest are chosen by value but
// returned as the trimmed text of the score.
TEST(ScoreFiguresTest, HighestLowestAndRatesAgainstTheLines) {
  ScoreFigures figures({60, 85});
  for (const char* text : {" 94 ", "59.5", "60", "85", "72"}) figures.add(*ReadScore(text));
  EXPECT_EQ(figures.count(), 5u);
  EXPECT_EQ(figures.highest(), "94");
  EXPECT_EQ(figures.lowest(), "59.5");
  EXPECT_EQ(figures.average(), "74.1");
  EXPECT_EQ(figures.passRate(), "80.0%");  // 60 passes
  EXPECT_EQ(figures.goodRate(), "40.0%");  // 85 is excellent

  // With both lines at 85, one score counts towards both rates; passing and excellent are not
  // exclusive groups.
  ScoreFigures equalLines({85, 85});
  equalLines.add(*ReadScore("85"));
  EXPECT_EQ(equalLines.passRate(), "100.0%");
  EXPECT_EQ(equalLines.goodRate(), "100.0%");
  // Without scores there is nothing to divide by, and the average is an empty text instead of
  // "0.0".
  EXPECT_EQ(ScoreFigures({60, 85}).average(), "");
}

// A rank is one more than the number of higher totals, and the ranks come back in the order of the
// input: 70, 80.0, 90, 80 gives 4, 2, 1, 2. The totals 80.0 and 80 tie because values are
// compared, not texts.
TEST(RanksTest, EqualTotalsShareARankAndTheNextSkips) {
  const auto ranksOf = [](const Texts& totals) {
    std::vector<Decimal> values;
    for (const auto& text : totals) values.push_back(*Decimal::Parse(text));
    return Ranks(values);
  };
  EXPECT_EQ(ranksOf({"90", "80", "80", "70"}), (std::vector<std::size_t>{1, 2, 2, 4}));
  EXPECT_EQ(ranksOf({"70", "80.0", "90", "80"}), (std::vector<std::size_t>{4, 2, 1, 2}));
  EXPECT_EQ(ranksOf({"5", "5", "5"}), (std::vector<std::size_t>{1, 1, 1}));
  EXPECT_EQ(ranksOf({}), std::vector<std::size_t>{});
}

// A class with a plan of 语文, 数学; 英语 only in the results; a tie; a student
// without any result; decimals, blanks and one text that is no number.
ClassScores classScores() {
  // The repeated 语文 in the plan must yield one column. The second 语文 result of 1001 (10) and the
  // result of 9999, who is not among the students, must not reach any figure: the 语文 average is
  // (80 + 85.5 + 100) / 3 = 88.5.
  return {
      {"语文", "数学", "语文"},
      {{"1001", "张三"}, {"1002", "李四"}, {"1003", "王五"}, {"1004", "赵六"}, {"1005", "钱七"}},
      {{"1001", "语文", "80"},
       {"1001", "数学", " 90 "},
       {"1002", "语文", "85.5"},
       {"1002", "数学", "84.5"},
       {"1003", "语文", "缺考"},
       {"1003", "数学", "100"},
       {"1004", "英语", "70"},
       {"1004", "语文", "100"},
       {"1001", "语文", "10"},
       {"9999", "语文", "50"}}};
}

TEST(ClassTableTest, RowsByRankThenSummaries) {
  const ClassTable table = BuildClassTable(classScores());
  EXPECT_EQ(table.titles(),
            (Texts{"学号", "姓名", "语文", "数学", "英语", "总分", "平均分", "名次"}));
  // Counts 缺考, which still appears in its cell but enters no sum, so 1003 averages 100.0 over one
  // subject.
  EXPECT_EQ(table.notNumeric, 1u);
  // Three totals of 170 share rank 1 and stay in the students' order, the next is ranked 4, and
  // the student without results comes last, unranked. The 总分 summaries leave that student out: 610
  // / 4 = 152.5.
  const std::vector<Texts> expected = {
      {"1001", "张三", "80", "90", "", "170", "85.0", "1"},
      {"1002", "李四", "85.5", "84.5", "", "170.0", "85.0", "1"},
      {"1004", "赵六", "100", "", "70", "170", "85.0", "1"},
      {"1003", "王五", "缺考", "100", "", "100", "100.0", "4"},
      {"1005", "钱七", "", "", "", "", "", ""},
      {"", "平均分", "88.5", "91.5", "70.0", "152.5", "", ""},
      {"", "最高分", "100", "100", "70", "170", "", ""},
      {"", "最低分", "80", "84.5", "70", "100", "", ""},
      {"", "及格率", "100.0%", "100.0%", "100.0%", "", "", ""},
      {"", "优秀率", "66.7%", "66.7%", "0.0%", "", "", ""},
  };
  const auto rows = table.rows({60, 85});
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << "row " << r;
  // `students` keeps the order of the input, not that of the rows: index 2 is 1003 with rank 4,
  // although 1004 fills the third row. The 5 includes the unranked student.
  EXPECT_EQ(table.rankText(table.students[0]), "班级名次：第 1 名，共 5 人");
  EXPECT_EQ(table.rankText(table.students[2]), "班级名次：第 4 名，共 5 人");
  EXPECT_EQ(table.rankText(table.students[4]), "班级名次：—");
}

// Subjects follow the plan without its repeat, and classes follow the given order, 102 before 101.
// Class 103 gets no row, as its only result is in a subject outside the plan. The grade row pools
// the scores instead of averaging the class averages: (90 + 60 + 59) / 3 gives 69.7, not 67.0.
TEST(GradeTableTest, PerClassRowsThenTheWholeGradePooled) {
  GradeFigures figures({"语文", "数学", "语文"}, {"102", "101", "103"}, {60, 85});
  for (const Texts& result : std::vector<Texts>{{"101", "语文", "90"},
                                                {"101", "语文", "60"},
                                                {"102", "语文", "59"},
                                                {"101", "数学", "x"},
                                                {"101", "数学", " 88 "},
                                                {"103", "英语", "70"}})
    figures.add(result[0], result[1], result[2]);
  const GradeTable table = figures.table();
  EXPECT_EQ(table.notNumeric, 1u);
  EXPECT_TRUE(table.anyResult);
  const std::vector<Texts> expected = {
      {"语文", "102", "1", "59.0", "59", "59", "0.0%", "0.0%"},
      {"语文", "101", "2", "75.0", "90", "60", "100.0%", "50.0%"},
      {"语文", "全年级", "3", "69.7", "90", "59", "66.7%", "33.3%"},
      {"数学", "101", "1", "88.0", "88", "88", "100.0%", "100.0%"},
      {"数学", "全年级", "1", "88.0", "88", "88", "100.0%", "100.0%"},
  };
  EXPECT_EQ(table.rows, expected);
  // A result in a subject outside the plan does not count as a result at all.
  GradeFigures outsidePlan({"语文"}, {"101"}, {});
  outsidePlan.add("101", "英语", "1");
  EXPECT_FALSE(outsidePlan.table().anyResult);
}

}  // namespace
}  // namespace velmora::data
