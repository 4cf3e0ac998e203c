#pragma once

// The main window: the menus that show the task forms, the status bar, and the
// placement kept between runs.

#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/form_registry.h"

class QLabel;
class QMdiArea;

namespace velmora {

class frmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Restores the stored placement as the normal geometry; the window opens maximised.
  // `forms` are the task forms its menus show; an item whose form the acting user's
  // role may not open is disabled. `endProgram` is what 退出系统 calls: it
  // must end the program without closing any window, so that nothing is saved.
  frmMain(std::vector<TaskForm> forms, std::function<void()> endProgram, QWidget* parent = nullptr);

  // Today's backup of the embedded database, at the first login of the day; a failure
  // is told once, in the status bar and in a box, and changes nothing else.
  void runDailyBackup();

 protected:
  // Closes the task forms first; stores the placement unless the window is minimised.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  bool mayOpen(const char* form) const;
  void buildStatusBar();
  void restorePlacement();
  void showClock();

  void onAddUserTriggered();
  void onExitTriggered();
  void onRestoreTriggered();

  QMdiArea* workspace_;
  QHash<QString, OpenedBy> openedBy_;
  FormRegistry forms_;
  std::function<void()> endProgram_;
  QLabel* statusText_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* time_ = nullptr;
  QTimer clock_;
};

}  // namespace velmora
