// Start-up to the login dialog on screen, against a separate minimal Qt Widgets
// program (velmora-startup-minimal, beside this one) that shows the same Chinese
// texts: each run is a fresh process, timed from its start until the dialog has been
// painted once, the two run in pairs; the figure is the median of the pairs' ratios.
//
// Usage: velmora-startup-bench [PAIRS]   (on the X display when DISPLAY is set, else
//        on Qt's offscreen platform, unless QT_QPA_PLATFORM names another)
//        velmora-startup-bench --show-login   (one run; used by the above)

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frm_login.h"
#include "app/qt_translations.h"

namespace {

using Clock = std::chrono::steady_clock;

// As the program starts: Qt's Chinese texts, then the login dialog.
int showLogin() {
  int argc = 1;
  char name[] = "velmora-startup-bench";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  velmora::InstallQtChineseTranslations(application);
  auto dialog = std::make_unique<velmora::frmLogin>();
  dialog->show();
  // Painting lays out the Chinese texts, which is where the fonts are found.
  QTimer::singleShot(0, [&] {
    dialog->grab();
    QCoreApplication::quit();
  });
  return QApplication::exec();
}

// One fresh process of `program` (with `argument` when not null), to its end.
double runMilliseconds(const std::string& program, const char* argument) {
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    // Qt's notes about the platform are no part of the figure.
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup bench: %s failed\n", program.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--show-login") == 0) return showLogin();
  const int runs = argc == 2 ? std::max(3, std::atoi(argv[1])) : 15;
  // On a real display when there is one (run-bench starts a virtual X server).
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
  const std::string self = argv[0];
  const std::string minimalProgram =
      self.substr(0, self.find_last_of('/') + 1) + "velmora-startup-minimal";
  std::vector<double> login, minimal, ratios;
  // In pairs, each pair's order the other way from the last, so that a busy moment of
  // the machine weighs on both alike.
  for (int i = 0; i < runs; ++i) {
    double a = 0, b = 0;
    if (i % 2 == 0) {
      a = runMilliseconds(minimalProgram, nullptr);
      b = runMilliseconds(self, "--show-login");
    } else {
      b = runMilliseconds(self, "--show-login");
      a = runMilliseconds(minimalProgram, nullptr);
    }
    minimal.push_back(a);
    login.push_back(b);
    ratios.push_back(b / a);
  }
  std::printf(
      "start-up to the dialog on screen (%s, %d pairs): minimal Qt program %.1f ms, "
      "login dialog %.1f ms (medians), median ratio of the pairs %.2f (target <= 1.10)\n",
      std::getenv("QT_QPA_PLATFORM"), runs, median(minimal), median(login), median(ratios));
  return 0;
}
