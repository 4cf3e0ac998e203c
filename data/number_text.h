#pragma once

// The numeric test of class, course and student numbers and scores, free of Qt
// so that every tool applies the forms' rule.

#include <string_view>

namespace velmora::data {

// Digits with an optional sign, decimal point and exponent: "12", "-3", "+0.5",
// ".5", "5.", "1e3", "2.5E-2". The whole text must be the number: no blanks,
// letters, thousands separators or digits other than 0 to 9.
bool IsNumeric(std::string_view text);

}  // namespace velmora::data
