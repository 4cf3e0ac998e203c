// Start-up to the login dialog on screen, against a minimal Qt dialog that shows
// the same Chinese texts: each run is a fresh process, timed from its start until
// the dialog has been painted once; the figure is the ratio of the medians.
//
// Usage: velmora-startup-bench [RUNS]   (on Qt's offscreen platform unless
//        QT_QPA_PLATFORM names another)
//        velmora-startup-bench --show login|minimal   (one run; used by the above)

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
#include "forms/common/controls.h"

namespace {

using Clock = std::chrono::steady_clock;

// The login dialog's texts and fonts in a plain dialog: what any Qt program
// showing them pays.
std::unique_ptr<QDialog> minimalDialog() {
  auto dialog = std::make_unique<QDialog>();
  dialog->setFont(velmora::FieldFont());
  dialog->setWindowTitle(QStringLiteral("登录"));
  auto* grid = new QGridLayout(dialog.get());
  auto* title = new QLabel(QStringLiteral("Velmora"), dialog.get());
  QFont big = title->font();
  big.setPointSize(22);
  big.setBold(true);
  title->setFont(big);
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("用户名"), dialog.get()), 1, 0);
  grid->addWidget(new QLineEdit(dialog.get()), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("用户密码"), dialog.get()), 2, 0);
  grid->addWidget(new QLineEdit(dialog.get()), 2, 1);
  grid->addWidget(new QPushButton(QStringLiteral("确定"), dialog.get()), 3, 0);
  grid->addWidget(new QPushButton(QStringLiteral("取消"), dialog.get()), 3, 1);
  return dialog;
}

int showOnce(const char* which) {
  int argc = 1;
  char name[] = "velmora-startup-bench";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  std::unique_ptr<QDialog> dialog;
  if (std::strcmp(which, "login") == 0) {
    // As the program starts: Qt's Chinese texts, then the login dialog.
    velmora::InstallQtChineseTranslations(application);
    dialog = std::make_unique<velmora::frmLogin>();
  } else {
    dialog = minimalDialog();
  }
  dialog->show();
  // Painting lays out the Chinese texts, which is where the fonts are found.
  QTimer::singleShot(0, [&] {
    dialog->grab();
    QCoreApplication::quit();
  });
  return QApplication::exec();
}

double runMilliseconds(const char* self, const char* which) {
  const auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    // Qt's notes about the offscreen platform are no part of the figure.
    freopen("/dev/null", "w", stderr);
    execl(self, self, "--show", which, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup bench: the %s run failed\n", which);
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
  if (argc == 3 && std::strcmp(argv[1], "--show") == 0) return showOnce(argv[2]);
  const int runs = argc == 2 ? std::max(3, std::atoi(argv[1])) : 15;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<double> login, minimal;
  // Alternating, so that a busy moment of the machine weighs on both alike.
  for (int i = 0; i < runs; ++i) {
    minimal.push_back(runMilliseconds(argv[0], "minimal"));
    login.push_back(runMilliseconds(argv[0], "login"));
  }
  const double a = median(minimal), b = median(login);
  std::printf(
      "start-up to the dialog on screen (median of %d): minimal Qt dialog %.1f ms, "
      "login dialog %.1f ms, ratio %.2f (target <= 1.10)\n",
      runs, a, b, b / a);
  return 0;
}
