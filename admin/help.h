#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::admin {

// The one-line usage of the whole tool, for a wrong command.
void PrintUsage(std::ostream& out);

// The usage line of one command (the tool's when the command is unknown).
void PrintCommandUsage(std::ostream& out, std::string_view command);

// Answers `--help`, `help`, `help COMMAND`, `COMMAND --help` and `--version` on
// standard output: the exit code (0), or std::nullopt when `args` ask for none
// of them. `help` of an unknown command prints the usage on stderr and gives 2.
std::optional<int> AnswerHelp(const std::vector<std::string>& args);

}  // namespace velmora::admin
