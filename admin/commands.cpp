#include "commands.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "atomic_file.h"
#include "data/connection_setting.h"
#include "data/data_source.h"
#include "data/module1.h"
#include "data/paths.h"
#include "data/pg_copy.h"
#include "data/roles.h"
#include "data/schema.h"
#include "data/table_descriptor.h"
#include "data/text.h"
#include "data/user_store.h"
#include "grant_command.h"
#include "sample_school.h"
#include "statistics_note.h"
#include "terminal.h"

namespace velmora::admin {

namespace fs = std::filesystem;
using namespace velmora::data;

namespace {

// The embedded default: a SQLite file beside its data source in the user's data
// folder. The file is created (empty) first, so that the data source can say
// NoCreat=1: a database moved or deleted later is then reported as missing, never
// replaced by an empty one. Timeout bounds a write blocked by another connection
// (the driver waits about twice the value, in milliseconds) instead of its 200 s
// default.
void createEmbeddedDataSource(const fs::path& dsn) {
  fs::create_directories(dsn.parent_path());
  fs::permissions(dsn.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::path database = dsn.parent_path() / "studentinfo.db";
  if (database.string().size() > kMaxSqliteDatabasePath)
    throw std::runtime_error("数据库路径太长（最多 " + std::to_string(kMaxSqliteDatabasePath) +
                             " 字节）：" + database.string());
  // A link to nowhere passes for a file that exists, and the driver would then
  // find no database.
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(database, error)) && !fs::exists(database, error))
    throw std::runtime_error("数据库文件 " + database.string() + " 是指向不存在之处的链接（" +
                             fs::read_symlink(database, error).string() + "）");
  bool created = CreateEmptyFile(database);
  try {
    WriteFileAtomically(dsn, "[ODBC]\nDRIVER=SQLite3\nDATABASE=" + database.string() +
                                 "\nTimeout=2500\nNoCreat=1\n");
  } catch (...) {
    if (created) fs::remove(database);
    throw;
  }
  std::cout << "已创建嵌入式数据库：" << database.string() << '\n';
}

void addFirstUser() {
  std::string message;
  auto users = RunSql(UserStore().AllRows(), {}, message);
  if (!users) throw std::runtime_error(message);
  if (users->RecordCount() > 0) return;

  std::cout << "user_Info 中还没有用户，请输入第一个登录用户。\n";
  std::string name(TrimBlanks(ReadLine("用户名：", false)));
  if (name.empty()) throw std::runtime_error("用户名不能为空");
  std::string password(TrimBlanks(ReadLine("密码：", true)));
  // The first account of a new installation must not open with a name alone.
  if (password.empty()) throw std::runtime_error("第一个用户的密码不能为空");
  if (InputIsTerminal() && std::string(TrimBlanks(ReadLine("再输入一次密码：", true))) != password)
    throw std::runtime_error("两次输入的密码不一致");

  if (AddUser(*users, name, password) == WriteOutcome::KeyTaken)
    throw std::runtime_error("用户 " + name + " 已经存在");
  users->Close();
  std::cout << "已添加用户 " << name << "（密码以散列保存）\n";
}

// One row per line, tab-separated; tabs, line breaks and backslashes inside a
// value are escaped so that every row stays on one line. The spans between them
// are appended whole.
void appendEscaped(std::string& out, std::string_view value) {
  // A plain scan: find_first_of would search the three characters for every byte.
  std::size_t start = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (c != '\t' && c != '\n' && c != '\\') continue;
    out.append(value, start, at - start);
    out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\\\";
    start = at + 1;
  }
  out.append(value, start);
}

// The parameter markers of a statement: each ? outside quotes and comments.
std::size_t parameterMarkers(std::string_view sql) {
  std::size_t markers = 0;
  for (std::size_t at = 0; at < sql.size(); ++at) {
    const char c = sql[at];
    if (c == '\'' || c == '"') {
      at = std::min(sql.find(c, at + 1), sql.size());
    } else if (sql.substr(at, 2) == "--") {
      at = std::min(sql.find('\n', at), sql.size());
    } else if (sql.substr(at, 2) == "/*") {
      const std::size_t end = sql.find("*/", at + 2);
      at = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '?') {
      ++markers;
    }
  }
  return markers;
}

}  // namespace

void ActAsTheTool() {
  const passwd* entry = getpwuid(geteuid());
  const std::string user = entry ? entry->pw_name : std::to_string(geteuid());
  SetActingUser({"velmora-admin:" + user, Role::Administrator});
}

int Init() {
  ConnectionValues values = LoadConnectionValues();
  fs::path dsn = ResolveFileDsn(values.fileDsn);
  if (!fs::exists(dsn)) {
    if (dsn != DataFolder() / kDefaultFileDsn)
      throw std::runtime_error("找不到数据源文件 " + dsn.string());
    createEmbeddedDataSource(dsn);
  }
  CreateSchema(*ConnectTo(values));
  addFirstUser();
  std::cout << "数据源文件：" << dsn.string() << "\n初始化完成。\n";
  return 0;
}

int Sql(const std::string& statement, const std::vector<std::string>& values) {
  if (TrimBlanks(statement).empty()) {
    std::cerr << "查询错误: 语句为空\n";
    return 1;
  }
  if (const std::size_t markers = parameterMarkers(statement); markers != values.size()) {
    std::cerr << "查询错误: 语句有 " << markers << " 个参数（?），却给了 " << values.size()
              << " 个值\n";
    return 1;
  }
  // Each row is printed as it is fetched, so the count comes after the rows.
  // Written a block at a time: one stream call per value costs more than the rest.
  std::string block;
  const auto flush = [&] {
    std::cout.write(block.data(), static_cast<std::streamsize>(block.size()));
    block.clear();
  };
  const std::string message = RunSqlRows(statement, values, [&](const RowView& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) block += '\t';
      if (row[i]) appendEscaped(block, *row[i]);
    }
    block += '\n';
    if (block.size() >= 64 * 1024) flush();
  });
  flush();
  if (message.starts_with("查询错误: ")) {
    std::cout.flush();
    std::cerr << OnOneLine(message) << '\n';
    return 1;
  }
  std::cout << message << '\n';
  return 0;
}

std::string BulkPaths(bool copyProtocol) {
  return copyProtocol ? "import 和 export 经 PostgreSQL 的 COPY（libpq）；copy 从这里读取经 ODBC，"
                        "写入 PostgreSQL 目标经 COPY\n"
                      : "import 和 export 经 ODBC；copy 从这里读取经 ODBC，写入 PostgreSQL 目标经 "
                        "COPY（libpq）\n";
}

int Check() {
  const ConnectionValues values = LoadConnectionValues();
  auto connection = ConnectTo(values);
  auto problems = CheckSchema(*connection);
  auto damage = CheckIntegrity(*connection);
  problems.insert(problems.end(), damage.begin(), damage.end());
  for (const auto& problem : problems) std::cerr << OnOneLine(problem) << '\n';
  if (problems.empty())
    std::cout << (connection->dialect().integrityCheck
                      ? "九个表都在，列的顺序正确，数据库文件完好。\n"
                      : "九个表都在，列的顺序正确。\n");
  ReportServerAccess(*connection, ResolveFileDsn(values.fileDsn));
  std::cout << BulkPaths(UsesPgCopy(values));
  return problems.empty() ? 0 : 1;
}

int Sample(std::size_t students) {
  auto connection = ConnectTo(LoadConnectionValues());
  const WrittenSchool written = WriteSampleSchool(*connection, students);
  for (const auto& [table, rows] : written.rows) std::cout << table << "：" << rows << " 行\n";
  std::cout << "示例学校已写入。\n";
  PrintStatisticsNote(std::cout, written.statistics);
  return 0;
}

}  // namespace velmora::admin
