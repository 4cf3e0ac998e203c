/*
 * Puts an identity column at the front of a record set's SELECT by scanning the text, without
 * parsing it as SQL. An empty string tells the caller that the statement does not qualify.
 */
#include "row_identity.h"

#include <algorithm>

#include "text.h"

namespace velmora::data {

namespace {

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string WithIdentityColumn(std::string_view sql, const char* column) {
  constexpr std::string_view kSelect = "select";
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t start = sql.find_first_not_of(kSpace);
  // Demands a character after the keyword, so that sql[end] below exists.
  if (start == std::string_view::npos || sql.size() - start <= kSelect.size()) return {};
  std::size_t end = start + kSelect.size();
  if (!EqualsIgnoringAsciiCase(sql.substr(start, kSelect.size()), kSelect) ||
      isWordCharacter(sql[end]))
    return {};
  // Nothing but blanks after the keyword gives npos, which min turns into the end of the text.
  std::size_t wordStart = std::min(sql.find_first_not_of(kSpace, end), sql.size());
  std::size_t wordEnd = wordStart;
  while (wordEnd < sql.size() && isWordCharacter(sql[wordEnd])) ++wordEnd;
  std::string_view word = sql.substr(wordStart, wordEnd - wordStart);
  if (EqualsIgnoringAsciiCase(word, "distinct") || EqualsIgnoringAsciiCase(word, "all")) return {};
  // Without FROM there is no table whose rows these could be.
  bool from = false;
  // Matches whole words only: the "from" in "valid_from" does not count. Starting at end keeps
  // sql[at - 1] within the text.
  for (std::size_t at = end; !from && at + 4 <= sql.size(); ++at)
    from = EqualsIgnoringAsciiCase(sql.substr(at, 4), "from") && !isWordCharacter(sql[at - 1]) &&
           (at + 4 == sql.size() || !isWordCharacter(sql[at + 4]));
  if (!from) return {};
  // With the column "id", "select a from t" becomes "select id AS velmora_row_identity, a from t".
  return std::string(sql.substr(0, end)) + " " + column + " AS velmora_row_identity," +
         std::string(sql.substr(end));
}

}  // namespace velmora::data
