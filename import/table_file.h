#pragma once

// A file of rows to import, read a record at a time: a CSV file (UTF-8) or one
// sheet of an Excel workbook.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "csv.h"

namespace velmora::import {

class XlsxSheetReader;

class TableFile {
 public:
  // Opens `path`, a workbook when its name ends in .xlsx (any letter case, sheet
  // `sheet` from 0), else a CSV file. A regular file only, opened without waiting.
  // Throws std::runtime_error: an unreadable file, an .xls file (the old format),
  // a workbook that cannot be opened.
  explicit TableFile(const std::filesystem::path& path, std::size_t sheet = 0);
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // The next record (its line in the file or sheet, its fields); false at the end
  // or at a fault, which error() then names. A sheet's rows are as wide as its
  // first: trailing empty cells are added, and empty ones past it dropped.
  bool Next(CsvRecord& record);
  const std::optional<CsvError>& error() const;

 private:
  class Csv;
  std::unique_ptr<Csv> csv_;
  std::unique_ptr<XlsxSheetReader> sheet_;
  std::size_t width_ = 0;
  std::optional<CsvError> sheetError_;
};

// Whether `path` names a workbook (.xlsx), by its name.
bool IsWorkbook(const std::filesystem::path& path);

// The refusal of the old binary format.
inline constexpr const char* kOldWorkbookRefusal = "请先在表格软件中另存为 .xlsx 或 .csv 文件。";

}  // namespace velmora::import
