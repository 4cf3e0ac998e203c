#include <cstdlib>

#include "app/app_main.h"
#include "app/guarded_application.h"
#include "app/qt_translations.h"
#include "data/core_dumps.h"

// Exit code 0 when the main window closed or 退出系统 was chosen; 1 when nobody logged in
// (取消, the dialog closed, or a third failed press), so that a script can tell the two apart.
int main(int argc, char* argv[]) {
  // Before anything reads the database password.
  velmora::data::ForbidCoreDumps();
  velmora::GuardedApplication application(argc, argv);
  velmora::InstallQtChineseTranslations(application);
  std::unique_ptr<velmora::frmMain> mainWindow = velmora::AppMain();
  if (!mainWindow) return EXIT_FAILURE;
  return velmora::GuardedApplication::exec();
}
