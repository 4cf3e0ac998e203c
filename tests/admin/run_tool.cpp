/*
 * Runs the admin tool in a child process and collects its exit code, output, errors and peak
 * memory through temporary files. The child is the measuring launcher, which starts the tool in
 * turn and passes its exit status on.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace velmora::test {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, which covers a launch that failed before
// creating it.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Outcome RunAdminTool(const std::vector<std::string>& args) {
  // The process id keeps test programs running side by side apart, but calls within one process
  // share these names and must not overlap.
  const fs::path out = fs::temp_directory_path() / ("velmora-cli-out-" + std::to_string(getpid()));
  const fs::path err = fs::temp_directory_path() / ("velmora-cli-err-" + std::to_string(getpid()));
  const fs::path peak =
      fs::temp_directory_path() / ("velmora-cli-peak-" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Through the measuring launcher, so that the tool's peak is its own and not this
  // process's, which a spawned child carries until its exec.
  std::vector<std::string> words = {VELMORA_PEAK_OF_PATH, peak.string(), VELMORA_ADMIN_PATH};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers refer into words, which must not change until the spawn.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawn(&pid, VELMORA_PEAK_OF_PATH, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The launcher dies by the same signal as the tool, so -1 also stands for a killed tool.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream(readFile(peak)) >> outcome.peakKiB;
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  fs::remove(peak);
  return outcome;
}

}  // namespace velmora::test
