#pragma once

// Start-up: the login, then the main window.

#include <QString>
#include <memory>

#include "app/frm_main.h"
#include "forms/common/session.h"

namespace velmora {

// Shows the login dialog modally. When the login succeeds, unloads the dialog, creates
// the main window (placement restored, maximised) and shows it; the caller keeps the
// window while the event loop runs. Returns nullptr when nobody logged in (取消, the
// dialog closed, or a third failed press): the caller then ends the program at once, no
// other window having been opened. The window's 退出系统 ends the event loop with
// QCoreApplication::exit(0).
std::unique_ptr<frmMain> AppMain();

}  // namespace velmora
