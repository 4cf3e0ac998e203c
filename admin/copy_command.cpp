#include "copy_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "arguments.h"
#include "atomic_file.h"
#include "data/connection_setting.h"
#include "data/copy_tables.h"
#include "data/data_source.h"
#include "data/pg_copy.h"
#include "data/pg_copy_tables.h"
#include "error_line.h"
#include "help.h"
#include "locale_text.h"
#include "statistics_note.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

// A data source named on the command line: a bare name lives in the data folder,
// like FileDSN; a name with a slash is a path from here.
std::string dsnArgument(const std::string& name) {
  if (name.find('/') == std::string::npos) return ResolveFileDsn(name).string();
  return fs::absolute(name).lexically_normal().string();
}

ConnectionValues namedSource(const std::string& dsn, const std::string* user,
                             const char* passwordVariable) {
  const char* password = std::getenv(passwordVariable);
  return {dsnArgument(dsn), user ? FromLocale(*user) : "", password ? password : ""};
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// Held for the whole copy on a SQLite target's file, so that two copies never
// write into one file and a copy removes a file it made only while nobody else
// can have written into it. (SQLite's own locks are of another kind and stay
// apart.)
class TargetFileLock {
 public:
  explicit TargetFileLock(const fs::path& database) {
    fd_ = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;  // missing: the driver reports it
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      throw std::runtime_error("另一个复制正在写入 " + database.string() + "，请等它结束");
    }
  }
  ~TargetFileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TargetFileLock(const TargetFileLock&) = delete;
  TargetFileLock& operator=(const TargetFileLock&) = delete;

 private:
  int fd_ = -1;
};

void showProgress(const std::string& table, std::size_t done, std::size_t total) {
  if (total < 10000) return;  // over before anyone could read it
  std::cerr << "\r  " << table << "  " << done << " / " << total << " 行" << std::flush;
  if (done == total) std::cerr << "\r\033[K" << std::flush;
}

}  // namespace

int Copy(const std::vector<std::string>& args) {
  Arguments arguments;
  if (!ParseArguments(args, {"copy", {"--to", "--from", "--to-user", "--from-user"}, {}, 0},
                      arguments))
    return 2;
  const std::string* to = arguments.value("--to");
  const std::string* from = arguments.value("--from");
  if (!to || (!from && arguments.value("--from-user"))) {
    std::cerr << "velmora-admin copy: "
              << (to ? "--from-user 须与 --from 一起使用" : "缺少 --to DSN") << '\n';
    PrintCommandUsage(std::cerr, "copy");
    return 2;
  }
  const ConnectionValues target = namedSource(*to, arguments.value("--to-user"), "VELMORA_TO_PWD");
  ConnectionValues source =
      from ? namedSource(*from, arguments.value("--from-user"), "VELMORA_FROM_PWD")
           : LoadConnectionValues();
  source.fileDsn = ResolveFileDsn(source.fileDsn).string();
  std::error_code missing;
  if (!fs::is_regular_file(target.fileDsn, missing))
    throw std::runtime_error("找不到目标数据源文件 " + target.fileDsn +
                             "（请先写好这个 .dsn 文件，见 velmora-admin copy --help）");
  if (sameFile(source.fileDsn, target.fileDsn))
    throw std::runtime_error("源和目标是同一个数据源：" + target.fileDsn);

  // A backup to a new SQLite file: its data source names a database that is not
  // there yet. The copy makes it, and takes it away again when the copy fails.
  const std::optional<fs::path> database = SqliteDatabaseOf(target.fileDsn);
  std::optional<fs::path> newDatabase;
  if (database && CreateEmptyFile(*database)) newDatabase = database;
  // Refused while another copy holds the file, even one just made here: it is
  // that copy's now.
  std::optional<TargetFileLock> lock;
  if (database) lock.emplace(*database);

  const auto started = std::chrono::steady_clock::now();
  CopyReport copied;
  try {
    // Rows are handed over as they are fetched, the target's too when they are read
    // back: its writes are plain CREATE TABLE and INSERT, which those keys leave alone.
    auto sourceConnection = ConnectTo(source, ConnectionUse::Reading);
    auto targetConnection = ConnectTo(target, ConnectionUse::Reading);
    const CopyProgress progress =
        isatty(STDERR_FILENO) ? CopyProgress(showProgress) : CopyProgress();
    // Into PostgreSQL the rows go by COPY, in a transaction of a libpq session.
    copied = UsesPgCopy(target)
                 ? CopyTablesIntoServer(*sourceConnection, *targetConnection, target, progress)
                 : CopyTables(*sourceConnection, *targetConnection, progress);
  } catch (const std::exception& error) {
    if (newDatabase) fs::remove(*newDatabase, missing);
    // Statement errors may quote the connection string too.
    throw std::runtime_error(
        WithoutSecret(WithoutSecret(Description(error), source.pwd), target.pwd));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::cout << "已从 " << source.fileDsn << " 复制到 " << target.fileDsn << "：\n";
  std::size_t rows = 0;
  for (const auto& table : copied.tables) {
    std::cout << "  " << std::left << std::setw(17) << table.table << std::right << "源 "
              << std::setw(7) << table.sourceRows << " 行，目标 " << std::setw(7)
              << table.targetRows << " 行，校验和 " << table.targetChecksum << "（两边相同）\n";
    rows += table.sourceRows;
  }
  std::cout << "共 " << rows << " 行，用时 " << std::fixed << std::setprecision(1) << seconds
            << " 秒。\n";
  PrintStatisticsNote(std::cout, copied.statistics);
  return 0;
}

}  // namespace velmora::admin
