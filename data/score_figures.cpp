/*
 * Computes the figures of exam scores in exact decimal arithmetic: totals, averages, rates and
 * ranks for a class or a whole grade. A Decimal is a sign, a string of digits and a scale, so sums
 * gather no binary rounding error and rounding happens only when an average or rate is written as
 * text. Stored results are first sorted into scores, marks, duplicates and other texts, and only
 * scores enter the figures. BuildClassTable does this in one pass over a class, while GradeFigures
 * is fed students and results row by row and then asked for its table or its ranks. AddGradeRanks
 * finally joins the grade's ranks to a class table.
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
  // This holds only because leading zeros are gone: "10" is longer than "9" and so larger, and
  // among strings of equal length the text order is the numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// "007" becomes "7" and "000" becomes the empty string, the one form of zero the other helpers
// expect.
std::string stripLeadingZeros(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  return digits;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
  std::string sum;
  sum.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // Works from the last digit to the first, and a carry left over runs the loop once more: 95 + 7
  // gives 2, then 0, then 1, reversed to 102.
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
    // The value lies between -10 and 9, so adding 10 after a borrow always gives a single digit.
    // For 102 - 7 the digits come out as 5, 9 and 0, and stripping leaves 95. Were a smaller than
    // b, the last borrow would be lost and the result wrong.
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
    // The remainder stays below the divisor, so each step yields one digit from 0 to 9. 2675 by 3
    // gives 0, 8, 9, 1 with remainder 2, that is 891. The divisor must not be zero, and ten times
    // it must fit the type.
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
  // Pads so that at least one digit stands before the point: "5" at scale 2 becomes "005" and then
  // "0.05". Zero, the empty string, becomes "0.0" at scale 1.
  if (text.size() <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
  if (decimals > 0) text.insert(text.size() - decimals, 1, '.');
  // Taken from the unpadded digits, so a zero that carries a negative sign is written without the
  // minus.
  const bool zero = digits.empty();
  return (negative && !zero ? "-" : "") + text;
}

}  // namespace

Decimal Decimal::FromInteger(long long value) {
  Decimal number;
  number.negative_ = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long long, whose positive
  // counterpart does not fit the signed type.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  number.digits_ = magnitude == 0 ? std::string() : std::to_string(magnitude);
  return number;
}

// The value is the digits divided by ten to the scale. "-1.50e1" has the digits 150, two decimals
// and exponent 1, so it is stored as 150 at scale 1 and written as -15.0; trailing zeros are kept.
std::optional<Decimal> Decimal::Parse(std::string_view numeric) {
  // The calls of front() below rely on this check to turn away an empty text and an exponent
  // without digits.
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
    // Adds one for each digit behind the point, since the flag converts to 0 or 1.
    decimals += afterPoint;
  }
  long exponent = 0;
  if (at < numeric.size()) {
    std::string_view power = numeric.substr(at + 1);
    const bool down = power.front() == '-';
    if (power.front() == '+' || power.front() == '-') power.remove_prefix(1);
    while (!power.empty() && power.front() == '0') power.remove_prefix(1);
    // At most four digits keep the exponent far from overflowing. Leading zeros were dropped
    // before, so "1e00002" still passes.
    if (power.size() > 4) return std::nullopt;
    for (char c : power) exponent = exponent * 10 + (c - '0');
    if (down) exponent = -exponent;
  }
  number.digits_ = stripLeadingZeros(std::move(digits));
  // The power of ten of the first digit must stay within the platform's range.
  const long leading = static_cast<long>(number.digits_.size()) - decimals - 1 + exponent;
  // For "12.5" the leading power is 3 - 1 - 1 + 0 = 1. Zero has no leading digit and is exempt.
  if (!number.digits_.empty() && (leading > kLargestExponent || leading < -kLargestExponent))
    return std::nullopt;
  // A negative scale is turned into trailing zeros: "1.5e3" has scale 1 - 3 = -2, so 15 becomes
  // 1500 at scale 0. Zero keeps its empty string, or it would gain digits that other methods take
  // for a value.
  long scale = decimals - exponent;
  if (scale < 0) {
    if (!number.digits_.empty()) number.digits_.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  // Limits the number of decimals, and with it the zeros that a later alignment may append.
  if (scale > 2 * kLargestExponent) return std::nullopt;
  number.scale_ = static_cast<int>(scale);
  return number;
}

// Rewrites the same value with more decimals: 2.5 at scale 3 is 2500. The new scale must not be
// below the present one, or the unsigned difference becomes enormous.
Decimal Decimal::aligned(int scale) const {
  Decimal number = *this;
  if (!number.digits_.empty()) number.digits_.append(static_cast<std::size_t>(scale - scale_), '0');
  number.scale_ = scale;
  return number;
}

int Decimal::compareMagnitude(const Decimal& other) const {
  // Zero has no digits to line up, so it is settled before the lengths are compared.
  if (digits_.empty() || other.digits_.empty())
    return digits_.empty() ? (other.digits_.empty() ? 0 : -1) : 1;
  // Without leading zeros the one with more digits before the point is the larger; with
  // as many, the digits line up from the left, the shorter one padded with zeros.
  const long whole = static_cast<long>(digits_.size()) - scale_;
  // The count may be zero or negative: 0.5 gives 0 and 0.05 gives -1, so 0.5 is the larger.
  const long otherWhole = static_cast<long>(other.digits_.size()) - other.scale_;
  if (whole != otherWhole) return whole < otherWhole ? -1 : 1;
  // 2.5 and 2.50 both have one digit before the point; 25 is read as 250 here, so the two are
  // equal.
  for (std::size_t i = 0; i < std::max(digits_.size(), other.digits_.size()); ++i) {
    const char a = i < digits_.size() ? digits_[i] : '0';
    const char b = i < other.digits_.size() ? other.digits_[i] : '0';
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int Decimal::compare(const Decimal& other) const {
  // A zero may still carry a negative sign, for instance after parsing "-0", and must equal plain
  // zero.
  const bool aNegative = negative_ && !digits_.empty();
  const bool bNegative = other.negative_ && !other.digits_.empty();
  if (aNegative != bNegative) return aNegative ? -1 : 1;
  const int order = compareMagnitude(other);
  // Of two negative numbers the one with the larger magnitude is the smaller.
  return aNegative ? -order : order;
}

// Sums run through here score by score, so the common case of equal signs adds into the existing
// digits instead of building aligned copies of both numbers.
Decimal& Decimal::operator+=(const Decimal& other) {
  if (!digits_.empty() && !other.digits_.empty() && negative_ != other.negative_)
    return *this = *this + other;
  if (other.scale_ > scale_) *this = aligned(other.scale_);
  // Comes after the alignment, so that adding 0.00 still widens the scale, as operator+ does.
  if (other.digits_.empty()) return *this;
  // The sign held by a zero means nothing, so the sum takes the sign of the number added.
  if (digits_.empty()) negative_ = other.negative_;
  // Adds other's digits, shifted left by the difference of the scales, from the right.
  const std::size_t shift = static_cast<std::size_t>(scale_ - other.scale_);
  const std::size_t length = std::max(digits_.size(), other.digits_.size() + shift);
  // Zeros on the left make room for the longer number, so the loop can write every digit in place.
  // For 9.5 += 0.75 the digits 950 and 75 give 025 with a carry, and the last step puts 1 in
  // front: 10.25.
  digits_.insert(0, length - digits_.size(), '0');
  int carry = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const bool inOther = i >= shift && i - shift < other.digits_.size();
    // Once the other number is used up and nothing is carried, the digits further left are already
    // right.
    if (!inOther && i >= shift && carry == 0) break;
    char& digit = digits_[length - 1 - i];
    int value = digit - '0' + carry;
    if (inOther) value += other.digits_[other.digits_.size() - 1 - (i - shift)] - '0';
    carry = value >= 10;
    digit = static_cast<char>('0' + value - 10 * carry);
  }
  // Two digits and a carry make at most 19, so a final carry is always 1.
  if (carry) digits_.insert(0, 1, '1');
  return *this;
}

Decimal Decimal::operator+(const Decimal& other) const {
  const int scale = std::max(scale_, other.scale_);
  const Decimal a = aligned(scale), b = other.aligned(scale);
  Decimal sum;
  sum.scale_ = scale;
  if (a.negative_ == b.negative_) {
    sum.negative_ = a.negative_;
    sum.digits_ = addMagnitudes(a.digits_, b.digits_);
  } else if (compareMagnitudes(a.digits_, b.digits_) >= 0) {
    sum.negative_ = a.negative_;
    sum.digits_ = subtractMagnitudes(a.digits_, b.digits_);
  } else {
    sum.negative_ = b.negative_;
    sum.digits_ = subtractMagnitudes(b.digits_, a.digits_);
  }
  return sum;
}

std::string Decimal::Text() const { return plainText(negative_, digits_, scale_); }

// The count must not be zero. Rounding works on the magnitude alone and the sign is added at the
// end, which makes halves go away from zero for negative sums too.
std::string Decimal::AverageText(std::size_t count) const {
  // Tenths: digits * 10 / (count * 10^scale), rounded half away from zero.
  std::string tenths;
  if (scale_ <= 1) {
    std::string numerator = digits_;
    // Brings the sum to tenths. For 251 over 3 students, 2510 / 3 is 836 with remainder 2; twice 2
    // reaches 3, so it rounds up to 837, written 83.7.
    if (!numerator.empty()) numerator.append(static_cast<std::size_t>(1 - scale_), '0');
    auto [quotient, remainder] = divideMagnitude(numerator, count);
    tenths = 2 * remainder >= count ? addMagnitudes(quotient, "1") : quotient;
  } else {
    // Divided by count first, then by 10^k: the first of the k digits cut off decides,
    // since what the remainder adds stays below one unit of the last of them.
    const std::size_t cut = static_cast<std::size_t>(scale_ - 1);
    const std::string quotient = divideMagnitude(digits_, count).first;
    // A short quotient needs zeros so that a digit to round by exists: 0.01 over 1 gives "1",
    // padded to "01", and the result is 0.0.
    const std::string padded = quotient.size() < cut + 1
                                   ? std::string(cut + 1 - quotient.size(), '0') + quotient
                                   : quotient;
    tenths = stripLeadingZeros(padded.substr(0, padded.size() - cut));
    // For 166.75 over 2 the quotient is 8337 and one digit is cut off; that digit is 7, so 833
    // becomes 834, written 83.4.
    if (padded[padded.size() - cut] >= '5') tenths = addMagnitudes(tenths, "1");
  }
  return plainText(negative_, tenths, 1);
}

std::optional<Score> ReadScore(std::string_view stored) {
  const std::string_view trimmed = TrimBlanks(stored);
  std::optional<Decimal> value = Decimal::Parse(trimmed);
  if (!value) return std::nullopt;
  // The text is kept as it was entered, apart from the surrounding blanks, so "90.0" is not shown
  // as "90".
  return Score{std::move(*value), std::string(trimmed)};
}

std::string RateText(std::size_t part, std::size_t whole) {
  // Counts tenths of a percent, rounded half up in whole numbers. For 2 of 3 this is (4000 + 3) /
  // 6 = 667, written 66.7%. The whole must not be zero.
  const unsigned long long tenths =
      (2ULL * 1000ULL * part + whole) / (2ULL * static_cast<unsigned long long>(whole));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

ScoreFigures::ScoreFigures(ScoreLines lines)
    : pass_(Decimal::FromInteger(lines.pass)), good_(Decimal::FromInteger(lines.good)) {}

void ScoreFigures::add(const Score& score) {
  // The comparisons are strict, so among equal scores the first one added keeps its place and its
  // text: after 90 a later 90.0 does not replace it. The test for count_ == 0 needs the old count,
  // so the increment comes later.
  if (count_ == 0 || highest_.value < score.value) highest_ = score;
  if (count_ == 0 || score.value < lowest_.value) lowest_ = score;
  sum_ += score.value;
  ++count_;
  // A score exactly on the line reaches it.
  passed_ += !(score.value < pass_);
  excellent_ += !(score.value < good_);
}

// Without any score the three texts are empty, which also keeps zero out of the divisions in
// AverageText and RateText.
std::string ScoreFigures::average() const { return count_ ? sum_.AverageText(count_) : ""; }
std::string ScoreFigures::passRate() const { return count_ ? RateText(passed_, count_) : ""; }
std::string ScoreFigures::goodRate() const { return count_ ? RateText(excellent_, count_) : ""; }

// Equal totals share a rank and the next one skips ahead: 90, 85, 90, 80 get 1, 3, 1, 4. The ranks
// are returned in the order of the input, not by place.
std::vector<std::size_t> Ranks(const std::vector<Decimal>& totals) {
  std::vector<std::size_t> order(totals.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return totals[b] < totals[a]; });
  std::vector<std::size_t> ranks(totals.size());
  // Equal totals are neighbours after sorting, so comparing with the previous place is enough, and
  // that place already has its rank.
  for (std::size_t place = 0; place < order.size(); ++place)
    ranks[order[place]] = place > 0 && totals[order[place]] == totals[order[place - 1]]
                              ? ranks[order[place - 1]]
                              : place + 1;
  return ranks;
}

namespace {

// The position of `text` in `items`, which hold a few entries each; items.size() when
// it is not there.
std::size_t positionOf(const std::vector<std::string>& items, std::string_view text) {
  return static_cast<std::size_t>(std::find(items.begin(), items.end(), text) - items.begin());
}

// Keeps the first of equal entries and the order of the rest, so that each course or class has a
// single position.
std::vector<std::string> once(std::vector<std::string> items) {
  std::vector<std::string> kept;
  for (std::string& item : items)
    if (positionOf(kept, item) == kept.size()) kept.push_back(std::move(item));
  return kept;
}

// The cell of `held` results of one student in one course, the first stored `first`.
ResultCell cellOf(std::size_t held, std::string_view first) {
  if (held == 0) return {};
  // Several results make a duplicate even when they are equal; none of them is chosen as the
  // score.
  if (held > 1) return {ResultCell::Kind::Duplicate, "", held};
  if (std::optional<Score> score = ReadScore(first))
    return {ResultCell::Kind::Score, std::move(score->text), 1};
  // The cell takes the spelling from kScoreMarks rather than the stored one, so countMarks can
  // look the text up again.
  if (const std::size_t mark = ScoreMarkIndex(first); mark < kScoreMarks.size())
    return {ResultCell::Kind::Mark, std::string(kScoreMarks[mark]), 1};
  return {ResultCell::Kind::Other, std::string(first), 1};
}

// What `held` results of one student in one course, the first stored `first`, come
// to in the figures: the cell's kind, the score that counts, the mark's position.
struct Counted {
  ResultCell::Kind kind = ResultCell::Kind::None;
  std::optional<Score> score;
  std::size_t mark = kScoreMarks.size();
};

// Sorts results by the same tests in the same order as cellOf but without building texts for
// display. The two must stay in step, or a class table and its grade's figures would treat the
// same result differently.
Counted countedOf(std::size_t held, std::string_view first) {
  if (held == 0) return {};
  if (held > 1) return {ResultCell::Kind::Duplicate, std::nullopt};
  if (std::optional<Score> score = ReadScore(first))
    return {ResultCell::Kind::Score, std::move(score)};
  if (const std::size_t mark = ScoreMarkIndex(first); mark < kScoreMarks.size())
    return {ResultCell::Kind::Mark, std::nullopt, mark};
  return {ResultCell::Kind::Other, std::nullopt};
}

// Counts a student's marks, each once however many courses hold it.
void countMarks(LeftOut& leftOut, const std::vector<ResultCell>& cells) {
  std::array<bool, kScoreMarks.size()> seen{};
  for (const ResultCell& cell : cells)
    if (cell.kind == ResultCell::Kind::Mark) seen[ScoreMarkIndex(cell.text)] = true;
  // Adds 0 or 1 per mark, so a student with the same mark in three courses counts once.
  for (std::size_t m = 0; m < seen.size(); ++m) leftOut.marked[m] += seen[m];
}

}  // namespace

ClassTable BuildClassTable(const ClassScores& scores, ScoreLines lines) {
  ClassTable table;
  table.totals = ScoreFigures(lines);
  // Maps a student's number to the position in table.students, which does not change as more lines
  // are appended.
  std::unordered_map<std::string, std::size_t> line;
  for (const auto& student : scores.students) {
    // When the number is already present, emplace inserts nothing and returns the earlier entry,
    // so the row only adds its name to that line.
    const auto [at, added] = line.emplace(student.id, table.students.size());
    if (added)
      table.students.push_back({student.id, {student.name}, {}, "", "", 0});
    else
      table.students[at->second].names.push_back(student.name);
  }
  for (ClassTable::Line& student : table.students) {
    if (student.names.size() < 2) continue;
    // In an order of their own: the engines deliver a number's rows in orders of theirs.
    std::sort(student.names.begin(), student.names.end());
    table.leftOut.repeated.push_back({student.id, student.names.size()});
  }

  // Per student and course: how many results, and the first.
  std::vector<std::unordered_map<std::string, std::pair<std::size_t, std::string_view>>> held(
      table.students.size());
  std::vector<std::string> withResults;
  for (const auto& result : scores.results) {
    const auto student = line.find(result.studentId);
    // Results of anyone outside the class are passed over, so they cannot bring a course into the
    // table either.
    if (student == line.end()) continue;
    auto& entry = held[student->second][result.course];
    // The view points into scores.results, which outlives this table of views; later results only
    // raise the count.
    if (entry.first++ == 0) entry.second = result.stored;
    if (positionOf(withResults, result.course) == withResults.size())
      withResults.push_back(result.course);
  }
  const std::vector<std::string> plan = once(scores.plan);
  // Courses of the plan come first, in the plan's order and only where the class has results;
  // courses outside it follow, sorted by name because results may arrive in any order.
  for (const std::string& course : plan)
    if (positionOf(withResults, course) < withResults.size()) table.courses.push_back(course);
  std::vector<std::string> others;
  for (const std::string& course : withResults)
    if (positionOf(plan, course) == plan.size()) others.push_back(course);
  std::sort(others.begin(), others.end());
  table.courses.insert(table.courses.end(), others.begin(), others.end());
  table.figures.assign(table.courses.size(), ScoreFigures(lines));

  // These two run in parallel: totals[i] belongs to the student at position ranked[i].
  std::vector<Decimal> totals;
  std::vector<std::size_t> ranked;
  for (std::size_t s = 0; s < table.students.size(); ++s) {
    ClassTable::Line& student = table.students[s];
    Decimal sum;
    std::size_t counted = 0;
    bool markedInPlan = false;
    for (std::size_t c = 0; c < table.courses.size(); ++c) {
      const auto found = held[s].find(table.courses[c]);
      ResultCell cell =
          found == held[s].end() ? ResultCell{} : cellOf(found->second.first, found->second.second);
      switch (cell.kind) {
        case ResultCell::Kind::Score: {
          // The cell holds the text ReadScore accepted before, so reading it again succeeds and
          // the dereference is sound.
          const Score score = *ReadScore(cell.text);
          table.figures[c].add(score);
          sum += score.value;
          ++counted;
          break;
        }
        case ResultCell::Kind::Mark:
          // Only a mark in a course of the plan keeps the student out of the ranking; one in an
          // additional course does not.
          markedInPlan = markedInPlan || positionOf(plan, table.courses[c]) < plan.size();
          break;
        case ResultCell::Kind::Other:
          ++table.leftOut.notNumeric;
          break;
        case ResultCell::Kind::Duplicate:
          table.leftOut.duplicates.push_back({student.id, table.courses[c], cell.held});
          break;
        case ResultCell::Kind::None:
          break;
      }
      // Each student gets a cell for each course, empty ones included, so that cells and courses
      // share their positions.
      student.cells.push_back(std::move(cell));
    }
    countMarks(table.leftOut, student.cells);
    // Without a score the total and average stay empty and the rank stays 0; it also keeps a zero
    // count from AverageText.
    if (counted == 0) continue;
    student.total = sum.Text();
    student.average = sum.AverageText(counted);
    // A student with such a mark still shows a total and an average but takes no rank, and stays
    // out of table.totals as well.
    if (markedInPlan) continue;
    totals.push_back(sum);
    ranked.push_back(s);
  }
  const std::vector<std::size_t> ranks = Ranks(totals);
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    table.students[ranked[i]].rank = ranks[i];
    table.totals.add({totals[i], totals[i].Text()});
  }
  return table;
}

std::vector<std::size_t> ClassTable::rankOrder() const {
  std::vector<std::size_t> order(students.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t ra = students[a].rank, rb = students[b].rank;
    // Rank 0 means unranked and goes last. Ranks 2, 0, 1 give the order 2, 0, 1 of positions; ties
    // and unranked students keep the table's order.
    return ra != 0 && (rb == 0 || ra < rb);
  });
  return order;
}

// In this form students must be added before their results, because addResult skips a number it
// has not met.
GradeFigures::GradeFigures(std::vector<std::string> plan, std::vector<std::string> classes,
                           ScoreLines lines)
    : courses_(once(std::move(plan))), classes_(once(std::move(classes))), lines_(lines) {}

// This form has no classes, so addStudent ignores every row and students enter through addResult.
// `listed` supplies the number of students that ranks() reports, since those without a result
// never appear here.
GradeFigures::GradeFigures(std::vector<std::string> plan, std::size_t listed)
    : courses_(once(std::move(plan))), lines_(), listed_(listed) {}

void GradeFigures::addStudent(std::string_view classNo, std::string_view studentId) {
  const std::size_t k = positionOf(classes_, classNo);
  if (k == classes_.size()) return;
  Student& student = students_[std::string(studentId)];
  const auto at = std::find(student.classes.begin(), student.classes.end(), k);
  // The vectors `classes` and `rows` run in parallel: the second counts how often the student was
  // listed in that class. Being in two classes once each is no repetition, but two rows in one
  // class are reported by table().
  if (at == student.classes.end()) {
    student.classes.push_back(k);
    student.rows.push_back(1);
  } else {
    ++student.rows[static_cast<std::size_t>(at - student.classes.begin())];
  }
}

void GradeFigures::addResult(std::string_view studentId, std::string_view course,
                             std::string_view stored) {
  const std::size_t c = positionOf(courses_, course);
  if (c == courses_.size()) return;
  auto student = students_.find(std::string(studentId));
  if (student == students_.end()) {
    if (!listed_) return;
    student = students_.try_emplace(std::string(studentId)).first;
  }
  anyResult_ = true;
  std::vector<Held>& held = student->second.courses;
  // Made with the first result in a known course, so an empty vector means the student has none;
  // table() and ranks() rely on that.
  if (held.empty()) held.resize(courses_.size());
  if (held[c].count++ == 0) held[c].stored = stored;
}

GradeTable GradeFigures::table() const {
  GradeTable table;
  table.anyResult = anyResult_;
  // Per course: one set of figures per class, then the grade's.
  std::vector<std::vector<ScoreFigures>> figures(
      courses_.size(), std::vector<ScoreFigures>(classes_.size() + 1, ScoreFigures(lines_)));
  std::vector<const std::pair<const std::string, Student>*> byNumber;
  byNumber.reserve(students_.size());
  for (const auto& entry : students_) byNumber.push_back(&entry);
  // Sorting by number makes the outcome independent of how students_ is traversed: it fixes the
  // order of the duplicates and which of several equal scores is kept as highest or lowest.
  std::sort(byNumber.begin(), byNumber.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : byNumber) {
    const auto& [id, student] = *entry;
    if (student.courses.empty()) continue;
    std::array<bool, kScoreMarks.size()> marked{};
    for (std::size_t c = 0; c < courses_.size(); ++c) {
      const Counted counted = countedOf(student.courses[c].count, student.courses[c].stored);
      switch (counted.kind) {
        case ResultCell::Kind::Score:
          // A student listed in two classes counts in the figures of both but only once in the
          // grade's.
          for (std::size_t k : student.classes) figures[c][k].add(*counted.score);
          figures[c].back().add(*counted.score);
          break;
        case ResultCell::Kind::Mark:
          marked[counted.mark] = true;
          break;
        case ResultCell::Kind::Other:
          ++table.leftOut.notNumeric;
          break;
        case ResultCell::Kind::Duplicate:
          table.leftOut.duplicates.push_back({id, courses_[c], student.courses[c].count});
          break;
        case ResultCell::Kind::None:
          break;
      }
    }
    for (std::size_t m = 0; m < marked.size(); ++m) table.leftOut.marked[m] += marked[m];
  }
  std::vector<std::pair<std::string, std::size_t>> repeated;
  for (const auto& [id, student] : students_)
    for (std::size_t rows : student.rows)
      if (rows > 1) repeated.emplace_back(id, rows);
  // Ordered by number and then by rows, as students_ need not deliver its entries in any useful
  // order.
  std::sort(repeated.begin(), repeated.end());
  for (auto& [id, rows] : repeated) table.leftOut.repeated.push_back({std::move(id), rows});

  for (std::size_t c = 0; c < courses_.size(); ++c)
    for (std::size_t k = 0; k <= classes_.size(); ++k) {
      const ScoreFigures& f = figures[c][k];
      if (f.count() == 0) continue;
      table.rows.push_back(
          {courses_[c], k < classes_.size() ? std::optional(classes_[k]) : std::nullopt, f});
    }
  return table;
}

GradeRanks GradeFigures::ranks() const {
  GradeRanks ranks;
  // Without a given number, the students that were added are counted, including those who end up
  // without a rank.
  ranks.students = listed_.value_or(students_.size());
  std::vector<const std::string*> ids;
  std::vector<Decimal> totals;
  for (const auto& [id, student] : students_) {
    bool counted = false, marked = false;
    Decimal total;
    for (std::size_t c = 0; c < student.courses.size(); ++c) {
      Counted cell = countedOf(student.courses[c].count, student.courses[c].stored);
      // The courses held are those of the plan, so this is the rule of BuildClassTable: one mark
      // rules the student out, however many scores there are.
      if (cell.kind == ResultCell::Kind::Mark) marked = true;
      if (cell.kind != ResultCell::Kind::Score) continue;
      total += cell.score->value;
      counted = true;
    }
    if (!counted || marked) continue;
    // Points at the key inside students_, which nothing changes while this method runs; ids and
    // totals share their positions.
    ids.push_back(&id);
    totals.push_back(std::move(total));
  }
  const std::vector<std::size_t> rank = Ranks(totals);
  for (std::size_t i = 0; i < ids.size(); ++i) ranks.rank.emplace(*ids[i], rank[i]);
  return ranks;
}

void AddGradeRanks(ClassTable& table, const GradeRanks& ranks) {
  table.gradeStudents = ranks.students;
  for (ClassTable::Line& line : table.students) {
    const auto found = ranks.rank.find(line.id);
    // 0 stands for no rank in the grade, as it does for the rank within the class.
    line.gradeRank = found == ranks.rank.end() ? 0 : found->second;
  }
}

}  // namespace velmora::data
