#include "connection_setting.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "db_error.h"
#include "paths.h"
#include "text.h"

namespace velmora::data {

namespace fs = std::filesystem;

namespace {

DbError settingError(const std::string& message) {
  // HY000 is ODBC's general error state; the native code is 0 because no driver has been asked
  // yet.
  return DbError(DbError::Category::Connection, "HY000", 0, message);
}

// Opens a file the user wrote; a missing one gives false, anything but a readable
// plain file an error.
bool openUserFile(const fs::path& file, const char* what, std::ifstream& in) {
  std::error_code error;
  fs::file_status status = fs::status(file, error);
  // Comes before the test of `error`, which can be set for a missing file too.
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw settingError(std::string("无法读取") + what + " " + file.string());
  // Opening a directory can succeed and opening a pipe can block, so the kind is settled before
  // the open.
  if (!fs::is_regular_file(status))
    throw settingError(std::string(what) + " " + file.string() + " 不是普通文件");
  in.open(file);
  if (!in) throw settingError(std::string("无法读取") + what + " " + file.string());
  return true;
}

// A file holding a password must be the user's alone, as ssh and libpq require.
void refuseReadableByOthers(const fs::path& file, const char* what) {
  struct stat status {};
  // Mode 0640 leaves 0040 under the mask and is refused; 0600 leaves nothing.
  if (::stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw settingError(std::string(what) + " " + file.string() +
                       " 含有密码，却可被他人读取：请执行 chmod 600");
}

// Only the first character counts, so a # inside a value, such as a password, remains part of it.
bool isCommentOrBlank(std::string_view text) {
  return text.empty() || text.front() == '#' || text.front() == ';';
}

// The text must not be empty; callers test isCommentOrBlank first.
bool isSection(std::string_view text) { return text.front() == '[' && text.back() == ']'; }

void readConfigFile(ConnectionValues& values) {
  fs::path file = ConnectionConfigFile();
  std::ifstream in;
  if (!openUserFile(file, "配置文件", in)) return;
  bool hasPassword = false;
  std::string line;
  // Every problem names the file and line, never the line's text: it may hold the password.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text = TrimBlanks(line);
    if (isCommentOrBlank(text) || isSection(text)) continue;
    std::string where = "配置文件 " + file.string() + " 第 " + std::to_string(number) + " 行";
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
      throw settingError(where + "：不是“键=值”（等号须为半角的 =）");
    std::string_view key = TrimBlanks(text.substr(0, equals));
    std::string value(TrimBlanks(text.substr(equals + 1)));
    if (EqualsIgnoringAsciiCase(key, "FileDSN")) {
      values.fileDsn = value;
    } else if (EqualsIgnoringAsciiCase(key, "UID")) {
      values.uid = value;
    } else if (EqualsIgnoringAsciiCase(key, "PWD")) {
      values.pwd = value;
      hasPassword = true;
    } else if (EqualsIgnoringAsciiCase(key, "school/name")) {
      values.schoolName = value;
    } else {
      throw settingError(where + "：未知的键“" + std::string(key) +
                         "”（可用的键为 FileDSN、UID、PWD、school/name）");
    }
  }
  if (in.bad()) throw settingError("无法读取配置文件 " + file.string());
  if (hasPassword) refuseReadableByOthers(file, "配置文件");
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// The [ODBC] section of a file data source, as unixODBC reads it.
Settings readDataSource(const fs::path& dsn) {
  std::ifstream in;
  // Unlike the config file, the data source has to exist.
  if (!openUserFile(dsn, "数据源文件", in))
    throw settingError("找不到数据源文件 " + dsn.string() + "（请先执行 velmora-admin init）");
  Settings settings;
  bool inOdbc = false;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    std::string_view text = std::string_view(line).substr(first);
    text = text.substr(0, text.find_last_not_of(" \t\r") + 1);
    if (isCommentOrBlank(text)) continue;
    if (isSection(text)) {
      inOdbc = EqualsIgnoringAsciiCase(text, "[ODBC]");
      continue;
    }
    std::size_t equals = text.find('=');
    // Other sections and lines without = are passed over without an error, unlike in the config
    // file.
    if (!inOdbc || equals == std::string_view::npos) continue;
    auto trimmed = [](std::string_view part) {
      std::size_t begin = part.find_first_not_of(" \t");
      if (begin == std::string_view::npos) return std::string();
      return std::string(part.substr(begin, part.find_last_not_of(" \t") - begin + 1));
    };
    // Pairs keep the file's order, repeats included; the callers loop over them all, so the last
    // value of a key wins.
    settings.emplace_back(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
  }
  if (in.bad()) throw settingError("无法读取数据源文件 " + dsn.string());
  return settings;
}

bool isSqliteDriver(std::string_view driver) {
  constexpr std::string_view kName = "sqlite";
  // Matches anywhere and in any case, so both "SQLite3" and a library path containing
  // "libsqlite3odbc.so" count. A text shorter than the name never enters the loop.
  for (std::size_t at = 0; at + kName.size() <= driver.size(); ++at)
    if (EqualsIgnoringAsciiCase(driver.substr(at, kName.size()), kName)) return true;
  return false;
}

// The SQLite driver would create an empty database in place of a missing one, and
// the program would then seem to have lost every user.
void checkSqliteDatabase(const std::string& database, const fs::path& dsn) {
  // Neither of these names a file that could be missing.
  if (database.empty() || database == ":memory:") return;
  if (database.size() > kMaxSqliteDatabasePath)
    throw settingError("数据源文件 " + dsn.string() + " 中的数据库路径太长（" +
                       std::to_string(database.size()) + " 字节，最多 " +
                       std::to_string(kMaxSqliteDatabasePath) + " 字节）");
  std::error_code error;
  // With an error code given, exists answers false on failure, so a path that cannot be examined
  // is reported as not found too.
  if (!fs::exists(database, error))
    throw settingError("找不到数据库文件 " + database + "（数据源文件 " + dsn.string() + "）");
}

bool isPostgresqlDriver(std::string_view driver) {
  // "PostgreSQL" matches by the first name, a library such as "psqlodbcw.so" by the second.
  for (std::string_view name : {"postgres", "psqlodbc"})
    for (std::size_t at = 0; at + name.size() <= driver.size(); ++at)
      if (EqualsIgnoringAsciiCase(driver.substr(at, name.size()), name)) return true;
  return false;
}

// Keys that make the driver hand over a query's rows as they are fetched instead
// of holding the whole result first. Only for connections that read: with them the
// SQLite driver may leave a statement it takes for a query (WITH … INSERT) unrun
// until its rows are fetched, and psqlODBC runs such a statement in a cursor, which
// PostgreSQL refuses.
std::string streamingKeys(std::string_view driver) {
  if (isSqliteDriver(driver)) return ";StepAPI=1";
  if (isPostgresqlDriver(driver)) return ";UseDeclareFetch=1;Fetch=10000";
  return {};
}

// Checks the data source and returns the keys to add for `use`.
std::string checkDataSource(const fs::path& dsn, std::size_t connectionTextSize,
                            ConnectionUse use) {
  std::size_t merged = connectionTextSize;
  std::string driver;
  std::optional<std::string> database;
  bool hasPassword = false;
  for (const auto& [key, value] : readDataSource(dsn)) {
    // The limit applies to the string with the file's settings merged in. The 2 stands for = and
    // ;, so Driver=SQLite3 adds 6 + 7 + 2 = 15.
    merged += key.size() + value.size() + 2;
    if (EqualsIgnoringAsciiCase(key, "DRIVER")) driver = value;
    if (EqualsIgnoringAsciiCase(key, "DATABASE")) database = value;
    if (EqualsIgnoringAsciiCase(key, "PWD") || EqualsIgnoringAsciiCase(key, "Password"))
      hasPassword = hasPassword || !value.empty();
  }
  if (hasPassword) refuseReadableByOthers(dsn, "数据源文件");
  // For other drivers DATABASE need not be a path, so no file is looked for.
  if (database && isSqliteDriver(driver)) checkSqliteDatabase(*database, dsn);
  std::string keys = use == ConnectionUse::Reading ? streamingKeys(driver) : std::string();
  // The added keys count towards the limit as well, hence the check comes after them.
  merged += keys.size();
  if (merged > kMaxConnectionText)
    throw settingError("连接设置太长：数据源文件路径、用户名、密码与数据源文件中的设置合计约 " +
                       std::to_string(merged) + " 字节，最多 " +
                       std::to_string(kMaxConnectionText) + " 字节");
  return keys;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DataSourceKeys(const std::filesystem::path& dsn) {
  return readDataSource(dsn);
}

bool IsPostgresqlDataSource(const std::filesystem::path& dsn) {
  std::string driver;
  for (const auto& [key, value] : readDataSource(dsn))
    if (EqualsIgnoringAsciiCase(key, "DRIVER")) driver = value;
  return isPostgresqlDriver(driver);
}

std::optional<std::filesystem::path> SqliteDatabaseOf(const std::filesystem::path& dsn) {
  std::string driver;
  std::optional<std::string> database;
  for (const auto& [key, value] : readDataSource(dsn)) {
    if (EqualsIgnoringAsciiCase(key, "DRIVER")) driver = value;
    if (EqualsIgnoringAsciiCase(key, "DATABASE")) database = value;
  }
  // Gives a path only where a database file is named; whether that file exists is not checked.
  if (!database || database->empty() || *database == ":memory:" || !isSqliteDriver(driver))
    return std::nullopt;
  return std::filesystem::path(*database);
}

std::string SslModeOf(const std::filesystem::path& dsn) {
  // psqlODBC reads SSLmode and its short key CA alike, and the later one wins; it
  // takes no sslmode through pqopt (it refuses the connection), and always passes
  // a mode to libpq, so PGSSLMODE never applies.
  std::string mode;
  for (const auto& [key, value] : readDataSource(dsn))
    if (EqualsIgnoringAsciiCase(key, "SSLmode") || EqualsIgnoringAsciiCase(key, "CA")) mode = value;
  return mode;
}

namespace {

std::string percentEncoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 127 give valid indexes into `hex`. A semicolon is 0x3B: 3 and 11
  // pick "3" and "B", and a;b becomes a%3Bb.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// For values that go into the string unencoded: a semicolon would end the value and start another
// key, and braces quote values in ODBC.
void refuseKeywordCharacters(const std::string& value, const char* what) {
  if (value.find_first_of(";{}") != std::string::npos)
    throw settingError(std::string(what) + " 不能含有 ; { } 这些字符");
}

}  // namespace

fs::path ConnectionConfigFile() { return ConfigFolder() / "connection.conf"; }

ConnectionValues LoadConnectionValues() {
  ConnectionValues values{kDefaultFileDsn, "", ""};
  readConfigFile(values);
  // A variable that is set wins even when empty; an empty FileDSN then falls back to the default
  // in ResolveFileDsn. The config file has been read by now, so its errors show even if all three
  // variables are set.
  if (const char* v = std::getenv("VELMORA_FILEDSN")) values.fileDsn = v;
  if (const char* v = std::getenv("VELMORA_UID")) values.uid = v;
  if (const char* v = std::getenv("VELMORA_PWD")) values.pwd = v;
  return values;
}

fs::path ResolveFileDsn(const std::string& fileDsn) {
  fs::path path(fileDsn.empty() ? kDefaultFileDsn : fileDsn);
  // A relative name is looked up in the data folder, not in the working directory.
  return path.is_absolute() ? path : DataFolder() / path;
}

std::string ConnectionSetting(const ConnectionValues& values, ConnectionUse use) {
  fs::path dsn = ResolveFileDsn(values.fileDsn);
  refuseKeywordCharacters(dsn.string(), "数据源文件名");
  refuseKeywordCharacters(values.uid, "用户名");
  // The comparison is case-sensitive, so a name ending in .DSN is refused.
  if (dsn.extension() != ".dsn")
    throw settingError("数据源文件名必须以 .dsn 结尾：" + dsn.string());
  std::string text =
      "FileDSN=" + dsn.string() + ";UID=" + values.uid + ";PWD=" + EncodedPassword(values.pwd);
  // The size passed on includes the encoded password, in which a byte other than an ASCII letter
  // or digit takes three characters.
  return text + checkDataSource(dsn, text.size(), use);
}

std::string EncodedPassword(const std::string& password) { return percentEncoded(password); }

std::string ConnectionSetting() { return ConnectionSetting(LoadConnectionValues()); }

}  // namespace velmora::data
