/*
 * Runs the login first, because the main window's menus take their rights from the user it sets.
 */
#include "app/app_main.h"

#include <QCoreApplication>

#include "app/frm_login.h"
#include "app/task_forms.h"

namespace velmora {

std::unique_ptr<frmMain> AppMain() {
  bool loginOK = false;
  {
    frmLogin login;
    login.exec();
    loginOK = login.loginOK();
  }
  if (!loginOK) return nullptr;

  auto mainWindow = std::make_unique<frmMain>(TaskForms(), [] { QCoreApplication::exit(0); });
  mainWindow->show();
  // After show(), so that a failure's warning has a visible window behind it.
  mainWindow->runDailyBackup();
  return mainWindow;
}

}  // namespace velmora
