#include "export_command.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "arguments.h"
#include "data/connection_setting.h"
#include "data/connection_transaction.h"
#include "data/data_source.h"
#include "data/pg_copy.h"
#include "data/schema.h"
#include "data/table_rows.h"
#include "import/csv.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;
using import::AppendCsvLine;
using import::CsvLine;

namespace {

std::runtime_error systemError(const std::string& what, const fs::path& path, int error = errno) {
  return std::runtime_error(what + " " + path.string() + "：" + std::strerror(error));
}

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError("无法写入", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void syncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) throw systemError("无法写入", path);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) throw systemError("无法写入", path, error);
}

// The export's own names in a folder: the tables' files, and the temporary files
// that earlier versions wrote beside them (".<table>.csv.XXXXXX").
bool isExportFile(const std::string& name) {
  for (const auto& table : Tables()) {
    const std::string file = std::string(table.name) + ".csv";
    if (name == file) return true;
    if (name.size() == file.size() + 8 && name.starts_with("." + file + ".")) return true;
  }
  return false;
}

// The target without a trailing slash, so that it has a name to stage beside.
fs::path targetFolder(const fs::path& folder) {
  if (folder.empty()) throw std::runtime_error("请给出导出的文件夹");
  fs::path target = fs::absolute(folder).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  std::error_code error;
  const auto status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_directory(status))
    throw std::runtime_error("导出的目标不是文件夹：" + folder.string());
  if (fs::is_directory(status)) {
    std::string foreign;
    for (const auto& entry : fs::directory_iterator(target, error))
      if (!isExportFile(entry.path().filename().string()))
        foreign += (foreign.empty() ? "" : "、") + entry.path().filename().string();
    if (error) throw systemError("无法读取文件夹", target, error.value());
    if (!foreign.empty())
      throw std::runtime_error("文件夹 " + folder.string() + " 中还有导出文件以外的内容（" +
                               foreign + "）：请导出到一个新的、空的或只有导出文件的文件夹");
  } else if (fs::create_directories(target.parent_path(), error); error) {
    throw systemError("无法创建文件夹", target.parent_path(), error.value());
  }
  return target;
}

// A folder beside the target that the whole set is written into before it takes
// the target's place; removed unless it did. It stays locked while it lives, so
// that a later export can tell one left by a killed run from one in use.
class StagingFolder {
 public:
  explicit StagingFolder(const fs::path& target) {
    std::string pattern = (target.parent_path() / (prefix(target) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw systemError("无法创建文件夹", pattern);
    path_ = pattern;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
      const int error = errno;
      removeAll();
      throw systemError("无法创建文件夹", path_, error);
    }
  }
  ~StagingFolder() { removeAll(); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const fs::path& path() const { return path_; }

  // Puts the set in the target's place; the old set, if any, is then removed.
  void SwapInto(const fs::path& target) {
    syncPath(path_, O_DIRECTORY);
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      // The staging name now holds the old set, removed with it.
    } else if (errno == ENOENT) {
      if (::rename(path_.c_str(), target.c_str()) != 0) throw systemError("无法改名为", target);
      path_.clear();
    } else {
      throw systemError("无法改名为", target);
    }
    syncPath(target.parent_path(), O_DIRECTORY);
  }

  // Removes staging folders of exports of `target` that were killed: those that
  // no live export holds locked.
  static void RemoveStale(const fs::path& target) {
    std::error_code error;
    const std::string start = prefix(target);
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(start) || name.size() != start.size() + 6) continue;
      if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
      const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), error);
      ::close(fd);
    }
  }

 private:
  static std::string prefix(const fs::path& target) {
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "." + std::string&&.
    std::string name = ".";
    name += target.filename().string();
    name += ".export-";
    return name;
  }

  void removeAll() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
    path_.clear();
  }

  fs::path path_;
  int fd_ = -1;
};

// Hands every row of a table's SELECT to its argument.
using RowSource =
    std::function<void(const std::string& select, const std::function<void(const RowView&)>& each)>;

void writeTable(const RowSource& rows, const TableDefinition& table, const fs::path& file,
                ExportedTable& result) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw systemError("无法创建", file);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  writeAll(fd, CsvLine(Row(table.columns.begin(), table.columns.end())), file);
  std::string chunk;
  rows(SelectColumns(table), [&](const RowView& row) {
    AppendCsvLine(chunk, row);
    ++result.rows;
    if (chunk.size() >= (1u << 16)) {
      writeAll(fd, chunk, file);
      chunk.clear();
    }
  });
  writeAll(fd, chunk, file);
  if (::fsync(fd) != 0) throw systemError("无法写入", file);
  closer.fd = -1;
  if (::close(fd) != 0) throw systemError("无法写入", file);
}

}  // namespace

std::vector<ExportedTable> ExportTables(const ConnectionValues& values, const fs::path& folder) {
  const fs::path target = targetFolder(folder);
  StagingFolder::RemoveStale(target);
  // Only reads: the driver hands over the rows as they are fetched.
  const auto connection = ConnectTo(values, ConnectionUse::Reading);
  if (auto problems = CheckSchema(*connection); !problems.empty()) {
    std::string line;
    for (const auto& problem : problems) line += (line.empty() ? "" : "；") + problem;
    throw std::runtime_error("数据库的表不对：" + line);
  }
  StagingFolder staging(target);
  std::vector<ExportedTable> exported;
  const auto writeAllTables = [&](const RowSource& rows) {
    for (const auto& table : Tables()) {
      const std::string name = std::string(table.name) + ".csv";
      ExportedTable result{table.name, folder / name, 0};
      writeTable(rows, table, staging.path() / name, result);
      exported.push_back(std::move(result));
    }
  };
  // Every table as it stood at one moment: no result without its student.
  if (UsesPgCopy(values)) {
    PgCopySession session(values);
    const Dialect::Start& snapshot = connection->dialect().copySnapshot;
    session.execute(snapshot.first);
    writeAllTables(
        [&](const std::string& select, const auto& each) { session.copyOut(select, each); });
    session.execute(snapshot.end);
  } else {
    ConnectionTransaction snapshot(*connection, ConnectionTransaction::Mode::ReadSnapshot);
    writeAllTables([&](const std::string& select, const auto& each) {
      const auto execute = [&] {
        auto statement = std::make_unique<odbc::Statement>(*connection);
        statement->execute(select, {});
        return statement;
      };
      // Read again in the same snapshot, a table gives the same rows in the same order.
      ForEachRowView(*execute(), each, execute);
    });
  }
  staging.SwapInto(target);
  return exported;
}

int Export(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"export", {}, {}, 1}, arguments)) return 2;
  for (const auto& table : ExportTables(LoadConnectionValues(), arguments.positional[0]))
    std::cout << table.file.string() << "：" << table.rows << " 行\n";
  return 0;
}

}  // namespace velmora::admin
