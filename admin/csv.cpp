/*
 * Writes rows as CSV lines and splits CSV text back into records. The reader makes one pass with a
 * single position, checking each UTF-8 sequence before appending it to the current field, and
 * counts line breaks on the way, inside quotes too, so that records and faults carry the right
 * line. The first fault ends the pass.
 */
#include "csv.h"

#include <cstdint>

namespace velmora::admin {

namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8Sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t first = byte(at);
  if (first < 0x80) return 1;
  std::size_t length;
  std::uint32_t value;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    value = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    value = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    value = first & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop below, which would otherwise read past the end of a text cut inside a
  // sequence.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 BD A0 starts as 4, becomes 0x13D, then 0x4F60.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, the least value that needs that many bytes: C0 80 decodes to 0, below 0x80,
  // and is refused as overlong.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

// The engines cut a text at a NUL byte or keep a tail that nobody sees.
constexpr const char* kNul = "含有空字符（NUL）";

bool needsQuotes(std::string_view value) {
  return value.empty() || value.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

std::string CsvLine(const data::Row& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    if (!fields[i]) continue;
    const std::string& value = *fields[i];
    if (!needsQuotes(value)) {
      line += value;
      continue;
    }
    line += '"';
    for (char c : value) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line + "\r\n";
}

CsvFile ParseCsv(std::string_view text) {
  CsvFile file;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  std::size_t line = 1;
  std::size_t at = 0;
  // Returns the records completed so far; the one being read is dropped.
  const auto fail = [&](const char* message, std::size_t atLine) {
    file.error = CsvError{atLine, message};
    return file;
  };
  while (at < text.size()) {
    CsvRecord record{line, {}};
    bool quoted = false;
    // One field per turn; a record ends at a line break outside quotes.
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        quoted = true;
        ++at;
        for (;;) {
          // Names the record's first line, because by now `line` has counted on to the end of the
          // text.
          if (at == text.size()) return fail("引号没有结束", record.line);
          if (text[at] == '"') {
            // A doubled quote stands for one and the field goes on: "a""b" reads as a"b. A single
            // one closes it.
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          const std::size_t length = utf8Sequence(text, at);
          if (length == 0) return fail("不是 UTF-8 文本", line);
          if (text[at] == '\0') return fail(kNul, line);
          if (text[at] == '\n') ++line;
          field.append(text.substr(at, length));
          at += length;
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n')
          return fail("引号结束后还有字符", line);
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          const std::size_t length = utf8Sequence(text, at);
          if (length == 0) return fail("不是 UTF-8 文本", line);
          if (text[at] == '\0') return fail(kNul, line);
          field.append(text.substr(at, length));
          at += length;
        }
      }
      record.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        // After a comma another field always follows, even at the end of the text: "a," gives two
        // fields, the second empty.
        ++at;
        continue;
      }
      break;
    }
    if (at < text.size() && text[at] == '\r') ++at;
    // The last record may end without a line break, or in a lone carriage return.
    if (at < text.size()) {
      if (text[at] != '\n') return fail("回车后缺少换行", line);
      ++at;
    }
    ++line;
    // `quoted` tells an empty line, skipped though still counted, from a line holding only "",
    // which is a record with one empty field.
    if (record.fields.size() == 1 && record.fields[0].empty() && !quoted) continue;
    file.records.push_back(std::move(record));
  }
  return file;
}

}  // namespace velmora::admin
