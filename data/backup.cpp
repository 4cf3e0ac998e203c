/*
 * Copies the whole database into a SQLite file, checks the copy, thins out the daily copies and
 * puts a copy back in place of the embedded database. BackUp fills a hidden Staging file beside
 * its target, has CheckBackup read it again, compares the row counts and only then renames it.
 * BackUpDaily names the copy by its date and rotates the older ones after a success.
 * RestoreDatabase first runs BackUp on the current database, then stages the chosen file and
 * renames it into place. Until that rename the target is untouched, and the Staging destructor
 * removes a partial file.
 */
#include "backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <stdexcept>

#include "connection_transaction.h"
#include "copy_tables.h"
#include "data_source.h"
#include "db_error.h"
#include "local_time.h"
#include "odbc.h"
#include "paths.h"
#include "schema.h"
#include "table_rows.h"

namespace velmora::data {

namespace fs = std::filesystem;
namespace chr = std::chrono;

namespace {

// Shared by BackUpDaily, which writes the names, and DailyBackupDate, which recognises them; a
// name built any other way would escape the rotation.
constexpr const char* kDailyPrefix = "daily-";
constexpr const char* kBackupSuffix = ".db";
constexpr std::size_t kKeptDays = 7;
constexpr int kKeptWeeks = 8;

// The error number is a parameter because copyBytes supplies ENOSPC and EIO itself where errno
// tells nothing.
std::runtime_error fileError(const std::string& what, const fs::path& path, int error) {
  return std::runtime_error(what + " " + path.string() + "：" + std::strerror(error));
}

// The SQLite driver's connection string for a database file; a path that could add
// keys to the string, or that the driver cannot open, is refused.
std::string sqliteFile(const fs::path& file) {
  const std::string path = file.string();
  if (path.find_first_of(";{}") != std::string::npos)
    throw std::runtime_error("文件路径中不能有 ; { }：" + path);
  if (path.size() > kMaxSqliteDatabasePath)
    throw std::runtime_error("文件路径太长（最多 " + std::to_string(kMaxSqliteDatabasePath) +
                             " 字节）：" + path);
  // NoCreat=1 makes a missing file an error instead of a new, empty database.
  return "DRIVER=SQLite3;DATABASE=" + path + ";NoCreat=1;Timeout=2500";
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "；") + part;
  return out;
}

// A rename changes the folder's entries, so the folder needs its own fsync for the new name to
// outlast a power cut.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename stands; only its durability is less sure
  ::fsync(fd);
  ::close(fd);
}

// An empty file of mode 600 beside `target`, removed again unless released.
class Staging {
 public:
  explicit Staging(const fs::path& target) {
    // For /x/a.db the name is like /x/.a.db.Ab12Cd. The same folder keeps both names on one file
    // system, which rename needs to replace the target in one step.
    fs::path hidden = target.parent_path() / ".";
    hidden += target.filename();
    hidden += ".XXXXXX";
    std::string name = hidden.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw fileError("无法在其旁边写入", target, errno);
    ::close(fd);
    path_ = name;
  }
  ~Staging() {
    // An empty path means moveTo has renamed the file, so nothing is left to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
    fs::remove(path_.string() + "-journal", ignored);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const fs::path& path() const { return path_; }

  // Renames the file to `target`, which it replaces.
  void moveTo(const fs::path& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) throw fileError("无法写入", target, errno);
    // Cleared only once the rename has succeeded; after a failed one the destructor still removes
    // the file.
    path_.clear();
    syncFolder(target.parent_path());
  }

 private:
  fs::path path_;
};

BackupFigures countRows(odbc::Connection& connection) {
  BackupFigures figures;
  for (const auto& table : Tables())
    figures.rows.emplace_back(table.name, CountRows(connection, table.name));
  return figures;
}

// SQLite: while the first connection holds the write lock nobody commits, so the
// rows it counts are the rows VACUUM INTO copies on the second. (A read lock would
// not do: a writer waiting to commit keeps new readers out, VACUUM INTO among them.)
BackupFigures vacuumInto(const ConnectionValues& source, const fs::path& file,
                         const BackupProgress& progress) {
  auto counting = ConnectTo(source);
  // SQLite refuses VACUUM inside a transaction, so the copy needs a connection apart from the one
  // that holds the lock.
  auto copying = ConnectTo(source);
  if (progress) progress("", 0, 0);
  // Has to last until VACUUM INTO is done. Declared after the connections, it also ends before
  // they close.
  const ConnectionTransaction held(*counting, ConnectionTransaction::Mode::WritersHeldOff);
  BackupFigures figures = countRows(*counting);
  odbc::Statement vacuum(*copying);
  const std::string path = file.string();
  // VACUUM INTO accepts an existing file only if it is empty, as Staging leaves it. Binding the
  // path spares quoting it.
  vacuum.execute("VACUUM INTO ?", {path});
  return figures;
}

// Reports the source's row counts as the table copy gives them, so that BackUp compares the file
// with what was read, not with a later count.
BackupFigures copyInto(const ConnectionValues& source, const fs::path& file,
                       const BackupProgress& progress) {
  auto from = ConnectTo(source, ConnectionUse::Reading);
  odbc::Connection to(sqliteFile(file));
  BackupFigures figures;
  for (const auto& table : CopyTables(*from, to, progress).tables)
    figures.rows.emplace_back(table.table, table.sourceRows);
  return figures;
}

// iso_encoding runs from 1 for Monday to 7 for Sunday, so Sunday 2025-09-07 goes back six days to
// Monday 2025-09-01.
chr::sys_days weekStart(chr::sys_days day) {
  return day - chr::days((chr::weekday(day).iso_encoding() - 1));
}

// Closes the descriptor on each way out of copyBytes, throws included. Copying is barred because
// two owners would close it twice.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  const int fd;
};

void copyBytes(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw fileError("无法读取", from, errno);
  // Without O_CREAT the file must exist already; RestoreDatabase passes a Staging file, whose mode
  // 600 is thus kept.
  const Descriptor out(::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (out.fd < 0) throw fileError("无法写入", to, errno);
  const int fd = out.fd;
  std::vector<char> block(1 << 20);
  // The last, short read sets the stream's end state but still leaves its bytes in gcount: 2.5 MiB
  // goes out as blocks of 1, 1 and 0.5 MiB.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    for (std::size_t done = 0, size = static_cast<std::size_t>(in.gcount()); done < size;) {
      const ssize_t written = ::write(fd, block.data() + done, size - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw fileError("无法写入", to, written == 0 ? ENOSPC : errno);
      done += static_cast<std::size_t>(written);
    }
  }
  // The loop ends alike at the end of the file and on a read error; bad() tells the error, which
  // would otherwise pass for a complete copy.
  if (in.bad()) throw fileError("无法读取", from, EIO);
  // The data must be on disk before the caller renames the file over the database.
  if (::fsync(fd) != 0) throw fileError("无法写入", to, errno);
}

}  // namespace

// A table that is not listed gives 0, the same as an empty one.
std::size_t BackupFigures::of(const std::string& table) const {
  for (const auto& [name, count] : rows)
    if (name == table) return count;
  return 0;
}

// Zero padding gives ten characters for a four-digit year, the length DailyBackupDate expects.
std::string DateText(chr::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

BackupFigures CheckBackup(const fs::path& file) {
  const std::string refused = "备份文件 " + file.string() + " 不能用：";
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw std::runtime_error(refused + "找不到这个文件");
  char header[16] = {};
  std::ifstream(file, std::ios::binary).read(header, sizeof header);
  // The 16 bytes compared include the literal's closing NUL. A file shorter than that leaves zeros
  // in the header and is refused too.
  if (std::memcmp(header, "SQLite format 3", 16) != 0)
    throw std::runtime_error(refused + "不是 SQLite 数据库文件");
  try {
    odbc::Connection connection(sqliteFile(file));
    std::vector<std::string> problems = CheckSchema(connection);
    // The integrity check runs only on a file with the right schema, so the message names the more
    // basic problem.
    if (problems.empty()) problems = CheckIntegrity(connection);
    if (!problems.empty()) throw std::runtime_error(refused + joined(problems));
    return countRows(connection);
  } catch (const DbError& failure) {
    throw std::runtime_error(refused + failure.what());
  }
}

BackupFigures BackUp(const ConnectionValues& source, const fs::path& target,
                     const BackupProgress& progress) {
  Staging staging(target);
  try {
    const BackupFigures figures = EmbeddedDatabase(source)
                                      ? vacuumInto(source, staging.path(), progress)
                                      : copyInto(source, staging.path(), progress);
    const BackupFigures copied = CheckBackup(staging.path());
    // Compares by position, so both lists must have the same tables in the same order.
    for (std::size_t i = 0; i < figures.rows.size(); ++i)
      if (copied.rows[i].second != figures.rows[i].second)
        throw std::runtime_error("备份核对不符：" + figures.rows[i].first + " 数据库中有 " +
                                 std::to_string(figures.rows[i].second) + " 行，备份中有 " +
                                 std::to_string(copied.rows[i].second) + " 行");
    staging.moveTo(target);
    return copied;
  } catch (const DbError& failure) {
    // The driver's message may repeat parts of the connection string, so the password is taken out
    // before the text travels further.
    throw std::runtime_error(WithoutSecret(failure.what(), source.pwd));
  }
}

fs::path BackupFolder() { return DataFolder() / "backups"; }

fs::path MadeBackupFolder() {
  const fs::path folder = BackupFolder();
  fs::create_directories(folder);
  // Applied on each call, so a folder that already existed with wider permissions is narrowed as
  // well.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

// A kind such as before-restore gives before-restore-2025-09-01-143005.db, which DailyBackupDate
// does not match, so the rotation leaves it alone.
fs::path NewBackupPath(const std::string& kind) {
  return MadeBackupFolder() /
         (kind + "-" + LocalTimeText(std::time(nullptr), "%Y-%m-%d-%H%M%S") + kBackupSuffix);
}

std::optional<fs::path> EmbeddedDatabase(const ConnectionValues& values) {
  return SqliteDatabaseOf(ResolveFileDsn(values.fileDsn));
}

std::optional<chr::year_month_day> DailyBackupDate(const std::string& fileName) {
  const std::string prefix = kDailyPrefix;
  const std::string suffix = kBackupSuffix;
  if (fileName.size() != prefix.size() + 10 + suffix.size() || !fileName.starts_with(prefix) ||
      !fileName.ends_with(suffix))
    return std::nullopt;
  const std::string date = fileName.substr(prefix.size(), 10);
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  char rest = 0;
  // The extra %c catches a leftover character: exactly three conversions mean the text ended after
  // the day.
  if (std::sscanf(date.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &rest) != 3)
    return std::nullopt;
  const chr::year_month_day parsed{chr::year(year), chr::month(month), chr::day(day)};
  // Writing the date out again and comparing refuses spellings sscanf tolerates, such as a space
  // in place of a leading zero.
  if (!parsed.ok() || DateText(parsed) != date) return std::nullopt;
  return parsed;
}

void RotateDailyBackups(const fs::path& folder, chr::year_month_day today) {
  std::map<chr::sys_days, fs::path, std::greater<>> copies;  // newest first
  for (const auto& entry : fs::directory_iterator(folder))
    if (auto date = DailyBackupDate(entry.path().filename().string());
        date && entry.is_regular_file())
      copies.emplace(chr::sys_days(*date), entry.path());
  const chr::sys_days thisWeek = weekStart(chr::sys_days(today));
  std::map<chr::sys_days, bool> weekKept;
  std::size_t kept = 0;
  for (const auto& [day, path] : copies) {
    const chr::sys_days week = weekStart(day);
    const auto weeksBack = (thisWeek - week).count() / 7;
    bool keep = kept < kKeptDays;
    // Weeks already covered by the seven newest get no further copy. With daily copies up to
    // Wednesday 2025-09-17, the 11th to the 17th stay as the seven, the 10th goes because its week
    // has the 14th, and Sunday the 7th stays for the week of the 1st.
    if (!keep && weeksBack >= 1 && weeksBack <= kKeptWeeks && !weekKept[week]) keep = true;
    if (keep) {
      ++kept;
      weekKept[week] = true;
      continue;
    }
    fs::remove(path);
  }
}

std::optional<fs::path> BackUpDaily(const ConnectionValues& values, chr::year_month_day today) {
  if (!EmbeddedDatabase(values)) return std::nullopt;
  const fs::path folder = MadeBackupFolder();
  const fs::path file = folder / (kDailyPrefix + DateText(today) + kBackupSuffix);
  std::error_code error;
  // The file's presence marks the day as done. A failed BackUp leaves no such file, so the next
  // call tries again.
  if (fs::exists(file, error)) return std::nullopt;
  BackUp(values, file);
  // Reached only after a checked copy, so failing backups never use up the older ones.
  RotateDailyBackups(folder, today);
  return file;
}

RestoredDatabase RestoreDatabase(const ConnectionValues& values, const fs::path& file) {
  const std::optional<fs::path> database = EmbeddedDatabase(values);
  if (!database) throw std::runtime_error("只能恢复嵌入式数据库；服务器上的数据库请由管理员恢复。");
  // The chosen file is checked before anything is written.
  RestoredDatabase restored{*database, {}, CheckBackup(file)};
  std::error_code error;
  // Compares the files themselves, not their paths, so a link to the current database is caught
  // too.
  if (fs::equivalent(file, *database, error))
    throw std::runtime_error("选中的文件就是当前数据库：" + file.string());

  restored.previousCopy = NewBackupPath("before-restore");
  BackUp(values, restored.previousCopy);

  Staging staging(*database);
  copyBytes(file, staging.path());
  // Checks the bytes just written, since these, not the chosen file, become the database.
  CheckBackup(staging.path());
  // A journal left by an unfinished write belongs to the old file: SQLite would
  // play it into the new one.
  for (const char* journal : {"-journal", "-wal"})
    if (fs::exists(database->string() + journal, error))
      throw std::runtime_error("数据库还有未结束的写入（" + database->string() + journal +
                               "），当前数据库没有改动");
  staging.moveTo(*database);
  return restored;
}

}  // namespace velmora::data
