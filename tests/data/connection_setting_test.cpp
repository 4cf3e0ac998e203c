/*
 * Checks how file DSN, user and password are gathered and turned into one connection string.
 * LoadConnectionValues lays the configuration file over built-in defaults and the environment over
 * both; ConnectionSetting takes such values and builds the string or throws DbError. The tests
 * write real files into a temp folder that the fixture puts behind the XDG variables. They share
 * the process environment, of which SetUp resets five variables before each test.
 */
#include "data/connection_setting.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "data/db_error.h"
#include "data/paths.h"

namespace velmora::data {
namespace {

namespace fs = std::filesystem;

// Points the XDG folders at a temp folder and clears the three variables.
class ConnectionSettingTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's in place, so `folder` is taken from `pattern` only afterwards. The
  // XDG variables come before ConfigFolder and DataFolder, which derive their paths from them.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-setting-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder = pattern;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    for (const char* name : {"VELMORA_FILEDSN", "VELMORA_UID", "VELMORA_PWD"}) unsetenv(name);
    fs::create_directories(ConfigFolder());
    fs::create_directories(DataFolder());
  }
  void TearDown() override { fs::remove_all(folder); }

  // The mode is set after the text and replaces the bits left by the umask, so the test decides
  // exactly who may read the file.
  void writeConfig(const std::string& text, fs::perms mode) {
    std::ofstream(ConnectionConfigFile()) << text;
    fs::permissions(ConnectionConfigFile(), mode, fs::perm_options::replace);
  }
  fs::path touch(const fs::path& path) {
    std::ofstream(path) << "[ODBC]\n";
    return path;
  }

  fs::path folder;
};

TEST_F(ConnectionSettingTest, DefaultsToTheEmbeddedDataSourceWithoutUserOrPassword) {
  ConnectionValues values = LoadConnectionValues();
  EXPECT_EQ(values.fileDsn, "studentinfo.dsn");
  EXPECT_EQ(values.uid, "");
  EXPECT_EQ(values.pwd, "");
  // A bare file name resolves against the data folder, here without the file existing.
  EXPECT_EQ(ResolveFileDsn(values.fileDsn), folder / "data/Velmora/studentinfo.dsn");
}

TEST_F(ConnectionSettingTest, EnvironmentOverridesTheFile) {
  // Keys match in any case and blanks around the equals sign are dropped, while the blank inside
  // "from file" belongs to the value.
  writeConfig("# comment\nfiledsn=school.dsn\nUid = office\nPWD=from file\n",
              fs::perms::owner_read);
  ConnectionValues fromFile = LoadConnectionValues();
  EXPECT_EQ(fromFile.fileDsn, "school.dsn");
  EXPECT_EQ(fromFile.uid, "office");
  EXPECT_EQ(fromFile.pwd, "from file");

  setenv("VELMORA_UID", "head", 1);
  // A variable that is set but empty still overrides: the password becomes empty instead of "from
  // file". VELMORA_FILEDSN is unset, so the file's value stands.
  setenv("VELMORA_PWD", "", 1);
  ConnectionValues overridden = LoadConnectionValues();
  EXPECT_EQ(overridden.fileDsn, "school.dsn");
  EXPECT_EQ(overridden.uid, "head");
  EXPECT_EQ(overridden.pwd, "");
}

TEST_F(ConnectionSettingTest, PasswordInAFileOthersMayReadIsRefused) {
  writeConfig("PWD=secret\n", fs::perms::owner_read | fs::perms::group_read);
  try {
    LoadConnectionValues();
    FAIL() << "a readable password file was accepted";
  } catch (const DbError& error) {
    // The refusal must not print the password it protects.
    EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
  }
  writeConfig("UID=office\n",
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(LoadConnectionValues().uid, "office");
}

TEST_F(ConnectionSettingTest, ADataSourceWithAPasswordOthersMayReadIsRefused) {
  const fs::path dsn = DataFolder() / "server.dsn";
  // Both spellings of the password key count, in either case and with blanks around the equals
  // sign.
  for (const char* text :
       {"[ODBC]\nDRIVER=PostgreSQL\nPWD=secret\n", "[ODBC]\npassword = secret\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(dsn) << text;
    fs::permissions(dsn,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    fs::perm_options::replace);
    try {
      ConnectionSetting({dsn.string(), "", ""});
      ADD_FAILURE() << "a readable data source with a password was accepted";
    } catch (const DbError& error) {
      EXPECT_NE(std::string(error.what()).find("chmod 600"), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
    // Same text, now mode 600: it is accepted, so the refusal above came from the mode alone.
    fs::permissions(dsn, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    EXPECT_NO_THROW(ConnectionSetting({dsn.string(), "", ""}));
  }
  // An empty PWD is no password, so others may read this file.
  std::ofstream(dsn) << "[ODBC]\nDRIVER=PostgreSQL\nPWD=\n";
  fs::permissions(dsn, fs::perms::owner_read | fs::perms::others_read, fs::perm_options::replace);
  EXPECT_NO_THROW(ConnectionSetting({dsn.string(), "", ""}));
}

TEST_F(ConnectionSettingTest, BuildsTheStringInOrderWithAnEncodedPassword) {
  fs::path dsn = touch(DataFolder() / "studentinfo.dsn");
  // Letters stay as they are and the other characters become percent codes of their UTF-8 bytes:
  // ";" gives %3B, a blank %20, and "é" two codes, %C3%A9. A raw semicolon would end the PWD value
  // early.
  EXPECT_EQ(ConnectionSetting({"studentinfo.dsn", "office", "a;b{c}% +é"}),
            "FileDSN=" + dsn.string() + ";UID=office;PWD=a%3Bb%7Bc%7D%25%20%2B%C3%A9");
  EXPECT_EQ(ConnectionSetting({dsn.string(), "", ""}), "FileDSN=" + dsn.string() + ";UID=;PWD=");
}

TEST_F(ConnectionSettingTest, RefusesWhatCouldChangeTheString) {
  touch(DataFolder() / "studentinfo.dsn");
  touch(DataFolder() / "a;b.dsn");
  touch(DataFolder() / "upper.DSN");
  // Each row has one thing wrong: a missing file, a semicolon in the path, an extension not in
  // lower case, and a user name that would add its own DRIVER keyword.
  const ConnectionValues refused[] = {
      {"absent.dsn", "", ""},
      {"a;b.dsn", "", ""},
      {"upper.DSN", "", ""},
      {"studentinfo.dsn", "x;DRIVER={evil}", ""},
  };
  for (const auto& values : refused)
    EXPECT_THROW(ConnectionSetting(values), DbError) << values.fileDsn << " / " << values.uid;
  // Looking for a missing data source must not create it.
  EXPECT_FALSE(fs::exists(DataFolder() / "absent.dsn"));
}

TEST_F(ConnectionSettingTest, CommentsSectionsAndBlankLinesArePassedOver) {
  // Mixes CRLF and LF endings, an indented comment and both comment signs. A carriage return left
  // on the value would fail the comparison.
  writeConfig(
      "[Velmora]\r\n\r\n  # FileDSN=commented.dsn\n; UID=commented\nFileDSN = school.dsn\r\n",
      fs::perms::owner_read);
  EXPECT_EQ(LoadConnectionValues().fileDsn, "school.dsn");
}

// A typo must not quietly fall back to the embedded database: the file and line are
// named, never the line's text, which may be the password.
TEST_F(ConnectionSettingTest, MalformedLinesAndUnknownKeysAreRefusedWithTheirLine) {
  struct Case {
    const char* line;
    // An unknown key is named itself; a line without an ASCII equals sign gets a message that
    // shows the missing "=".
    const char* expected;  // in the message
  };
  const Case cases[] = {
      {"FileDNS=school.dsn", "FileDNS"}, {"File_DSN=school.dsn", "File_DSN"},
      {"FileDSN school.dsn", "="},       {"FileDSN：school.dsn", "="},  // a full-width colon
      {"FileDSN＝school.dsn", "="},                                     // a full-width equals sign
      {"PWD Geheim-4711", "="},          {"[Velmora", "="},
  };
  for (const auto& c : cases) {
    writeConfig(std::string("# the school's server\n") + c.line + "\nUID=office\n",
                fs::perms::owner_read | fs::perms::owner_write);
    try {
      LoadConnectionValues();
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const DbError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(ConnectionConfigFile().string()), std::string::npos) << message;
      EXPECT_NE(message.find("第 2 行"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
      EXPECT_EQ(message.find("school.dsn"), std::string::npos) << message;
      EXPECT_EQ(message.find("Geheim"), std::string::npos) << message;
    }
  }
}

TEST_F(ConnectionSettingTest, ConfigurationPathThatIsAFolderIsRefused) {
  // A folder in the file's place must not pass for a missing or empty file, which would mean the
  // defaults.
  fs::create_directories(ConnectionConfigFile());
  EXPECT_THROW(LoadConnectionValues(), DbError);
}

// Without an absolute home the folders would be taken from the current one, where
// the user's files are not.
TEST_F(ConnectionSettingTest, HomeMustBeAnAbsolutePathWhenTheFoldersNeedIt) {
  const char* home = std::getenv("HOME");
  // Copied into a string because later setenv and unsetenv calls may invalidate getenv's pointer.
  // SetUp does not reset HOME, so the test puts it back at the end.
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: passed over, as XDG says
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
    const char* shown = value ? value : "(unset)";
    EXPECT_THROW(ConfigFolder(), DbError) << shown;
    EXPECT_THROW(DataFolder(), DbError) << shown;
    EXPECT_THROW(LoadConnectionValues(), DbError) << shown;
  }
  // XDG_DATA_HOME is still relative here, so both folders come from HOME with the standard
  // subfolders.
  setenv("HOME", (folder / "home").c_str(), 1);
  EXPECT_EQ(ConfigFolder(), folder / "home/.config/Velmora");
  EXPECT_EQ(DataFolder(), folder / "home/.local/share/Velmora");
  if (savedHome)
    setenv("HOME", savedHome->c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
}  // namespace velmora::data
