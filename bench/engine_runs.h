#pragma once

// What every benchmark's main does: run its figures on the engines asked for and
// print what failed.

#include <functional>
#include <string>
#include <vector>

namespace velmora::bench {

// Runs `run` and gives its exit code; an exception it throws is printed as
// "program: what" and gives 1.
int RunReporting(const char* program, const std::function<int()>& run);

// Runs `each` on every engine of `engines` ("sqlite", "postgresql"; both when
// empty) in turn, as RunReporting does: the first that throws ends the run.
int RunOnEngines(const char* program, std::vector<std::string> engines,
                 const std::function<void(const char* engine)>& each);

}  // namespace velmora::bench
