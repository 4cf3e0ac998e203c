/*
 * Computes averages, rates and ranks of scores for a class or a grade. Scores are exact decimals
 * kept as digit strings with a scale, so sums carry no binary rounding; averages and rates are
 * rounded only when written as text. Stored text goes through ReadScore, and what it cannot read
 * is counted apart and stays out of the sums. BuildClassTable fixes the columns, then the
 * students, then the totals and ranks, and ClassTable::rows adds the summary lines from the
 * finished cells. GradeFigures collects results one at a time and lays them out by course and
 * class at the end.
 */
#include "score_figures.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "number_text.h"
#include "text.h"

namespace velmora::data {

namespace {

// Beyond this power of ten the platform's conversion overflows; it also bounds the
// digits a parsed number can take.
constexpr int kLargestExponent = 400;

// Magnitudes are digit strings without leading zeros, the empty one being zero.
int compareMagnitudes(const std::string& a, const std::string& b) {
  // Comparing lengths first works only without leading zeros: "100" is longer than "99" and so
  // larger.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string stripLeadingZeros(std::string digits) {
  // Text of nothing but zeros becomes empty, the one form of zero the other functions test for.
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  return digits;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
  std::string sum;
  sum.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // The carry keeps the loop going past both numbers: 95 + 7 pushes 2, 0, 1, which reversed is
  // 102.
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return stripLeadingZeros(std::move(sum));
}

// a - b for a ≥ b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
  std::string difference = a;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char& digit = difference[a.size() - 1 - i];
    // For 100 - 1 the values are -1, -1 and 0; the first two borrow and become 9, giving "099"
    // and, stripped, "99".
    int value = digit - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = value < 0;
    digit = static_cast<char>('0' + value + 10 * borrow);
  }
  return stripLeadingZeros(std::move(difference));
}

// The quotient of a magnitude by a small divisor, and the remainder.
std::pair<std::string, std::size_t> divideMagnitude(const std::string& digits,
                                                    std::size_t divisor) {
  std::string quotient;
  quotient.reserve(digits.size());
  unsigned long long remainder = 0;
  for (char c : digits) {
    // Long division: the remainder stays below the divisor, so each step yields one digit. 175 by
    // 2 gives 0, 8, 7 with 1 left over. The divisor must not be zero; the callers see to that by
    // skipping empty counts.
    remainder = remainder * 10 + static_cast<unsigned long long>(c - '0');
    quotient.push_back(static_cast<char>('0' + remainder / divisor));
    remainder %= divisor;
  }
  return {stripLeadingZeros(std::move(quotient)), static_cast<std::size_t>(remainder)};
}

// digits / 10^scale as plain notation.
std::string plainText(bool negative, const std::string& digits, int scale) {
  std::string text = digits;
  const std::size_t decimals = static_cast<std::size_t>(scale);
  // Leaves at least one digit before the point: "5" with scale 2 is padded to "005" and written
  // 0.05. Zero, the empty string, is written 0.0 with scale 1.
  if (text.size() <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
  if (decimals > 0) text.insert(text.size() - decimals, 1, '.');
  const bool zero = digits.empty();
  return (negative && !zero ? "-" : "") + text;
}

}  // namespace

Decimal Decimal::FromInteger(long long value) {
  Decimal number;
  number.negative_ = value < 0;
  // Negated as unsigned, because the magnitude of the smallest long long does not fit in a long
  // long.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  number.digits_ = magnitude == 0 ? std::string() : std::to_string(magnitude);
  return number;
}

std::optional<Decimal> Decimal::Parse(std::string_view numeric) {
  // What follows relies on this test: it reads the front of the text and of the exponent without
  // checking that they are there.
  if (!IsNumeric(numeric)) return std::nullopt;
  Decimal number;
  if (numeric.front() == '+' || numeric.front() == '-') {
    number.negative_ = numeric.front() == '-';
    numeric.remove_prefix(1);
  }
  std::string digits;
  int decimals = 0;
  bool afterPoint = false;
  std::size_t at = 0;
  for (; at < numeric.size() && numeric[at] != 'e' && numeric[at] != 'E'; ++at) {
    if (numeric[at] == '.') {
      afterPoint = true;
      continue;
    }
    digits.push_back(numeric[at]);
    // Counts the digits after the point: "87.50" gives the digits 8750 and 2 decimals.
    decimals += afterPoint;
  }
  long exponent = 0;
  if (at < numeric.size()) {
    std::string_view power = numeric.substr(at + 1);
    const bool down = power.front() == '-';
    if (power.front() == '+' || power.front() == '-') power.remove_prefix(1);
    while (!power.empty() && power.front() == '0') power.remove_prefix(1);
    // Four digits at most keep the exponent below 10000, so the sums below cannot overflow.
    // Leading zeros are gone by now, so "1e0002" is accepted.
    if (power.size() > 4) return std::nullopt;
    for (char c : power) exponent = exponent * 10 + (c - '0');
    if (down) exponent = -exponent;
  }
  number.digits_ = stripLeadingZeros(std::move(digits));
  // The power of ten of the first digit must stay within the platform's range.
  const long leading = static_cast<long>(number.digits_.size()) - decimals - 1 + exponent;
  if (!number.digits_.empty() && (leading > kLargestExponent || leading < -kLargestExponent))
    return std::nullopt;
  long scale = decimals - exponent;
  // A negative scale is written out as zeros: "12e3" has scale -3 and becomes 12000 with scale 0.
  // Zero stays empty, as appended zeros would break its form.
  if (scale < 0) {
    if (!number.digits_.empty()) number.digits_.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  // Bounds the decimals as well, since a zero or a long fraction passes the test above with any
  // number of them.
  if (scale > 2 * kLargestExponent) return std::nullopt;
  number.scale_ = static_cast<int>(scale);
  return number;
}

// The same value with more decimals: 8.5 at scale 3 holds the digits 8500. `scale` must not be
// below scale_, or the unsigned length would wrap round.
Decimal Decimal::aligned(int scale) const {
  Decimal number = *this;
  if (!number.digits_.empty()) number.digits_.append(static_cast<std::size_t>(scale - scale_), '0');
  number.scale_ = scale;
  return number;
}

int Decimal::compareMagnitude(const Decimal& other) const {
  // Zero has no first digit to place, so it is settled before the digits are compared.
  if (digits_.empty() || other.digits_.empty())
    return digits_.empty() ? (other.digits_.empty() ? 0 : -1) : 1;
  // Without leading zeros the one with more digits before the point is the larger; with
  // as many, the digits line up from the left, the shorter one padded with zeros.
  const long whole = static_cast<long>(digits_.size()) - scale_;
  const long otherWhole = static_cast<long>(other.digits_.size()) - other.scale_;
  if (whole != otherWhole) return whole < otherWhole ? -1 : 1;
  for (std::size_t i = 0; i < std::max(digits_.size(), other.digits_.size()); ++i) {
    const char a = i < digits_.size() ? digits_[i] : '0';
    const char b = i < other.digits_.size() ? other.digits_[i] : '0';
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int Decimal::compare(const Decimal& other) const {
  // A zero can carry a minus sign left by parsing or by a difference; it is ignored here so that
  // -0 equals 0.
  const bool aNegative = negative_ && !digits_.empty();
  const bool bNegative = other.negative_ && !other.digits_.empty();
  if (aNegative != bNegative) return aNegative ? -1 : 1;
  const int order = compareMagnitude(other);
  return aNegative ? -order : order;
}

// Adds in place, which spares a running sum new strings for each score. Two numbers of opposite
// sign need a subtraction and go through operator+.
Decimal& Decimal::operator+=(const Decimal& other) {
  if (!digits_.empty() && !other.digits_.empty() && negative_ != other.negative_)
    return *this = *this + other;
  // Widens this number only; the loop allows for an `other` with fewer decimals through `shift`.
  if (other.scale_ > scale_) *this = aligned(other.scale_);
  if (other.digits_.empty()) return *this;
  // Must come before the padding below, after which digits_ is no longer empty and an old minus
  // sign would stay.
  if (digits_.empty()) negative_ = other.negative_;
  // Adds other's digits, shifted left by the difference of the scales, from the right.
  const std::size_t shift = static_cast<std::size_t>(scale_ - other.scale_);
  const std::size_t length = std::max(digits_.size(), other.digits_.size() + shift);
  // 12.75 + 90.5 adds 905, shifted by one, to 1275: the 5 stays, 7 + 5 leaves 2 and carries, 2 + 0
  // + 1 is 3, 1 + 9 leaves 0 and carries. The last carry is put in front: 10325, or 103.25.
  digits_.insert(0, length - digits_.size(), '0');
  int carry = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const bool inOther = i >= shift && i - shift < other.digits_.size();
    // Past the last digit of `other` and without a carry, the digits further left cannot change.
    if (!inOther && i >= shift && carry == 0) break;
    char& digit = digits_[length - 1 - i];
    int value = digit - '0' + carry;
    if (inOther) value += other.digits_[other.digits_.size() - 1 - (i - shift)] - '0';
    carry = value >= 10;
    digit = static_cast<char>('0' + value - 10 * carry);
  }
  // The first digit of the longer number is not zero, so either it stays above zero or this 1 goes
  // before it: no leading zeros arise.
  if (carry) digits_.insert(0, 1, '1');
  return *this;
}

Decimal Decimal::operator+(const Decimal& other) const {
  const int scale = std::max(scale_, other.scale_);
  // Both get the same scale, so their digits can be added or compared as whole numbers.
  const Decimal a = aligned(scale), b = other.aligned(scale);
  Decimal sum;
  sum.scale_ = scale;
  if (a.negative_ == b.negative_) {
    sum.negative_ = a.negative_;
    sum.digits_ = addMagnitudes(a.digits_, b.digits_);
  } else if (compareMagnitudes(a.digits_, b.digits_) >= 0) {
    // Equal magnitudes land here and leave empty digits; the sign then kept has no effect in
    // compare or Text.
    sum.negative_ = a.negative_;
    sum.digits_ = subtractMagnitudes(a.digits_, b.digits_);
  } else {
    sum.negative_ = b.negative_;
    sum.digits_ = subtractMagnitudes(b.digits_, a.digits_);
  }
  return sum;
}

std::string Decimal::Text() const { return plainText(negative_, digits_, scale_); }

// `count` must not be zero. The sign is left out of the rounding, and a result that rounds to zero
// is written without a minus.
std::string Decimal::AverageText(std::size_t count) const {
  // Tenths: digits * 10 / (count * 10^scale), rounded half away from zero.
  std::string tenths;
  if (scale_ <= 1) {
    std::string numerator = digits_;
    // Brings the digits to tenths: a sum of 257 over 3 is worked as 2570 / 3.
    if (!numerator.empty()) numerator.append(static_cast<std::size_t>(1 - scale_), '0');
    auto [quotient, remainder] = divideMagnitude(numerator, count);
    // 2570 / 3 is 856 with remainder 2, and 2 * 2 >= 3 rounds it up to 857, or 85.7. An exact half
    // also rounds up.
    tenths = 2 * remainder >= count ? addMagnitudes(quotient, "1") : quotient;
  } else {
    // Divided by count first, then by 10^k: the first of the k digits cut off decides,
    // since what the remainder adds stays below one unit of the last of them.
    const std::size_t cut = static_cast<std::size_t>(scale_ - 1);
    // 171.70 over 2 is 17170 / 2 = 8585; one digit is cut off, and being 5 it raises 858 to 859,
    // or 85.9.
    const std::string quotient = divideMagnitude(digits_, count).first;
    const std::string padded = quotient.size() < cut + 1
                                   ? std::string(cut + 1 - quotient.size(), '0') + quotient
                                   : quotient;
    tenths = stripLeadingZeros(padded.substr(0, padded.size() - cut));
    if (padded[padded.size() - cut] >= '5') tenths = addMagnitudes(tenths, "1");
  }
  return plainText(negative_, tenths, 1);
}

std::optional<Score> ReadScore(std::string_view stored) {
  const std::string_view trimmed = TrimBlanks(stored);
  std::optional<Decimal> value = Decimal::Parse(trimmed);
  if (!value) return std::nullopt;
  // The trimmed text is kept beside the value, so tables show a score as it was written.
  return Score{std::move(*value), std::string(trimmed)};
}

std::string RateText(std::size_t part, std::size_t whole) {
  // Adding half of `whole` before dividing, with both sides doubled to stay in integers, rounds to
  // the nearest tenth: 2 of 3 gives 4003 / 6 = 667, or 66.7%. `whole` must not be zero.
  const unsigned long long tenths =
      (2ULL * 1000ULL * part + whole) / (2ULL * static_cast<unsigned long long>(whole));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

ScoreFigures::ScoreFigures(ScoreLines lines)
    : pass_(Decimal::FromInteger(lines.pass)), good_(Decimal::FromInteger(lines.good)) {}

void ScoreFigures::add(const Score& score) {
  // The first score is taken whatever its value; after it the strict comparison keeps the earlier
  // of two equal scores.
  if (count_ == 0 || highest_.value < score.value) highest_ = score;
  if (count_ == 0 || score.value < lowest_.value) lowest_ = score;
  sum_ += score.value;
  ++count_;
  // Both lines are inclusive: a score equal to the pass line passes.
  passed_ += !(score.value < pass_);
  excellent_ += !(score.value < good_);
}

// No scores give empty text in all three, which also keeps zero from reaching the divisions.
std::string ScoreFigures::average() const { return count_ ? sum_.AverageText(count_) : ""; }
std::string ScoreFigures::passRate() const { return count_ ? RateText(passed_, count_) : ""; }
std::string ScoreFigures::goodRate() const { return count_ ? RateText(excellent_, count_) : ""; }

// Equal totals share a rank and the next one is skipped: 270, 255, 270 gives 1, 3, 1. The ranks
// come back in the order of the totals passed in.
std::vector<std::size_t> Ranks(const std::vector<Decimal>& totals) {
  std::vector<std::size_t> order(totals.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return totals[b] < totals[a]; });
  std::vector<std::size_t> ranks(totals.size());
  for (std::size_t place = 0; place < order.size(); ++place)
    ranks[order[place]] = place > 0 && totals[order[place]] == totals[order[place - 1]]
                              ? ranks[order[place - 1]]
                              : place + 1;
  return ranks;
}

// Planned courses take the first columns in the order of the plan; courses found only in results
// follow, sorted, so that their order does not depend on that of the results.
ClassTable BuildClassTable(const ClassScores& scores) {
  ClassTable table;
  std::unordered_map<std::string, std::size_t> column;
  for (const std::string& course : scores.plan)
    if (column.emplace(course, table.courses.size()).second) table.courses.push_back(course);
  std::vector<std::string> others;
  for (const auto& result : scores.results)
    if (!column.count(result.course) &&
        std::find(others.begin(), others.end(), result.course) == others.end())
      others.push_back(result.course);
  std::sort(others.begin(), others.end());
  for (std::string& course : others) {
    // The map takes its copy of the name before the next line moves it away.
    column.emplace(course, table.courses.size());
    table.courses.push_back(std::move(course));
  }

  std::unordered_map<std::string, std::size_t> line;
  for (const auto& student : scores.students) {
    // A student listed twice keeps the first line. The columns are settled by now, so each line
    // can be given its full number of cells.
    if (!line.emplace(student.id, table.students.size()).second) continue;
    table.students.push_back(
        {student.id, student.name, std::vector<std::string>(table.courses.size()), "", "", 0});
  }
  // Per student: which courses hold a result already, the counted sum and count.
  std::vector<std::vector<bool>> seen(table.students.size(),
                                      std::vector<bool>(table.courses.size()));
  std::vector<Decimal> sums(table.students.size());
  std::vector<std::size_t> counted(table.students.size());
  for (const auto& result : scores.results) {
    const auto student = line.find(result.studentId);
    // Results of students outside the list are passed over, though their courses already have
    // columns.
    if (student == line.end()) continue;
    const std::size_t s = student->second, c = column.at(result.course);
    // The first result of a student in a course counts, even when it is not a number; later ones
    // are dropped.
    if (seen[s][c]) continue;
    seen[s][c] = true;
    if (std::optional<Score> score = ReadScore(result.stored)) {
      table.students[s].scores[c] = score->text;
      sums[s] += score->value;
      ++counted[s];
    } else {
      table.students[s].scores[c] = result.stored;
      ++table.notNumeric;
    }
  }

  std::vector<Decimal> totals;
  std::vector<std::size_t> ranked;
  for (std::size_t s = 0; s < table.students.size(); ++s) {
    // Without a readable score the total and average stay empty and the rank stays 0. `ranked`
    // leads from a place in `totals` back to the student.
    if (counted[s] == 0) continue;
    table.students[s].total = sums[s].Text();
    table.students[s].average = sums[s].AverageText(counted[s]);
    totals.push_back(sums[s]);
    ranked.push_back(s);
  }
  const std::vector<std::size_t> ranks = Ranks(totals);
  for (std::size_t i = 0; i < ranked.size(); ++i) table.students[ranked[i]].rank = ranks[i];
  return table;
}

std::vector<std::string> ClassTable::titles() const {
  std::vector<std::string> titles = {"学号", "姓名"};
  titles.insert(titles.end(), courses.begin(), courses.end());
  titles.insert(titles.end(), {"总分", "平均分", "名次"});
  return titles;
}

// Students in order of rank, then the summary lines, each with the cells that titles() names: two,
// one per course, three.
std::vector<std::vector<std::string>> ClassTable::rows(ScoreLines lines) const {
  std::vector<std::size_t> order(students.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t ra = students[a].rank, rb = students[b].rank;
    // Rank 0 goes last; the stable sort leaves students of equal rank in their former order.
    return ra != 0 && (rb == 0 || ra < rb);
  });
  std::vector<std::vector<std::string>> rows;
  std::vector<ScoreFigures> figures(courses.size(), ScoreFigures(lines));
  ScoreFigures totals(lines);
  for (std::size_t s : order) {
    const Line& student = students[s];
    std::vector<std::string> row = {student.id, student.name};
    for (std::size_t c = 0; c < courses.size(); ++c) {
      row.push_back(student.scores[c]);
      // Cells that do not read as a number are shown but stay out of the course's figures.
      if (std::optional<Score> score = ReadScore(student.scores[c])) figures[c].add(*score);
    }
    // Only ranked students have a total to read; the others hold empty text.
    if (student.rank) totals.add(*ReadScore(student.total));
    row.insert(row.end(),
               {student.total, student.average, student.rank ? std::to_string(student.rank) : ""});
    rows.push_back(std::move(row));
  }

  using Figure = std::string (*)(const ScoreFigures&);
  const std::pair<const char*, Figure> summaries[] = {
      {"平均分", [](const ScoreFigures& f) { return f.average(); }},
      {"最高分", [](const ScoreFigures& f) { return f.highest(); }},
      {"最低分", [](const ScoreFigures& f) { return f.lowest(); }},
      {"及格率", [](const ScoreFigures& f) { return f.passRate(); }},
      {"优秀率", [](const ScoreFigures& f) { return f.goodRate(); }},
  };
  // Adding a summary line means changing kSummaryRows with it.
  static_assert(std::size(summaries) == kSummaryRows);
  for (std::size_t i = 0; i < std::size(summaries); ++i) {
    const auto& [caption, figure] = summaries[i];
    std::vector<std::string> row = {"", caption};
    for (const ScoreFigures& course : figures) row.push_back(figure(course));
    // Only the first three, average, highest and lowest, are given for the totals, so the order of
    // `summaries` matters here.
    row.push_back(i < 3 ? figure(totals) : "");
    row.insert(row.end(), {"", ""});
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ClassTable::rankText(const Line& line) const {
  if (line.rank == 0) return "班级名次：—";
  // The number of people includes those without a rank.
  return "班级名次：第 " + std::to_string(line.rank) + " 名，共 " +
         std::to_string(students.size()) + " 人";
}

std::vector<std::string> GradeTable::titles() {
  // The order must match the cells that GradeFigures::table puts in each row.
  return {"课程", "班号", "人数", "平均分", "最高分", "最低分", "及格率", "优秀率"};
}

namespace {

// The position of `text` in `items`, which hold a few entries each; items.size() when
// it is not there.
std::size_t positionOf(const std::vector<std::string>& items, std::string_view text) {
  return static_cast<std::size_t>(std::find(items.begin(), items.end(), text) - items.begin());
}

std::vector<std::string> once(std::vector<std::string> items) {
  std::vector<std::string> kept;
  // Keeps the first of equal items, in the order given.
  for (std::string& item : items)
    if (positionOf(kept, item) == kept.size()) kept.push_back(std::move(item));
  return kept;
}

}  // namespace

GradeFigures::GradeFigures(std::vector<std::string> plan, std::vector<std::string> classes,
                           ScoreLines lines)
    : courses_(once(std::move(plan))),
      classes_(once(std::move(classes))),
      figures_(courses_.size(),
               std::vector<ScoreFigures>(classes_.size() + 1, ScoreFigures(lines))) {}

// A course outside the plan is ignored altogether and does not even count as a result.
void GradeFigures::add(std::string_view classNo, std::string_view course, std::string_view stored) {
  const std::size_t c = positionOf(courses_, course);
  if (c == courses_.size()) return;
  // Set before the score is read, so a result that is not a number counts here too.
  anyResult_ = true;
  const std::optional<Score> score = ReadScore(stored);
  if (!score) {
    ++notNumeric_;
    return;
  }
  // One entry per class and a last one for the whole grade. A score from a class not listed goes
  // into the last alone.
  std::vector<ScoreFigures>& byClass = figures_[c];
  if (const std::size_t k = positionOf(classes_, classNo); k < classes_.size())
    byClass[k].add(*score);
  byClass.back().add(*score);
}

GradeTable GradeFigures::table() const {
  GradeTable table;
  table.notNumeric = notNumeric_;
  table.anyResult = anyResult_;
  for (std::size_t c = 0; c < courses_.size(); ++c)
    for (std::size_t k = 0; k <= classes_.size(); ++k) {
      // The last k is the whole grade, so its row follows the classes of its course. Entries
      // without a score get no row, which is why `anyResult` and `notNumeric` are passed on
      // separately.
      const ScoreFigures& f = figures_[c][k];
      if (f.count() == 0) continue;
      table.rows.push_back({courses_[c], k < classes_.size() ? classes_[k] : "全年级",
                            std::to_string(f.count()), f.average(), f.highest(), f.lowest(),
                            f.passRate(), f.goodRate()});
    }
  return table;
}

}  // namespace velmora::data
