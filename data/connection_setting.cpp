#include "connection_setting.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "db_error.h"
#include "paths.h"
#include "text.h"

namespace velmora::data {

namespace {

DbError settingError(const std::string& message) {
  return DbError(DbError::Category::Connection, "HY000", 0, message);
}

bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void readConfigFile(ConnectionValues& values) {
  std::filesystem::path file = ConnectionConfigFile();
  std::ifstream in(file);
  if (!in) {
    if (std::filesystem::exists(file)) throw settingError("无法读取配置文件 " + file.string());
    return;
  }
  bool hasPassword = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == '#' || text.front() == ';' || text.front() == '[') continue;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = TrimBlanks(text.substr(0, equals));
    std::string value(TrimBlanks(text.substr(equals + 1)));
    if (sameKey(key, "FileDSN"))
      values.fileDsn = value;
    else if (sameKey(key, "UID"))
      values.uid = value;
    else if (sameKey(key, "PWD")) {
      values.pwd = value;
      hasPassword = true;
    }
  }
  if (hasPassword) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
      throw settingError("配置文件 " + file.string() +
                         " 含有密码，却可被他人读取：请执行 chmod 600");
  }
}

std::string percentEncoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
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

void refuseKeywordCharacters(const std::string& value, const char* what) {
  if (value.find_first_of(";{}") != std::string::npos)
    throw settingError(std::string(what) + " 不能含有 ; { } 这些字符");
}

}  // namespace

std::filesystem::path ConnectionConfigFile() { return ConfigFolder() / "connection.conf"; }

ConnectionValues LoadConnectionValues() {
  ConnectionValues values{kDefaultFileDsn, "", ""};
  readConfigFile(values);
  if (const char* v = std::getenv("VELMORA_FILEDSN")) values.fileDsn = v;
  if (const char* v = std::getenv("VELMORA_UID")) values.uid = v;
  if (const char* v = std::getenv("VELMORA_PWD")) values.pwd = v;
  return values;
}

std::filesystem::path ResolveFileDsn(const std::string& fileDsn) {
  std::filesystem::path path(fileDsn.empty() ? kDefaultFileDsn : fileDsn);
  return path.is_absolute() ? path : DataFolder() / path;
}

std::string ConnectionSetting(const ConnectionValues& values) {
  std::filesystem::path dsn = ResolveFileDsn(values.fileDsn);
  refuseKeywordCharacters(dsn.string(), "数据源文件名");
  refuseKeywordCharacters(values.uid, "用户名");
  if (dsn.extension() != ".dsn")
    throw settingError("数据源文件名必须以 .dsn 结尾：" + dsn.string());
  std::error_code error;
  if (!std::filesystem::is_regular_file(dsn, error))
    throw settingError("找不到数据源文件 " + dsn.string() + "（请先执行 velmora-admin init）");
  return "FileDSN=" + dsn.string() + ";UID=" + values.uid + ";PWD=" + percentEncoded(values.pwd);
}

std::string ConnectionSetting() { return ConnectionSetting(LoadConnectionValues()); }

}  // namespace velmora::data
