#pragma once

// Comma-separated values after RFC 4180, in UTF-8.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_rows.h"

namespace velmora::import {

// One record as a CSV line ending in CRLF. A field is quoted when it holds a
// comma, a double quote, a line break, or is the empty text; NULL is the only
// unquoted empty field, so that the two read back apart.
std::string CsvLine(const data::Row& fields);
// The same line appended to `line`.
void AppendCsvLine(std::string& line, const data::RowView& fields);

// A record read from a file: its fields, and the line it begins on (1-based;
// a quoted field may span lines).
struct CsvRecord {
  std::size_t line = 0;
  std::vector<std::string> fields;
};

// What stopped the reading of a file, and on which line.
struct CsvError {
  std::size_t line = 0;
  std::string message;
};

struct CsvFile {
  std::vector<CsvRecord> records;
  std::optional<CsvError> error;
};

// Reads records from a byte source a block at a time, holding only the block
// and the record being read. `read` fills up to `size` bytes at `into` and
// returns how many, 0 at the end; what it throws passes through.
class CsvReader {
 public:
  using Source = std::function<std::size_t(char* into, std::size_t size)>;
  explicit CsvReader(Source read);

  // The next record into `record` (its storage reused); false at the end of the
  // text or at a fault, which error() then names. The rules are ParseCsv's.
  bool Next(CsvRecord& record);
  const std::optional<CsvError>& error() const { return error_; }

 private:
  enum class Step { Record, Blank, End };
  // Parses one record from the start of the unread text; throws MoreNeeded when
  // that text ends inside it before the source does.
  Step parse(CsvRecord& record);
  bool fill();

  Source read_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  bool ended_ = false;
  bool started_ = false;
  std::optional<CsvError> error_;
};

// Splits UTF-8 text, with or without a byte-order mark, into records. Lines end
// in CRLF or LF; a file need not end in a line break. Records before a fault
// (text that is not UTF-8, a NUL byte, an unclosed quote, text after a closing quote) are
// kept and the fault is reported. A line with nothing on it is no record.
CsvFile ParseCsv(std::string_view text);

}  // namespace velmora::import
