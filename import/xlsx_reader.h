#pragma once

// Reading the cells of an Excel workbook (.xlsx) as a person typed them, one row at
// a time: shared and inline strings, numbers without exponent or a trailing ".0",
// dates (serial numbers in a date format, in either date system) as yyyy-mm-dd, a
// formula's cached value, and each cell of a merged range as its first cell.
// Qt-free in its interface; the XML is read with Qt's stream reader inside.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::import {

// The names of the workbook's sheets in their order. Throws std::runtime_error
// when the file is no workbook that can be read.
std::vector<std::string> XlsxSheetNames(const std::filesystem::path& file);

// One row of a sheet: its number in the sheet (1-based) and its cells' texts from
// column A on, an empty text for an empty cell.
struct SheetRow {
  std::size_t line = 0;
  std::vector<std::string> cells;
};

class XlsxSheetReader {
 public:
  // Opens sheet `sheet` (0-based) of `file`; throws std::runtime_error.
  XlsxSheetReader(const std::filesystem::path& file, std::size_t sheet);
  ~XlsxSheetReader();
  XlsxSheetReader(const XlsxSheetReader&) = delete;
  XlsxSheetReader& operator=(const XlsxSheetReader&) = delete;

  // The next row that holds a cell into `row` (its storage reused); false at the end.
  // Throws std::runtime_error naming the row where the sheet cannot be read.
  bool Next(SheetRow& row);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text of a number cell: `stored` (the XML's digits) as a person typed it
// (2025020000433, 85.5, 0.00001), or as a date yyyy-mm-dd when `isDate`; in the
// 1900 date system serial 60 is the 1900-02-29 that never was, which the date
// check refuses. Text that is no number comes back unchanged.
std::string NumberCellText(const std::string& stored, bool isDate, bool date1904);

// Whether a number format code shows a date (year or day marks outside quotes,
// brackets and escapes).
bool IsDateFormat(const std::string& formatCode);

}  // namespace velmora::import
