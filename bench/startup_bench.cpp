// Start-up of the program to its login dialog mapped on screen, against a separate
// minimal Qt Widgets program (velmora-startup-minimal, beside this one) that shows
// the same Chinese texts. Timed from outside, as a user meets it: from the fork of
// a fresh process until the X server maps its first window (a MapNotify below the
// root window), then the process is ended. The two run in pairs; the figure is the
// median of the pairs' ratios.
//
// Usage: velmora-startup-bench [PAIRS] [PROGRAM]   (on the X display DISPLAY names;
//        PROGRAM defaults to the velmora built beside this bench, in ../app/)

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Told of every window mapped on the root window of the display.
class MapWatcher {
 public:
  MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_))
      throw std::runtime_error("cannot reach the X display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Waits up to 20 s for the next window mapped; false when none was, or when
  // `child` ended first.
  bool waitForMap(pid_t child) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) return true;
      }
      if (xcb_connection_has_error(connection_) || waitpid(child, nullptr, WNOHANG) != 0)
        return false;
      pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&ready, 1, 100);
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
};

// One fresh process of `program`: the time from its fork to its first window mapped.
double millisecondsToMapped(MapWatcher& watcher, const std::string& program) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Qt's notes about the platform are no part of the figure.
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool mapped = watcher.waitForMap(child);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!mapped) throw std::runtime_error(program + " mapped no window");
  return ms;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc >= 2 ? std::max(3, std::atoi(argv[1])) : 15;
  const std::string self = argv[0];
  const std::string folder = self.substr(0, self.find_last_of('/') + 1);
  const std::string program = argc >= 3 ? argv[2] : folder + "../app/velmora";
  const std::string minimalProgram = folder + "velmora-startup-minimal";
  // The program's data source is not reached before the login's OK, so none is needed.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  try {
    MapWatcher watcher;
    std::vector<double> login, minimal, ratios;
    // In pairs, each pair's order the other way from the last, so that a busy moment
    // of the machine weighs on both alike.
    for (int i = 0; i < runs; ++i) {
      double a = 0, b = 0;
      if (i % 2 == 0) {
        a = millisecondsToMapped(watcher, minimalProgram);
        b = millisecondsToMapped(watcher, program);
      } else {
        b = millisecondsToMapped(watcher, program);
        a = millisecondsToMapped(watcher, minimalProgram);
      }
      minimal.push_back(a);
      login.push_back(b);
      ratios.push_back(b / a);
    }
    std::printf(
        "start-up to the window mapped (xcb, %d pairs): minimal Qt program %.1f ms, "
        "velmora's login dialog %.1f ms (medians), median ratio of the pairs %.2f "
        "(target <= 1.10)\n",
        runs, median(minimal), median(login), median(ratios));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-startup-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
