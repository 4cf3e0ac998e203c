// Reaching the database through the connection setting, as users' machines have it:
// long paths and passwords, a moved database file, a server that does not answer,
// a desktop locale that is not UTF-8.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "data/connection_setting.h"
#include "data/module1.h"
#include "data/odbc.h"
#include "tests/support/gb18030_locale.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

namespace fs = std::filesystem;
using test::Engine;
using test::Row;
using test::TestDatabase;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A folder under `base` whose path is `length` bytes long, in names a file system takes.
fs::path folderOfLength(const fs::path& base, std::size_t length) {
  std::string path = base.string();
  while (path.size() < length) {
    path += '/';
    path.append(std::min<std::size_t>(200, length - path.size()), 'd');
  }
  return path;
}

class ConnectionTest : public ::testing::Test {
 protected:
  // Puts a copy of the test's data source at `dsn` and makes it the one in use.
  void useCopyAt(const fs::path& dsn, const std::string& text) {
    writeFile(dsn, text);
    setenv("VELMORA_FILEDSN", dsn.c_str(), 1);
  }

  // The query every case runs; the message says whether it worked.
  std::unique_ptr<RecordSet> readUsers() { return RunSql("select * from user_Info ", {}, message); }

  TestDatabase db;
  std::string message;
};

// unixODBC wrote past the end of the buffer it was given for the completed string
// once the string came near 1 KB; the driver now gets none.
TEST_F(ConnectionTest, LongPathsAndPasswordsWithinTheLimitReachTheDriver) {
  db.execute("insert into user_Info values ('anna', 'pw')");
  const std::string longPassword(400, '!');
  db.createLogin("velmora_long", longPassword);
  const std::string user = std::getenv("VELMORA_UID"), password = std::getenv("VELMORA_PWD");
  struct Case {
    const char* what;
    bool longPassword;
    std::size_t dsnPathLength;
  };
  const Case cases[] = {{"password", true, 0}, {"data source path", false, 1000}};
  for (const auto& c : cases) {
    // SQLite takes no login, but the string it is given is as long.
    bool login = c.longPassword && db.engine() == Engine::PostgreSQL;
    setenv("VELMORA_UID", login ? "velmora_long" : user.c_str(), 1);
    setenv("VELMORA_PWD", c.longPassword ? longPassword.c_str() : password.c_str(), 1);
    setenv("VELMORA_FILEDSN", db.dsnPath().c_str(), 1);
    if (c.dsnPathLength > 0)
      useCopyAt(folderOfLength(db.folder(), c.dsnPathLength) / "long.dsn", readFile(db.dsnPath()));
    auto records = readUsers();
    ASSERT_TRUE(records) << c.what << ": " << message;
    EXPECT_EQ(records->RecordCount(), 1u) << c.what;
  }
}

// Past the limit unixODBC drops the data source's own settings or aborts the
// program; such a setting is refused before the driver sees it.
TEST_F(ConnectionTest, OverlongSettingsAreRefusedBeforeTheDriver) {
  struct Case {
    const char* what;
    std::string uid;
    std::string password;
    std::size_t dsnPathLength;
  };
  const Case cases[] = {
      {"user name", std::string(2000, 'u'), "", 0},
      {"password", "office", std::string(700, '!'), 0},
      {"data source path", "office", "", 2100},
  };
  for (const auto& c : cases) {
    setenv("VELMORA_UID", c.uid.c_str(), 1);
    setenv("VELMORA_PWD", c.password.c_str(), 1);
    setenv("VELMORA_FILEDSN", db.dsnPath().c_str(), 1);
    if (c.dsnPathLength > 0)
      useCopyAt(folderOfLength(db.folder(), c.dsnPathLength) / "long.dsn", readFile(db.dsnPath()));
    EXPECT_FALSE(readUsers()) << c.what;
    EXPECT_TRUE(message.starts_with("查询错误: 连接设置太长")) << c.what << ": " << message;
    EXPECT_EQ(message.find("!!!"), std::string::npos) << c.what;
  }
}

TEST_F(ConnectionTest, OverlongSqliteDatabasePathIsRefused) {
  if (db.engine() != Engine::SQLite) GTEST_SKIP() << "the path limit is the SQLite driver's";
  fs::path database = folderOfLength(db.folder(), 600) / "long.db";
  writeFile(database, "");
  useCopyAt(db.folder() / "long.dsn",
            "[ODBC]\nDRIVER=SQLite3\nDATABASE=" + database.string() + "\nNoCreat=1\n");
  EXPECT_FALSE(readUsers());
  EXPECT_NE(message.find("数据库路径太长"), std::string::npos) << message;
}

// The driver would create an empty database in its place, and the program would
// then say at login that there is no such user.
TEST_F(ConnectionTest, MissingSqliteDatabaseIsReportedNotReplaced) {
  if (db.engine() != Engine::SQLite) GTEST_SKIP() << "PostgreSQL keeps no database file here";
  fs::path database = db.folder() / "test.db";
  fs::remove(database);
  const std::string withoutNoCreat =
      "[ODBC]\nDRIVER=SQLite3\nDATABASE=" + database.string() + "\nTimeout=2500\n";
  for (const fs::path& dsn : {db.dsnPath(), db.folder() / "older.dsn"}) {
    if (dsn != db.dsnPath()) useCopyAt(dsn, withoutNoCreat);
    EXPECT_FALSE(readUsers()) << dsn;
    EXPECT_NE(message.find("找不到数据库文件 " + database.string()), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(database)) << dsn;
  }
}

// A listening socket that never answers, as a server whose postmaster is stopped:
// connections are taken by the kernel and then wait. It closes after `lifetime`, so
// that a connection without a timeout ends too.
class SilentServer {
 public:
  explicit SilentServer(std::chrono::seconds lifetime) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, 16) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on the loopback");
    port_ = ntohs(address.sin_port);
    closer_ = std::thread([this, lifetime] {
      std::unique_lock lock(mutex_);
      ended_.wait_for(lock, lifetime, [this] { return stopping_; });
      close(fd_);
    });
  }
  ~SilentServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ended_.notify_one();
    closer_.join();
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool stopping_ = false;
  std::thread closer_;
};

TEST_F(ConnectionTest, ServerThatDoesNotAnswerFailsWithinTheConnectTimeout) {
  if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite has no server";
  SilentServer server(std::chrono::seconds(30));
  std::string text = readFile(db.dsnPath());
  std::string port = "Port=" + std::string(std::getenv("VELMORA_TEST_PG_PORT"));
  ASSERT_NE(text.find(port), std::string::npos);
  text.replace(text.find(port), port.size(), "Port=" + std::to_string(server.port()));
  useCopyAt(db.folder() / "silent.dsn", text);

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(readUsers());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(message.find("timeout"), std::string::npos) << message;
}

// A data source with CommLog=1 makes psqlODBC write the whole session, login
// password included, to a file in /tmp (its fixed folder) that anyone may read.
// What psqlODBC 13 still writes with CommLog=0 is one "PQfinish: <address>" line per
// disconnect, under the system-wide CommLog=1 that Debian registers it with.
TEST_F(ConnectionTest, DriverLogsNothingOfTheSession) {
  if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "the SQLite driver keeps no log";
  EXPECT_TRUE(RunSql("select * from user_Info where user_ID = ?", {"log-marker"}, message))
      << message;
  std::string suffix = "_";
  suffix += getpwuid(geteuid())->pw_name;
  suffix += std::to_string(getpid()) + ".log";
  for (const auto& entry : fs::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    if (!(name.starts_with("psqlodbc_") || name.starts_with("mylog_")) || !name.ends_with(suffix))
      continue;
    std::ifstream log(entry.path());
    for (std::string line; std::getline(log, line);)
      EXPECT_TRUE(line.starts_with("PQfinish: ")) << entry.path() << ": " << line;
  }
}

// Under a GB18030 desktop psqlODBC took the client encoding from the locale: the
// server then read our UTF-8 as GB18030, storing 张三 garbled or refusing 王老师.
TEST_F(ConnectionTest, ChineseRoundTripsUnderAGb18030Locale) {
  const Row row{"1", "初中一年级", "王老师", "张三的教室"};
  {
    test::Gb18030Locale locale;
    RunSql("insert into class_Info values (?, ?, ?, ?)", {*row[0], *row[1], *row[2], *row[3]},
           message);
    ASSERT_EQ(message, "insert query successful");
    auto found = RunSql("select * from class_Info where director = ?", {"王老师"}, message);
    ASSERT_TRUE(found) << message;
    ASSERT_EQ(found->RecordCount(), 1u);
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(found->Fields(i).Value(), row[i]);
    auto literal =
        RunSql("select classroom from class_Info where Grade = '初中一年级'", {}, message);
    ASSERT_TRUE(literal) << message;
    EXPECT_EQ(literal->RecordCount(), 1u);
  }
  EXPECT_EQ(db.rows("select * from class_Info"), std::vector<Row>{row});
}

}  // namespace
}  // namespace velmora::data
