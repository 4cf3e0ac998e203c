#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::admin {

// What a command accepts: options that take a value (--to DSN), flags
// (--dry-run) and how many positional arguments.
struct CommandSyntax {
  std::string_view command;
  std::vector<std::string_view> valueOptions;
  std::vector<std::string_view> flags;
  std::size_t positionalCount = 0;
};

struct Arguments {
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;
  std::vector<std::string> positional;

  const std::string* value(std::string_view option) const;
  bool has(std::string_view flag) const { return flags.contains(flag); }
};

// Parses `args` (the words after the command). On an unknown or repeated option,
// an option without its value, or a wrong number of positional arguments it
// prints the problem and the command's short usage to stderr and returns false.
bool ParseArguments(const std::vector<std::string>& args, const CommandSyntax& syntax,
                    Arguments& out);

}  // namespace velmora::admin
