#include "csv.h"

#include <algorithm>
#include <cstdint>

namespace velmora::import {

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
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

// The engines cut a text at a NUL byte or keep a tail that nobody sees.
constexpr const char* kNul = "含有空字符（NUL）";

bool needsQuotes(std::string_view value) {
  // A plain loop: find_first_of searches its set once per character.
  for (const char c : value)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return value.empty();
}

}  // namespace

void AppendCsvLine(std::string& line, const data::RowView& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    if (!fields[i]) continue;
    const std::string_view value = *fields[i];
    if (!needsQuotes(value)) {
      line += value;
      continue;
    }
    line += '"';
    for (std::size_t at = 0;;) {
      const std::size_t quote = value.find('"', at);
      line += value.substr(at, quote - at);
      if (quote == std::string_view::npos) break;
      line += "\"\"";
      at = quote + 1;
    }
    line += '"';
  }
  line += "\r\n";
}

std::string CsvLine(const data::Row& fields) {
  std::string line;
  AppendCsvLine(line, data::RowView(fields.begin(), fields.end()));
  return line;
}

namespace {

// Thrown by the parser when the text at hand ends inside a record: the record is
// read again once more text is in.
struct MoreNeeded {};

// The text a record is parsed from; reaching its end is the file's end only once
// the source is exhausted.
struct Unread {
  std::string_view text;
  bool final;

  bool has(std::size_t at) const {
    if (at < text.size()) return true;
    if (!final) throw MoreNeeded{};
    return false;
  }
  std::size_t sequence(std::size_t at) const {
    const auto first = static_cast<std::uint8_t>(text[at]);
    if (first >= 0x80 && first < 0xF8) has(at + (first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1));
    return utf8Sequence(text, at);
  }
};

constexpr std::size_t kBlock = 1 << 16;

}  // namespace

CsvReader::CsvReader(Source read) : read_(std::move(read)) {}

bool CsvReader::fill() {
  if (ended_) return false;
  buffer_.erase(0, at_);
  at_ = 0;
  // A record longer than a block is parsed again with each read: reading as much
  // again as is held keeps that linear.
  const std::size_t had = buffer_.size();
  const std::size_t want = std::max(kBlock, had);
  buffer_.resize(had + want);
  const std::size_t got = read_(buffer_.data() + had, want);
  buffer_.resize(had + got);
  if (got == 0) ended_ = true;
  return true;
}

bool CsvReader::Next(CsvRecord& record) {
  if (error_) return false;
  for (;;) {
    if (!started_) {
      // The byte-order mark, once three bytes are in or the text is shorter.
      while (buffer_.size() < 3 && fill()) {
      }
      if (std::string_view(buffer_).starts_with("\xEF\xBB\xBF")) at_ = 3;
      started_ = true;
    }
    if (at_ == buffer_.size() && !fill()) return false;
    const std::size_t line = line_;
    try {
      switch (parse(record)) {
        case Step::Record:
          return true;
        case Step::End:
          return false;
        case Step::Blank:
          continue;
      }
    } catch (const MoreNeeded&) {
      line_ = line;
      fill();
    }
  }
}

CsvReader::Step CsvReader::parse(CsvRecord& record) {
  const Unread in{std::string_view(buffer_).substr(at_), ended_};
  std::size_t at = 0;
  std::size_t line = line_;
  const auto fail = [&](const char* message, std::size_t atLine) {
    error_ = CsvError{atLine, message};
    return Step::End;
  };
  record.line = line;
  std::size_t fields = 0;
  bool quoted = false;
  // One field per turn; a record ends at a line break outside quotes.
  for (;;) {
    if (record.fields.size() == fields) record.fields.emplace_back();
    std::string& field = record.fields[fields];
    field.clear();
    if (in.has(at) && in.text[at] == '"') {
      quoted = true;
      ++at;
      for (;;) {
        if (!in.has(at)) return fail("引号没有结束", record.line);
        if (in.text[at] == '"') {
          if (in.has(at + 1) && in.text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        const std::size_t length = in.sequence(at);
        if (length == 0) return fail("不是 UTF-8 文本", line);
        if (in.text[at] == '\0') return fail(kNul, line);
        if (in.text[at] == '\n') ++line;
        field.append(in.text.substr(at, length));
        at += length;
      }
      if (in.has(at) && in.text[at] != ',' && in.text[at] != '\r' && in.text[at] != '\n')
        return fail("引号结束后还有字符", line);
    } else {
      const std::size_t begin = at;
      while (in.has(at) && in.text[at] != ',' && in.text[at] != '\r' && in.text[at] != '\n') {
        const std::size_t length = in.sequence(at);
        if (length == 0) return fail("不是 UTF-8 文本", line);
        if (in.text[at] == '\0') return fail(kNul, line);
        at += length;
      }
      field.assign(in.text.substr(begin, at - begin));
    }
    ++fields;
    if (in.has(at) && in.text[at] == ',') {
      ++at;
      continue;
    }
    break;
  }
  record.fields.resize(fields);
  if (in.has(at) && in.text[at] == '\r') ++at;
  if (in.has(at)) {
    if (in.text[at] != '\n') return fail("回车后缺少换行", line);
    ++at;
  }
  at_ += at;
  line_ = line + 1;
  if (record.fields.size() == 1 && record.fields[0].empty() && !quoted) return Step::Blank;
  return Step::Record;
}

CsvFile ParseCsv(std::string_view text) {
  CsvFile file;
  CsvReader reader([&](char* into, std::size_t size) {
    const std::size_t got = std::min(size, text.size());
    text.copy(into, got);
    text.remove_prefix(got);
    return got;
  });
  for (CsvRecord record; reader.Next(record);) file.records.push_back(record);
  file.error = reader.error();
  return file;
}

}  // namespace velmora::import
