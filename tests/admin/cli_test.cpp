// The tool as a user meets it: what goes to which stream, and the exit codes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Outcome run(const std::vector<std::string>& args) {
  const fs::path out = fs::temp_directory_path() / ("velmora-cli-out-" + std::to_string(getpid()));
  const fs::path err = fs::temp_directory_path() / ("velmora-cli-err-" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words = {VELMORA_ADMIN_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawn(&pid, VELMORA_ADMIN_PATH, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

TEST(AdminCliTest, HelpListsEveryCommandWithAnExampleOnStandardOutput) {
  for (const char* ask : {"--help", "help"}) {
    SCOPED_TRACE(ask);
    const Outcome help = run({ask});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    for (const char* command :
         {"init", "check", "sql STATEMENT", "sample [--students N]", "copy --to DSN", "export DIR",
          "import DIR [--dry-run]", "--version"})
      EXPECT_NE(help.out.find(std::string("  ") + command), std::string::npos) << command;
    for (const char* example :
         {"例: velmora-admin init", "例: velmora-admin check", "例: velmora-admin sql ",
          "例: velmora-admin sample ", "例: velmora-admin copy ", "例: velmora-admin export ",
          "例: velmora-admin import "})
      EXPECT_NE(help.out.find(example), std::string::npos) << example;
  }
}

TEST(AdminCliTest, EachCommandExplainsItsOptions) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"copy", "--help"}, "--to-user USER"},
      {{"help", "copy"}, "VELMORA_TO_PWD"},
      {{"import", "--help"}, "--dry-run"},
      {{"export", "--help"}, "RFC 4180"},
      {{"sql", "--help"}, "用法: velmora-admin sql STATEMENT"},
      {{"--version"}, "velmora-admin 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(AdminCliTest, WrongUsageGetsTheShortUsageOnStandardError) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "用法: velmora-admin init | check"},
      {{"nosuch"}, "用法: velmora-admin init | check"},
      {{"help", "nosuch"}, "用法: velmora-admin init | check"},
      {{"check", "extra"}, "用法: velmora-admin init | check"},
      {{"copy"}, "缺少 --to DSN"},
      {{"copy", "--to"}, "选项 --to 缺少取值"},
      {{"copy", "--to", "a.dsn", "--bogus"}, "未知选项 --bogus"},
      {{"copy", "--to", "a.dsn", "--from-user", "u"}, "--from-user 须与 --from 一起使用"},
      {{"export"}, "用法: velmora-admin export DIR"},
      {{"export", "a", "b"}, "参数过多"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome outcome = run(c.args);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_LE(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 3) << outcome.err;
  }
}

}  // namespace
