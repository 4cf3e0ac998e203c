// velmora-admin: the administrator's tool on the same data layer as the forms.

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "data/text.h"

namespace {

int usage() {
  std::cerr << "用法: velmora-admin init | sql STATEMENT [VALUE…] | check\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "init" && args.size() == 1) return velmora::admin::Init();
    if (args[0] == "check" && args.size() == 1) return velmora::admin::Check();
    if (args[0] == "sql" && args.size() >= 2)
      return velmora::admin::Sql(args[1], {args.begin() + 2, args.end()});
  } catch (const std::exception& error) {
    std::cerr << "velmora-admin: " << velmora::data::OnOneLine(error.what()) << '\n';
    return 1;
  }
  return usage();
}
