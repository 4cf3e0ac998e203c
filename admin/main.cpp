// velmora-admin: the administrator's tool on the same data layer as the forms.

#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup_command.h"
#include "commands.h"
#include "copy_command.h"
#include "data/core_dumps.h"
#include "error_line.h"
#include "export_command.h"
#include "grant_command.h"
#include "help.h"
#include "import_command.h"
#include "locale_text.h"
#include "promote_command.h"
#include "sample_school.h"

namespace {

int usage() {
  velmora::admin::PrintUsage(std::cerr);
  return 2;
}

// A positive decimal count; std::nullopt for anything else.
std::optional<std::size_t> StudentCount(const std::string& text) {
  std::size_t count = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, count);
  if (error != std::errc() || stop != end || count == 0) return std::nullopt;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) then fails the write with EFBIG, which is
  // reported and cleaned up like a full disk, instead of killing the tool midway.
  std::signal(SIGXFSZ, SIG_IGN);
  velmora::admin::LocaleCharacterSet characterSet;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  if (auto code = velmora::admin::AnswerHelp(args)) return *code;
  try {
    velmora::data::ForbidCoreDumps();
    velmora::admin::ActAsTheTool();
    if (args[0] == "init" && args.size() == 1) return velmora::admin::Init();
    if (args[0] == "check" && args.size() == 1) return velmora::admin::Check();
    if (args[0] == "grant" && args.size() == 2)
      return velmora::admin::Grant(velmora::admin::FromLocale(args[1]));
    if (args[0] == "sample" &&
        (args.size() == 1 || (args.size() == 3 && args[1] == "--students"))) {
      const auto students =
          args.size() == 3 ? StudentCount(args[2]) : velmora::admin::kDefaultSampleStudents;
      if (!students) {
        std::cerr << "velmora-admin: --students 需要一个正整数：" << args[2] << '\n';
        return usage();
      }
      return velmora::admin::Sample(*students);
    }
    if (args[0] == "sql" && args.size() >= 2) {
      // Text for the database: UTF-8, whatever the terminal types.
      std::vector<std::string> values;
      for (auto it = args.begin() + 2; it != args.end(); ++it)
        values.push_back(velmora::admin::FromLocale(*it));
      return velmora::admin::Sql(velmora::admin::FromLocale(args[1]), values);
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "copy") return velmora::admin::Copy(rest);
    if (args[0] == "backup") return velmora::admin::Backup(rest);
    if (args[0] == "restore") return velmora::admin::Restore(rest);
    if (args[0] == "export") return velmora::admin::Export(rest);
    if (args[0] == "import") return velmora::admin::Import(rest);
    if (args[0] == "promote") return velmora::admin::Promote(rest);
  } catch (const std::filesystem::filesystem_error& error) {
    // The library's own text is English and names the function, not the trouble.
    std::cerr << "velmora-admin: 无法处理 " << error.path1().string() << "："
              << error.code().message() << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "velmora-admin: " << velmora::admin::ErrorLine(error) << '\n';
    return 1;
  }
  return usage();
}
