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
  EXPECT_EQ(ResolveFileDsn(values.fileDsn), folder / "data/Velmora/studentinfo.dsn");
}

TEST_F(ConnectionSettingTest, EnvironmentOverridesTheFile) {
  writeConfig("# comment\nfiledsn=school.dsn\nUid = office\nPWD=from file\n",
              fs::perms::owner_read);
  ConnectionValues fromFile = LoadConnectionValues();
  EXPECT_EQ(fromFile.fileDsn, "school.dsn");
  EXPECT_EQ(fromFile.uid, "office");
  EXPECT_EQ(fromFile.pwd, "from file");

  setenv("VELMORA_UID", "head", 1);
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
    EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
  }
  writeConfig("UID=office\n",
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(LoadConnectionValues().uid, "office");
}

TEST_F(ConnectionSettingTest, BuildsTheStringInOrderWithAnEncodedPassword) {
  fs::path dsn = touch(DataFolder() / "studentinfo.dsn");
  EXPECT_EQ(ConnectionSetting({"studentinfo.dsn", "office", "a;b{c}% +é"}),
            "FileDSN=" + dsn.string() + ";UID=office;PWD=a%3Bb%7Bc%7D%25%20%2B%C3%A9");
  EXPECT_EQ(ConnectionSetting({dsn.string(), "", ""}), "FileDSN=" + dsn.string() + ";UID=;PWD=");
}

TEST_F(ConnectionSettingTest, RefusesWhatCouldChangeTheString) {
  touch(DataFolder() / "studentinfo.dsn");
  touch(DataFolder() / "a;b.dsn");
  touch(DataFolder() / "upper.DSN");
  const ConnectionValues refused[] = {
      {"absent.dsn", "", ""},
      {"a;b.dsn", "", ""},
      {"upper.DSN", "", ""},
      {"studentinfo.dsn", "x;DRIVER={evil}", ""},
  };
  for (const auto& values : refused)
    EXPECT_THROW(ConnectionSetting(values), DbError) << values.fileDsn << " / " << values.uid;
  EXPECT_FALSE(fs::exists(DataFolder() / "absent.dsn"));
}

}  // namespace
}  // namespace velmora::data
