#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::data {

// A blank is U+0020 only: tabs and line breaks are not blanks.
std::string_view TrimBlanks(std::string_view text);

// True when the text holds something besides blanks.
bool IsFilled(std::string_view text);

// Splits at every single blank: two blanks in a row give an empty word between
// them, a leading blank an empty first word. The empty text gives no word.
std::vector<std::string_view> SplitAtBlanks(std::string_view text);

// Equal when they differ at most in the letter case of A-Z; every other byte, UTF-8
// included, must match exactly. The one comparison of keys and SQL identifiers.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Whether `sql` is a SELECT (its first word, in any letter case), which only reads.
bool IsSelect(std::string_view sql);

// An SQL identifier in double quotes, a quote in it doubled.
std::string QuotedIdentifier(std::string_view identifier);

// Replaces every run of line breaks (CR, LF), with the blanks around it, by one
// blank, so that a driver's multi-line text fits on one line.
std::string OnOneLine(std::string_view text);

}  // namespace velmora::data
