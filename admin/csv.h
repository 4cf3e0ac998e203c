#pragma once

// Comma-separated values after RFC 4180, in UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_rows.h"

namespace velmora::admin {

// One record as a CSV line ending in CRLF. A field is quoted when it holds a
// comma, a double quote, a line break, or is the empty text; NULL is the only
// unquoted empty field, so that the two read back apart.
std::string CsvLine(const data::Row& fields);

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

// Splits UTF-8 text, with or without a byte-order mark, into records. Lines end
// in CRLF or LF; a file need not end in a line break. Records before a fault
// (text that is not UTF-8, a NUL byte, an unclosed quote, text after a closing quote) are
// kept and the fault is reported. A line with nothing on it is no record.
CsvFile ParseCsv(std::string_view text);

}  // namespace velmora::admin
