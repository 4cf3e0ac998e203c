#pragma once

// Runs the built velmora-admin as a user would, in this process's environment
// (so with the test database's connection setting), with no input.

#include <string>
#include <vector>

namespace velmora::test {

struct Outcome {
  int code = -1;  // the exit code; -1 when the tool did not exit normally
  std::string out;
  std::string err;
  long peakKiB = -1;  // the tool's own peak resident memory; -1 when it did not start
};

Outcome RunAdminTool(const std::vector<std::string>& args);

}  // namespace velmora::test
