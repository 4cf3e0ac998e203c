#pragma once

// The marks an office records instead of a score, free of Qt so that the forms,
// the import and the figures take the very same ones.

#include <array>
#include <string_view>

namespace velmora::data {

// Absent, deferred and excused, in the order the figures name them.
inline constexpr std::array<std::string_view, 3> kScoreMarks = {"缺考", "缓考", "免考"};

// The position in kScoreMarks of the mark that `text`, trimmed of blanks, is;
// kScoreMarks.size() when it is none.
std::size_t ScoreMarkIndex(std::string_view text);

// Whether `text`, trimmed of blanks, is one of kScoreMarks.
bool IsScoreMark(std::string_view text);

// What a result may hold: a number (IsNumeric) or a mark, either with blanks around
// it.
bool IsScoreEntry(std::string_view text);

}  // namespace velmora::data
