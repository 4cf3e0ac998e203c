/*
 * Stateless text helpers. Trimming and splitting return views into the caller's text, which must
 * outlive them, while quoting and joining lines build new strings. The SELECT test relies on the
 * case-blind comparison.
 */
#include "text.h"

#include <algorithm>
#include <cctype>

namespace velmora::data {

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsFilled(std::string_view text) { return !TrimBlanks(text).empty(); }

std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
  std::vector<std::string_view> words;
  if (text.empty()) return words;
  std::size_t start = 0;
  for (;;) {
    std::size_t blank = text.find(' ', start);
    // At the last word blank is npos, which as a length takes the rest. After a trailing blank
    // that rest is empty, so "a " gives "a" and "".
    words.push_back(text.substr(start, blank == std::string_view::npos ? blank : blank - start));
    if (blank == std::string_view::npos) return words;
    start = blank + 1;
  }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

std::string OnOneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i++];
      continue;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n' || text[i] == ' ')) ++i;
    // Line breaks at the very start or end leave no blank behind; "a \r\n b" becomes "a b".
    if (!out.empty() && i < text.size()) out += ' ';
  }
  return out;
}

std::string QuotedIdentifier(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

bool IsSelect(std::string_view sql) {
  constexpr std::string_view kSelect = "select";
  // Turns npos, found in text of white space only, into the size, since substr throws on a start
  // beyond the end.
  const std::size_t start = std::min(sql.find_first_not_of(" \t\r\n"), sql.size());
  const std::string_view word = sql.substr(start, kSelect.size());
  const std::size_t after = start + kSelect.size();
  // A matching word has all six letters, so after is at most sql.size() and sql[after] is read
  // only inside the text. "select*" passes, "selected" and "select_1" do not.
  return EqualsIgnoringAsciiCase(word, kSelect) &&
         (after == sql.size() ||
          !(std::isalnum(static_cast<unsigned char>(sql[after])) || sql[after] == '_'));
}

}  // namespace velmora::data
