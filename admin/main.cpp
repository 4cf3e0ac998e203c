// velmora-admin: the administrator's tool on the same data layer as the forms.

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "copy_command.h"
#include "export_command.h"
#include "help.h"

namespace {

int usage() {
  velmora::admin::PrintUsage(std::cerr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  if (auto code = velmora::admin::AnswerHelp(args)) return *code;
  try {
    if (args[0] == "init" && args.size() == 1) return velmora::admin::Init();
    if (args[0] == "check" && args.size() == 1) return velmora::admin::Check();
    if (args[0] == "sql" && args.size() >= 2)
      return velmora::admin::Sql(args[1], {args.begin() + 2, args.end()});
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "copy") return velmora::admin::Copy(rest);
    if (args[0] == "export") return velmora::admin::Export(rest);
  } catch (const std::exception& error) {
    std::cerr << "velmora-admin: " << error.what() << '\n';
    return 1;
  }
  return usage();
}
