#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::data {

// The three values of the connection setting. Each comes from the environment
// variable VELMORA_FILEDSN, VELMORA_UID or VELMORA_PWD when that is set, else from
// the key FileDSN, UID or PWD of the configuration file ConnectionConfigFile()
// (which may also hold the key school/name):
// "key=value" lines, keys in any letter case, blanks around both dropped; blank
// lines, comments (starting with # or ;) and [section] lines are passed over.
// FileDSN defaults to "studentinfo.dsn"; user and password have no built-in value.
struct ConnectionValues {
  std::string fileDsn;
  std::string uid;
  std::string pwd;
  // Not part of the connection: the school's name that printouts are headed with,
  // the file's key school/name; empty when it has none.
  std::string schoolName = {};
};

std::filesystem::path ConnectionConfigFile();

inline constexpr const char* kDefaultFileDsn = "studentinfo.dsn";

// The longest SQLite database path the SQLite driver opens (longer ones fail to
// connect), and the longest connection setting accepted: unixODBC merges it with
// the data source file into 2048 bytes, silently dropping settings past that, and
// aborts the process on a string of 2048 bytes or more.
inline constexpr std::size_t kMaxSqliteDatabasePath = 500;
inline constexpr std::size_t kMaxConnectionText = 2000;

// Reads the values afresh. Throws DbError when the configuration file cannot be
// read, is not a plain file, holds a line that is none of the above or a key other
// than the three (the message names the file and line, never the value), or holds
// a PWD while others may read it.
ConnectionValues LoadConnectionValues();

// A relative data source name is taken in DataFolder(), never in unixODBC's
// system-wide folder.
std::filesystem::path ResolveFileDsn(const std::string& fileDsn);

// The database file of a SQLite data source; std::nullopt for another driver or an
// in-memory database. Throws DbError when the data source cannot be read.
std::optional<std::filesystem::path> SqliteDatabaseOf(const std::filesystem::path& dsn);

// The TLS mode psqlODBC takes from a data source: the value of the last of its keys
// SSLmode and CA (keys in any letter case), as written; empty when it has neither.
// The driver reads some other spellings of a value as a weaker mode (VERIFY-FULL
// as disable, r as require): only "verify-ca" and "verify-full" as such make it
// verify the server's certificate. Throws DbError when the file cannot be read.
std::string SslModeOf(const std::filesystem::path& dsn);

// The keys of a file data source's [ODBC] section, in their order, as unixODBC
// reads them. Throws DbError when the file cannot be read.
std::vector<std::pair<std::string, std::string>> DataSourceKeys(const std::filesystem::path& dsn);

// Whether the data source's driver is psqlODBC. Throws DbError as DataSourceKeys.
bool IsPostgresqlDataSource(const std::filesystem::path& dsn);

// Builds "FileDSN=…;UID=…;PWD=…". The path is made absolute and must name an
// existing file ending in ".dsn" (unixODBC would append one otherwise); a path or user holding ';',
// '{' or '}' is refused rather than passed on, since such a value could add keywords to the string;
// the password is percent-encoded (every byte outside A-Z, a-z, 0-9), which psqlODBC decodes.
// The data source file is read too: a SQLite DATABASE must be an existing file of at most
// kMaxSqliteDatabasePath bytes (the driver would otherwise create an empty database), and the
// string with the file's settings must stay within kMaxConnectionText bytes.
// For ConnectionUse::Reading the driver's keys for handing over rows as they are fetched are
// added (SQLite StepAPI, psqlODBC UseDeclareFetch and Fetch): a connection that only runs
// SELECTs and the writes of their record sets then holds no whole result in the driver.
// Throws DbError; no message names the password.
enum class ConnectionUse { Any, Reading };

// A password as ConnectionSetting writes it into the string.
std::string EncodedPassword(const std::string& password);

std::string ConnectionSetting(const ConnectionValues& values,
                              ConnectionUse use = ConnectionUse::Any);
std::string ConnectionSetting();

}  // namespace velmora::data
