#include "export_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "arguments.h"
#include "csv.h"
#include "data/connection_setting.h"
#include "data/data_source.h"
#include "data/schema.h"
#include "data/table_rows.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

std::runtime_error systemError(const std::string& what, const fs::path& path) {
  return std::runtime_error(what + " " + path.string() + "：" + std::strerror(errno));
}

// A file that takes its final name only when Commit succeeds; otherwise it is
// removed.
class AtomicFile {
 public:
  explicit AtomicFile(fs::path target) : target_(std::move(target)) {
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "." + std::string&&.
    std::string name = ".";
    name += target_.filename().string();
    name += ".XXXXXX";
    std::string pattern = (target_.parent_path() / name).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) throw systemError("无法创建", pattern);
    temp_ = pattern;
  }
  ~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        throw systemError("无法写入", temp_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void Commit() {
    if (::fsync(fd_) != 0) throw systemError("无法写入", temp_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw systemError("无法写入", temp_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw systemError("无法改名为", target_);
    committed_ = true;
  }

 private:
  fs::path target_;
  fs::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Makes the renames themselves durable.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::vector<ExportedTable> ExportTables(odbc::Connection& connection, const fs::path& folder) {
  if (auto problems = CheckSchema(connection); !problems.empty()) {
    std::string line;
    for (const auto& problem : problems) line += (line.empty() ? "" : "；") + problem;
    throw std::runtime_error("数据库的表不对：" + line);
  }
  fs::create_directories(folder);
  std::vector<ExportedTable> exported;
  for (const auto& table : Tables()) {
    ExportedTable result{table.name, folder / (std::string(table.name) + ".csv"), 0};
    AtomicFile file(result.file);
    file.Write(CsvLine(Row(table.columns.begin(), table.columns.end())));
    std::string chunk;
    ForEachRow(connection, SelectColumns(table), [&](const Row& row) {
      chunk += CsvLine(row);
      ++result.rows;
      if (chunk.size() >= (1u << 16)) {
        file.Write(chunk);
        chunk.clear();
      }
    });
    file.Write(chunk);
    file.Commit();
    exported.push_back(std::move(result));
  }
  syncFolder(folder);
  return exported;
}

int Export(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"export", {}, {}, 1}, arguments)) return 2;
  auto connection = ConnectTo(LoadConnectionValues());
  for (const auto& table : ExportTables(*connection, arguments.positional[0]))
    std::cout << table.file.string() << "：" << table.rows << " 行\n";
  return 0;
}

}  // namespace velmora::admin
