/*
 * Gives CSV files and workbook sheets one row-by-row interface, choosing the reader by the file's
 * extension. The constructor throws for a file it cannot open, while a fault met later in a sheet
 * ends the rows and is kept for error(). A false from Next can therefore mean the end or a fault,
 * and the caller has to ask error() which it was.
 */
#include "table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "xlsx_reader.h"

namespace velmora::import {

namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// An open CSV file, read a block at a time.
class InputFile {
 public:
  // Opened without waiting (a FIFO swapped in meanwhile) and read only when it is
  // still a regular file.
  explicit InputFile(const fs::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
      throw std::runtime_error("无法读取 " + path.string() + "：" + std::strerror(errno));
    struct stat status {};
    // Closed by hand, because a constructor that throws never reaches its destructor.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd_);
      throw std::runtime_error("不导入 " + path.string() + "：它不是普通文件");
    }
  }
  ~InputFile() { ::close(fd_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t Read(char* into, std::size_t size) {
    for (;;) {
      const ssize_t got = ::read(fd_, into, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR)
        throw std::runtime_error("无法读取 " + path_.string() + "：" + std::strerror(errno));
    }
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

}  // namespace

class TableFile::Csv {
 public:
  explicit Csv(const fs::path& path)
      : input_(path),
        reader_([this](char* into, std::size_t size) { return input_.Read(into, size); }) {}
  CsvReader& reader() { return reader_; }

 private:
  // Declared before reader_, whose callback reads from it, so that it is built first and destroyed
  // last.
  InputFile input_;
  CsvReader reader_;
};

bool IsWorkbook(const fs::path& path) { return lowerExtension(path) == ".xlsx"; }

TableFile::TableFile(const fs::path& path, std::size_t sheet) {
  if (lowerExtension(path) == ".xls") throw std::runtime_error(kOldWorkbookRefusal);
  if (!IsWorkbook(path)) {
    csv_ = std::make_unique<Csv>(path);
    return;
  }
  InputFile checked(path);  // a regular file, readable: the same refusals as a CSV file's
  sheet_ = std::make_unique<XlsxSheetReader>(path, sheet);
}

TableFile::~TableFile() = default;

bool TableFile::Next(CsvRecord& record) {
  if (csv_) return csv_->reader().Next(record);
  if (sheetError_) return false;
  SheetRow row;
  try {
    if (!sheet_->Next(row)) return false;
  } catch (const std::runtime_error& error) {
    // Kept so that later calls return false without touching the sheet reader again.
    sheetError_ = CsvError{row.line, error.what()};
    return false;
  }
  // The first row with cells, normally the headings, sets the width. With a width of 3, a row of 2
  // cells is padded to 3 and a row of 5 whose last two are empty is cut to 3; a filled fifth cell
  // keeps all 5, so the importer's field count check refuses the row.
  if (width_ == 0) width_ = row.cells.size();
  while (row.cells.size() > width_ && row.cells.back().empty()) row.cells.pop_back();
  if (row.cells.size() < width_) row.cells.resize(width_);
  record.line = row.line;
  record.fields = std::move(row.cells);
  return true;
}

const std::optional<CsvError>& TableFile::error() const {
  return csv_ ? csv_->reader().error() : sheetError_;
}

}  // namespace velmora::import
