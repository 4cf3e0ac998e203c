// Runs a command and writes the peak resident memory of that command alone, in KiB,
// into a file. A process started straight from a large test process carries that
// process's pages until its exec and reports them as its own peak; started from this
// small one, it reports only its own.
//
//   velmora-peak-of FIGURE-FILE PROGRAM [ARG...]
//
// Exits as the command did (a command killed by a signal kills this one by the same).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: velmora-peak-of FIGURE-FILE PROGRAM [ARG...]\n", stderr);
    return 125;
  }
  pid_t pid = 0;
  if (const int error = posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ)) {
    std::fprintf(stderr, "velmora-peak-of: cannot start %s (error %d)\n", argv[2], error);
    return 126;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("velmora-peak-of: wait4");
    return 126;
  }
  FILE* figure = std::fopen(argv[1], "w");
  if (figure == nullptr || std::fprintf(figure, "%ld\n", usage.ru_maxrss) < 0 ||
      std::fclose(figure) != 0) {
    std::perror("velmora-peak-of: the figure file");
    return 126;
  }
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}
