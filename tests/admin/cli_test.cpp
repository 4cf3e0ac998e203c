// The tool as a user meets it: what goes to which stream, and the exit codes.

#include <gtest/gtest.h>

#include <algorithm>

#include "run_tool.h"

namespace {

using velmora::test::Outcome;
using velmora::test::RunAdminTool;

// Both spellings must give the full help on standard output with exit code 0, since help that was
// asked for is not an error.
TEST(AdminCliTest, HelpListsEveryCommandWithAnExampleOnStandardOutput) {
  for (const char* ask : {"--help", "help"}) {
    SCOPED_TRACE(ask);
    const Outcome help = RunAdminTool({ask});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    // The two leading spaces tie the match to an indented entry of the list: "velmora-admin init"
    // in an example has only one space before "init" and would not count.
    for (const char* command :
         {"init", "check", "sql STATEMENT", "sample [--students N]", "copy --to DSN", "export DIR",
          "import DIR [--dry-run]", "--version"})
      EXPECT_NE(help.out.find(std::string("  ") + command), std::string::npos) << command;
    // The commands that take arguments end in a space here, so their example has to go on after
    // the command name.
    for (const char* example :
         {"例: velmora-admin init", "例: velmora-admin check", "例: velmora-admin sql ",
          "例: velmora-admin sample ", "例: velmora-admin copy ", "例: velmora-admin export ",
          "例: velmora-admin import "})
      EXPECT_NE(help.out.find(example), std::string::npos) << example;
  }
}

TEST(AdminCliTest, EachCommandExplainsItsOptions) {
  // Each text is a fragment that belongs to the help asked for. "copy --help" and "help copy" look
  // for different fragments, so both routes are covered. "velmora-admin 0." accepts any version
  // below 1 and has to change with the first number.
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
    // Reads the first word without a test, so each case needs at least one.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Outcome outcome = RunAdminTool(c.args);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(AdminCliTest, WrongUsageGetsTheShortUsageOnStandardError) {
  // The cases with no command, an unknown one or a surplus word to check expect the general usage;
  // the others expect the command's own usage or a sentence naming the mistake. "--bogus" and
  // "--from-user" come after a complete "--to a.dsn", so that the missing target is not what gets
  // reported.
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
      {{"import"}, "用法: velmora-admin import DIR [--dry-run]"},
      {{"import", "dir", "--dry-run", "--dry-run"}, "选项 --dry-run 重复"},
  };
  for (const auto& c : cases) {
    // The expected text labels the case, because the first case has no arguments to show.
    SCOPED_TRACE(c.says);
    const Outcome outcome = RunAdminTool(c.args);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    // Up to three line breaks are allowed, which keeps the long help from being printed in place
    // of the short usage.
    EXPECT_LE(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 3) << outcome.err;
  }
}

}  // namespace
