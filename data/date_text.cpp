#include "date_text.h"

#include "text.h"

namespace velmora::data {

namespace {

struct Date {
  int year;
  int month;
  int day;
};

// The separators of one accepted form: after the year, after the month, after the day.
struct Form {
  std::string_view afterYear;
  std::string_view afterMonth;
  std::string_view afterDay;
};

constexpr Form kForms[] = {
    {"-", "-", ""},
    {"/", "/", ""},
    {".", ".", ""},
    {"年", "月", "日"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one or two digits from the front of `text`, consuming them.
std::optional<int> takeMonthOrDay(std::string_view& text) {
  std::size_t length = 0;
  int value = 0;
  for (; length < text.size() && isDigit(text[length]); ++length) {
    if (length == 2) return std::nullopt;
    value = value * 10 + (text[length] - '0');
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool takeSeparator(std::string_view& text, std::string_view separator) {
  if (!text.starts_with(separator)) return false;
  text.remove_prefix(separator.size());
  return true;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int digitsAt(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  for (std::size_t i = first; i < first + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool isDay(int year, int month, int day) {
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// yyyy-mm-dd exactly: the form dates are stored in, so the one a large result is
// full of, checked without the general parse.
bool isNormal(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(text[i])) return false;
  return isDay(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
}

std::optional<Date> parseDate(std::string_view text) {
  if (text.size() < 4 || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[2]) ||
      !isDigit(text[3]))
    return std::nullopt;
  const int year = digitsAt(text, 0, 4);
  text.remove_prefix(4);
  // The separator after the year decides the form.
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    if (takeSeparator(text, candidate.afterYear)) {
      form = &candidate;
      break;
    }
  }
  if (!form) return std::nullopt;
  const auto month = takeMonthOrDay(text);
  if (!month || !takeSeparator(text, form->afterMonth)) return std::nullopt;
  const auto day = takeMonthOrDay(text);
  if (!day || !takeSeparator(text, form->afterDay) || !text.empty()) return std::nullopt;
  if (!isDay(year, *month, *day)) return std::nullopt;
  return Date{year, *month, *day};
}

// Writes `value` as `width` digits, zeros in front, ending before `end`.
void putDigits(std::string& text, std::size_t end, std::size_t width, int value) {
  for (std::size_t i = 1; i <= width; ++i, value /= 10) text[end - i] = char('0' + value % 10);
}

}  // namespace

std::optional<std::string> NormalDate(std::string_view text) {
  if (isNormal(text)) return std::string(text);
  const auto date = parseDate(TrimBlanks(text));
  if (!date) return std::nullopt;
  std::string formatted = "0000-00-00";
  putDigits(formatted, 4, 4, date->year);
  putDigits(formatted, 7, 2, date->month);
  putDigits(formatted, 10, 2, date->day);
  return formatted;
}

std::string ShowDate(std::optional<std::string_view> stored) {
  if (!stored) return {};
  if (auto date = NormalDate(*stored)) return std::move(*date);
  return std::string(*stored);
}

}  // namespace velmora::data
