/*
 * Wraps a benchmark's work in one exception guard that yields main's exit code; the loop over the
 * engines runs inside it.
 */
#include "engine_runs.h"

#include <cstdio>
#include <exception>

namespace velmora::bench {

int RunReporting(const char* program, const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
    return 1;
  }
}

int RunOnEngines(const char* program, std::vector<std::string> engines,
                 const std::function<void(const char* engine)>& each) {
  if (engines.empty()) engines = {"sqlite", "postgresql"};
  // The references captured here stay valid, as RunReporting calls the lambda before it returns.
  return RunReporting(program, [&] {
    for (const auto& engine : engines) each(engine.c_str());
    return 0;
  });
}

}  // namespace velmora::bench
