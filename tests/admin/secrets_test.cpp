// No password, the database's or a login's, in the admin tool's arguments, output,
// error messages or files, whatever fails; and neither program leaves a core.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin/commands.h"
#include "data/connection_setting.h"
#include "data/fault_injection.h"
#include "tests/admin/run_tool.h"
#include "tests/support/test_database.h"

namespace fs = std::filesystem;
using namespace velmora::test;

namespace {

// Holds a blank, quotes, a semicolon, a percent sign and Chinese, as a password may.
const std::string kSecret = "Pw 秘'密;%7x";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files under `folder` (or directly in it) changed since `since` that hold `secret`.
std::vector<std::string> filesHolding(const fs::path& folder, const std::string& secret,
                                      fs::file_time_type since, bool recursive) {
  std::vector<std::string> found;
  std::error_code error;
  auto check = [&](const fs::directory_entry& entry) {
    if (!entry.is_regular_file(error) || entry.last_write_time(error) < since) return;
    if (entry.file_size(error) > (16u << 20)) return;
    if (slurp(entry.path()).find(secret) != std::string::npos) found.push_back(entry.path());
  };
  if (recursive)
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) check(entry);
  else
    for (const auto& entry : fs::directory_iterator(folder, error)) check(entry);
  return found;
}

class SecretsTest : public ::testing::Test {
 protected:
  SecretsTest() {
    // The tool's temp files go where the test can search them.
    fs::create_directories(db.folder() / "tmp");
    setenv("TMPDIR", (db.folder() / "tmp").c_str(), 1);
  }
  ~SecretsTest() override { unsetenv("TMPDIR"); }

  // The passwords of this run, the marked one and the server's own, as typed and as
  // a connection string carries them.
  std::vector<std::string> secrets() const {
    std::vector<std::string> all{kSecret, velmora::data::EncodedPassword(kSecret)};
    if (const char* server = std::getenv("VELMORA_TEST_PG_PASSWORD"); server && *server)
      all.push_back(server);
    return all;
  }

  void expectNoSecretIn(const Outcome& outcome, const std::string& what) {
    for (const std::string& secret : secrets()) {
      EXPECT_EQ(outcome.out.find(secret), std::string::npos) << what << ": " << outcome.out;
      EXPECT_EQ(outcome.err.find(secret), std::string::npos) << what << ": " << outcome.err;
    }
  }

  const fs::file_time_type started = fs::file_time_type::clock::now();
  TestDatabase db;
};

// A password given on the command line would show in every process listing: the
// tool has no option for one and refuses any, without echoing it.
TEST_F(SecretsTest, NoCommandTakesAPasswordOnItsCommandLine) {
  const std::vector<std::vector<std::string>> calls = {
      {"init", "--password", kSecret},
      {"check", "--pwd=" + kSecret},
      {"copy", "--to", "x.dsn", "--password", kSecret},
      {"copy", "--to", "x.dsn", "--to-pwd", kSecret},
      {"export", "--password", kSecret, "out"},
      {"import", "--pwd", kSecret, "in"},
  };
  for (const auto& call : calls) {
    const Outcome outcome = RunAdminTool(call);
    EXPECT_EQ(outcome.code, 2) << call[0] << ": " << outcome.out << outcome.err;
    expectNoSecretIn(outcome, call[0] + " " + call[1]);
  }
}

// The database password comes from the environment; whatever the failure, no
// message, output or file written shows it.
TEST_F(SecretsTest, FailuresNeverShowTheDatabasePassword) {
  const std::string server = std::getenv("VELMORA_PWD") ? std::getenv("VELMORA_PWD") : "";
  // A refused statement, with the right password.
  Outcome refused = RunAdminTool({"sql", "select * from nosuch"});
  EXPECT_EQ(refused.code, 1) << refused.out << refused.err;
  expectNoSecretIn(refused, "refused statement");
  // A wrong password (PostgreSQL refuses the login; SQLite has none).
  setenv("VELMORA_PWD", kSecret.c_str(), 1);
  for (const char* command : {"check", "sample"}) {
    const Outcome outcome = RunAdminTool({command});
    if (db.engine() == Engine::PostgreSQL) {
      EXPECT_NE(outcome.code, 0) << command;
    }
    expectNoSecretIn(outcome, std::string("wrong password: ") + command);
  }
  // A server that cannot be reached, with either password.
  db.breakConnection();
  for (const std::string& password : {kSecret, server}) {
    setenv("VELMORA_PWD", password.c_str(), 1);
    for (const char* command : {"check", "init"}) {
      const Outcome outcome = RunAdminTool({command});
      EXPECT_NE(outcome.code, 0) << command << ": " << outcome.out;
      expectNoSecretIn(outcome, std::string("unreachable: ") + command);
    }
  }
  setenv("VELMORA_PWD", server.c_str(), 1);
  // Nothing written in the temp folders, nor in the data and config folders.
  for (const std::string& secret : secrets()) {
    EXPECT_EQ(filesHolding(db.folder(), secret, started, true), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(fs::temp_directory_path(), secret, started, false),
              std::vector<std::string>{});
    EXPECT_EQ(filesHolding("/tmp", secret, started, false), std::vector<std::string>{});
  }
}

// Today's drivers leave the password out of their errors; one that echoed its
// connection string must not carry it into the tool's message either. The commands
// run in this process, where the fault seam is such a driver.
TEST_F(SecretsTest, CommandsScrubADriverThatEchoesThePassword) {
  const std::string server = std::getenv("VELMORA_PWD") ? std::getenv("VELMORA_PWD") : "";
  setenv("VELMORA_PWD", kSecret.c_str(), 1);
  velmora::data::fault::SetHook([](velmora::data::fault::Step step, std::string_view) {
    return step == velmora::data::fault::Step::Connect ? std::optional<std::string>("08001")
                                                       : std::nullopt;
  });
  const std::pair<const char*, std::function<int()>> commands[] = {
      {"init", velmora::admin::Init},
      {"check", velmora::admin::Check},
      {"sample", [] { return velmora::admin::Sample(1); }},
      {"sql", [] { return velmora::admin::Sql("select * from class_Info", {}); }},
  };
  for (const auto& [name, run] : commands) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string message;
    try {
      run();
    } catch (const std::exception& error) {
      message = error.what();
    }
    const Outcome outcome{0, testing::internal::GetCapturedStdout(),
                          testing::internal::GetCapturedStderr() + message};
    EXPECT_NE(outcome.err.find("[test fault]"), std::string::npos) << name << ": the connect ran";
    expectNoSecretIn(outcome, name);
  }
  velmora::data::fault::SetHook({});
  setenv("VELMORA_PWD", server.c_str(), 1);
}

// A core of a process that holds the database password would hold it too. The
// tool, started and waiting for input, may write none.
TEST_F(SecretsTest, TheToolWritesNoCore) {
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    freopen("/dev/null", "w", stderr);  // its word on the input ending
    close(in[0]);
    close(in[1]);
    execl(VELMORA_ADMIN, VELMORA_ADMIN, "init", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  const fs::path limits = "/proc/" + std::to_string(pid) + "/limits";
  // The soft and hard limits; the tool sets them before it reads its input. The soft
  // one may be 0 already, inherited from the shell that runs the tests.
  std::string soft, hard;
  for (int i = 0; i < 100 && (soft != "0" || hard != "0"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::istringstream text(slurp(limits));
    for (std::string each; std::getline(text, each);)
      if (each.starts_with("Max core file size")) {
        std::istringstream fields(each.substr(std::string("Max core file size").size()));
        fields >> soft >> hard;
      }
  }
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(soft, "0");
  EXPECT_EQ(hard, "0");
}

}  // namespace
