#pragma once

#include <filesystem>
#include <string>

namespace velmora::data {

// The three values of the connection setting. Each comes from the environment
// variable VELMORA_FILEDSN, VELMORA_UID or VELMORA_PWD when that is set, else from
// the key FileDSN, UID or PWD of the configuration file ConnectionConfigFile()
// ("key=value" lines, keys in any letter case, blanks around both dropped).
// FileDSN defaults to "studentinfo.dsn"; user and password have no built-in value.
struct ConnectionValues {
  std::string fileDsn;
  std::string uid;
  std::string pwd;
};

std::filesystem::path ConnectionConfigFile();

inline constexpr const char* kDefaultFileDsn = "studentinfo.dsn";

// Reads the values afresh. Throws DbError when the configuration file cannot be
// read, or holds a PWD while others may read it.
ConnectionValues LoadConnectionValues();

// A relative data source name is taken in DataFolder(), never in unixODBC's
// system-wide folder.
std::filesystem::path ResolveFileDsn(const std::string& fileDsn);

// Builds "FileDSN=…;UID=…;PWD=…". The path is made absolute and must name an
// existing file ending in ".dsn" (unixODBC would append one otherwise); a path or user holding ';',
// '{' or '}' is refused rather than passed on, since such a value could add keywords to the string;
// the password is percent-encoded (every byte outside A-Z, a-z, 0-9), which psqlODBC decodes.
// Throws DbError; no message names the password.
std::string ConnectionSetting(const ConnectionValues& values);
std::string ConnectionSetting();

}  // namespace velmora::data
