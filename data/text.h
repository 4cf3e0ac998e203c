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

}  // namespace velmora::data
