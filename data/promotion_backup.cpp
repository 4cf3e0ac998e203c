/*
 * Copies a SQLite database into a new file that gets its final name only after passing its checks.
 * The copy is written as a .part file, limited to its owner, opened again for the schema and
 * integrity checks, then renamed. A guard object deletes the .part file on an early exit.
 */
#include "promotion_backup.h"

#include <stdexcept>
#include <system_error>

#include "data_source.h"
#include "odbc.h"
#include "schema.h"
#include "table_rows.h"

namespace velmora::data {

namespace fs = std::filesystem;

namespace {

// An SQL string literal, a quote in it doubled.
std::string quotedText(const std::string& text) {
  // For example, it's becomes 'it''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::string sqliteConnectionString(const fs::path& file) {
  const std::string path = file.string();
  // These characters have a meaning of their own in an ODBC connection string, so such a path is
  // refused, not escaped.
  if (path.find_first_of(";{}") != std::string::npos)
    throw std::runtime_error("备份文件的路径含有 ; { 或 }：" + path);
  return "DRIVER=SQLite3;DATABASE=" + path + ";NoCreat=1";
}

void checkCopy(const fs::path& file) {
  odbc::Connection copy(sqliteConnectionString(file));
  auto problems = CheckSchema(copy);
  const auto damage = CheckIntegrity(copy);
  problems.insert(problems.end(), damage.begin(), damage.end());
  if (!problems.empty()) throw std::runtime_error("备份文件未通过检查：" + problems.front());
}

// Removes the partial copy unless disarmed.
struct PartialFile {
  fs::path path;
  bool keep = false;
  ~PartialFile() {
    std::error_code ignored;
    if (!keep) fs::remove(path, ignored);
  }
};

}  // namespace

void BackUpDatabase(const ConnectionValues& values, const fs::path& target) {
  const fs::path folder = target.parent_path();
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  if (fs::exists(target)) throw std::runtime_error("备份文件已存在：" + target.string());
  PartialFile partial{target.string() + ".part"};
  // A leftover from an interrupted run must go, as VACUUM INTO refuses a file that already has
  // content.
  fs::remove(partial.path);

  auto source = ConnectTo(values);
  if (source->dbmsName() != "SQLite")
    throw std::runtime_error("这个数据库还不能备份：" + source->dbmsName());
  // One statement: the copy is the database at one moment.
  source->execute("VACUUM INTO " + quotedText(partial.path.string()));
  fs::permissions(partial.path, fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  checkCopy(partial.path);
  fs::rename(partial.path, target);
  // Set after the rename, so that a failed rename still removes the partial copy.
  partial.keep = true;
}

}  // namespace velmora::data
