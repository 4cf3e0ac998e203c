#pragma once

// The date test of the student forms, free of Qt so that every tool that takes
// dates from people applies the same rule.
//
// Accepted, after blanks (U+0020) around the text are dropped: a four-digit year,
// then a month and a day of one or two digits each, in one of these forms:
//   yyyy-m-d      2001-9-1, 2001-09-01, 2001-9-01
//   yyyy/m/d      2001/9/1, 2001/09/01
//   yyyy.m.d      2001.9.1, 2001.09.01
//   yyyy年m月d日  2001年9月1日, 2001年09月01日
// and only when it names a day of the Gregorian calendar in the years 0001 to
// 9999 (2000-02-29 passes; 2001-02-29, 2001-02-30, 2001-13-01 and 2001-00-10 do
// not). Everything else is refused: letters, blanks inside, mixed separators
// (2001-9/1), two-digit years, a missing 日, a time of day after the date.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::data {

// The date as the forms store it, yyyy-mm-dd; nullopt when the text is not a date.
std::optional<std::string> NormalDate(std::string_view text);

// A stored date as the forms show it: yyyy-mm-dd when the stored text passes
// the date test, the stored text unchanged when it does not, and the empty text
// for NULL.
std::string ShowDate(std::optional<std::string_view> stored);

}  // namespace velmora::data
