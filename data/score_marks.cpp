/*
 * Looks texts up in kScoreMarks by exact match after trimming; both yes/no tests rest on that one
 * lookup.
 */
#include "score_marks.h"

#include <algorithm>

#include "number_text.h"
#include "text.h"

namespace velmora::data {

std::size_t ScoreMarkIndex(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  // A miss leaves std::find at end(), so the distance is 3, the array's size; "缓考" gives 1.
  return static_cast<std::size_t>(std::find(kScoreMarks.begin(), kScoreMarks.end(), trimmed) -
                                  kScoreMarks.begin());
}

bool IsScoreMark(std::string_view text) { return ScoreMarkIndex(text) < kScoreMarks.size(); }

bool IsScoreEntry(std::string_view text) {
  // Only the numeric test needs trimming here; IsScoreMark trims for itself.
  return IsNumeric(TrimBlanks(text)) || IsScoreMark(text);
}

}  // namespace velmora::data
