#pragma once

// The form-side text rules: a blank is U+0020 only (QString::trimmed would also
// strip tabs and line breaks), the numeric test of class, course and student
// numbers and scores, and the date test. The rules themselves are plain C++ in
// data/, so that every tool applies the same ones; these are their QString faces,
// beside the rules themselves for the forms' std::string values.

#include <QString>
#include <optional>

#include "data/text.h"

namespace velmora {

// One family for both kinds of text: the rule of data/text.h, and its QString face.
using data::IsFilled;
using data::TrimBlanks;
QString TrimBlanks(const QString& text);
bool IsFilled(const QString& text);

// Digits with an optional sign, decimal point and exponent: "12", "-3", "+0.5",
// ".5", "5.", "1e3", "2.5E-2". No blanks, letters or thousands separators.
bool IsNumeric(const QString& text);

// The typed date as the forms store it, yyyy-mm-dd; nullopt when the text, blanks
// around it dropped, is not a date in one of the forms data/date_text.h lists
// (2001-9-1, 2001/9/1, 2001.9.1, 2001年9月1日, …).
std::optional<QString> NormalDate(const QString& text);

}  // namespace velmora
