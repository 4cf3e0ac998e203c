// The texts of a workbook's number cells, as a person typed them.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "xlsx_reader.h"

namespace velmora::import {

namespace {

namespace chr = std::chrono;

chr::sys_days fromSerial(long long days, bool date1904) {
  if (date1904) return chr::sys_days(chr::year(1904) / 1 / 1) + chr::days(days);
  // Serial 60 is 1900-02-29, which the 1900 system counts though it never was.
  if (days < 60) return chr::sys_days(chr::year(1899) / 12 / 31) + chr::days(days);
  return chr::sys_days(chr::year(1899) / 12 / 30) + chr::days(days);
}

std::string dateText(chr::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

bool IsDateFormat(const std::string& code) {
  bool quoted = false;
  for (std::size_t at = 0; at < code.size(); ++at) {
    const char c = code[at];
    if (c == '"') quoted = !quoted;
    if (quoted || c == '"') continue;
    if (c == '\\' || c == '_' || c == '*') {
      ++at;  // the next character is shown as it is
    } else if (c == '[') {
      at = std::min(code.find(']', at), code.size());
    } else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') {
      return true;
    }
  }
  return false;
}

std::string NumberCellText(const std::string& stored, bool isDate, bool date1904) {
  double value = 0;
  const char* end = stored.data() + stored.size();
  const auto [stop, error] = std::from_chars(stored.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return stored;
  if (isDate && value >= 0 && value < 2958466) {  // up to 9999-12-31
    const auto days = static_cast<long long>(std::floor(value));
    if (!date1904 && days == 60) return "1900-02-29";
    return dateText(chr::year_month_day(fromSerial(days, date1904)));
  }
  // Fifteen significant digits, as the spreadsheet shows a number; without an exponent.
  char text[400];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  std::string shown(text, written.ptr);
  if (shown.find('e') != std::string::npos) {
    double rounded = 0;
    std::from_chars(shown.data(), shown.data() + shown.size(), rounded);
    written = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed);
    shown.assign(text, written.ptr);
  }
  return shown == "-0" ? "0" : shown;
}

}  // namespace velmora::import
