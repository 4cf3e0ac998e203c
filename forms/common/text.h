#pragma once

// The form-side text rules: a blank is U+0020 only (QString::trimmed would also
// strip tabs and line breaks), and the numeric test of class, course and student
// numbers and scores.

#include <QString>

namespace velmora {

QString TrimBlanks(const QString& text);

// True when the text holds something besides blanks.
bool IsFilled(const QString& text);

// Digits with an optional sign, decimal point and exponent: "12", "-3", "+0.5",
// ".5", "5.", "1e3", "2.5E-2". No blanks, letters or thousands separators.
bool IsNumeric(const QString& text);

}  // namespace velmora
