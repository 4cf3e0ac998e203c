/*
 * Builds the main window from a static menu table and carries out what its menus start. A click on
 * a form's item passes the form's name to the registry, which creates or shows it; backup, restore
 * and exit have handlers here. The items' rights come from the acting user's role while the menus
 * are built, so the login has to come before construction. Closing the window and restoring a
 * database both have the registry close its forms first, and a form that refuses stops either. How
 * the program ends is left to the callback given to the constructor.
 */
#include "app/frm_main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>

#include "app/database_backup.h"
#include "app/frm_login.h"
#include "app/menu_keys.h"
#include "app/placement_settings.h"
#include "forms/common/message_box.h"

namespace velmora {

namespace {

struct MenuItem {
  const char* name;  // nullptr for a separator
  const char* caption;
  // Must equal the name of a registered TaskForm: for an unknown name the registry's show() does
  // nothing.
  const char* form;  // the task form the item shows; nullptr for the items below
};

struct Menu {
  const char* name;
  const char* caption;
  std::vector<MenuItem> items;
};

// 备份数据库…, 恢复数据库… and 退出系统 have handlers of their own; 使用说明 and 有关 do nothing.
const std::vector<Menu>& menus() {
  // Built on the first call and kept for the whole run. The order here is the order on the menu
  // bar, and the names become object names, by which buildMenus looks up some of the actions.
  static const std::vector<Menu> table = {
      {"sysMenu",
       "系统",
       {{"adduserMenu", "添加用户", "frmAdduser"},
        {"modifypwdMenu", "修改密码", "frmModifyuserinfo"},
        {"userRolesMenu", "用户权限", "frmUserRoles"},
        {"changeLogMenu", "修改记录", "frmChangeLog"},
        {nullptr, nullptr, nullptr},
        {"importMenu", "导入数据…", "frmImport"},
        {"backupMenu", "备份数据库…", nullptr},
        {"restoreMenu", "恢复数据库…", nullptr},
        {nullptr, nullptr, nullptr},
        {"exitMenu", "退出系统", nullptr}}},
      {"sinfoMenu",
       "学籍管理",
       {{"addsinfoMenu", "添加学籍信息", "frmAddsinfo"},
        {"modifysinfo_Menu", "修改学籍信息", "frmModifysinfo"},
        {"inquiresinfoMenu", "查询学籍信息", "frmInquiresinfo"},
        {nullptr, nullptr, nullptr},
        {"graduatesMenu", "查询毕业生", "frmInquireGraduates"}}},
      {"classinfoMenu",
       "班级管理",
       {{"addcinfoMenu", "添加班级信息", "frmAddclassinfo"},
        {"modifycinfoMenu", "修改班级信息", "frmModifyclassinfo"},
        {nullptr, nullptr, nullptr},
        {"promoteMenu", "学年升级", "frmPromote"}}},
      {"coursesetMenu",
       "课程设置",
       {{"addcourseMenu", "添加课程信息", "frmAddcourseinfo"},
        {"modifycourseMenu", "修改课程信息", "frmModifycourseinfo"},
        {"gradecourseMenu", "设置年级课程", "frmSetcourseinfo"}}},
      {"resultMenu",
       "成绩管理",
       {{"addresultMenu", "添加成绩信息", "frmAddresult"},
        {"modifyresultMenu", "修改成绩信息", "frmModifyresult"},
        {"inquireresultMenu", "查询成绩信息", "frmInquireresult"},
        {nullptr, nullptr, nullptr},
        {"classScoresMenu", "按班级录入成绩", "frmClassScores"},
        {"scoreStatsMenu", "成绩统计", "frmScoreStats"}}},
      {"helpMenu", "帮助", {{"howtoMenu", "使用说明", nullptr}, {"about", "有关", nullptr}}},
  };
  return table;
}

// Copies the rights out by name, as the list itself is moved into the registry afterwards.
QHash<QString, OpenedBy> openingRights(const std::vector<TaskForm>& forms) {
  QHash<QString, OpenedBy> rights;
  for (const TaskForm& form : forms) rights.insert(QLatin1String(form.name), form.openedBy);
  return rights;
}

QLabel* statusPanel(const char* name, QWidget* parent) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QLatin1String(name));
  return panel;
}

}  // namespace

// openedBy_ has to be initialised before forms_, which moves the vector away. Members are
// initialised in the order the class declares them, not in the order written here, so that
// declaration order matters.
frmMain::frmMain(std::vector<TaskForm> forms, std::function<void()> endProgram, QWidget* parent)
    : QMainWindow(parent),
      workspace_(new QMdiArea(this)),
      openedBy_(openingRights(forms)),
      forms_(std::move(forms), *workspace_, *this),
      endProgram_(std::move(endProgram)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Velmora"));
  workspace_->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(workspace_);
  buildMenus();
  UseMenuKeys(*this);
  buildStatusBar();
  restorePlacement();
}

void frmMain::buildMenus() {
  for (const Menu& entry : menus()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.caption));
    menu->setObjectName(QLatin1String(entry.name));
    for (const MenuItem& item : entry.items) {
      // A null name marks a separator and has to be caught before the name and caption are used.
      if (!item.name) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(QLatin1String(item.name));
      if (item.form) action->setEnabled(mayOpen(item.form));
      // The lambda holds its own copy of the name, since it runs long after this loop has ended.
      if (item.form)
        connect(action, &QAction::triggered, this,
                [this, form = QString::fromUtf8(item.form)] { forms_.show(form); });
    }
  }
  // Connected after the show above, so the text is set once 添加用户's form is shown.
  connect(findChild<QAction*>(QStringLiteral("adduserMenu")), &QAction::triggered, this,
          &frmMain::onAddUserTriggered);
  // findChild returns null for a name not in the table, so renaming an item there means changing
  // it here and in the lookups below too.
  connect(findChild<QAction*>(QStringLiteral("exitMenu")), &QAction::triggered, this,
          &frmMain::onExitTriggered);
  connect(findChild<QAction*>(QStringLiteral("backupMenu")), &QAction::triggered, this,
          [this] { BackUpToChosenFile(this); });
  connect(findChild<QAction*>(QStringLiteral("restoreMenu")), &QAction::triggered, this,
          &frmMain::onRestoreTriggered);
  // The whole database, copied out or put back: staff's work, not a teacher's.
  for (const char* item : {"backupMenu", "restoreMenu"})
    findChild<QAction*>(QLatin1String(item))
        ->setEnabled(MayOpen(OpenedBy::Staff, data::ActingUser().role));
}

// By the role of the user logged in; a form not registered keeps the strictest rule.
bool frmMain::mayOpen(const char* form) const {
  // For a teacher and an unregistered form, value() falls back to Administrators and the answer is
  // false.
  return MayOpen(openedBy_.value(QLatin1String(form), OpenedBy::Administrators),
                 data::ActingUser().role);
}

void frmMain::buildStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("sbStatusBar"));
  statusText_ = statusPanel("sbStatusBar_1", bar);
  statusText_->setText(QStringLiteral("Status"));
  date_ = statusPanel("sbStatusBar_2", bar);
  time_ = statusPanel("sbStatusBar_3", bar);
  // Stretch 1 gives the text the free width, while the date and time stay at the right as
  // permanent widgets.
  bar->addWidget(statusText_, 1);
  bar->addPermanentWidget(date_);
  bar->addPermanentWidget(time_);
  setStatusBar(bar);

  // Called once directly, or both panels would be empty until the timer's first tick a second
  // later.
  showClock();
  connect(&clock_, &QTimer::timeout, this, &frmMain::showClock);
  clock_.start(1000);
}

// Sets the normal rectangle first and maximises after it, so that leaving the maximised state has
// a stored place and size to go back to. Nothing is shown yet; the caller does that.
void frmMain::restorePlacement() {
  const QRect normal = ToPixels(LoadMainPlacement(), *screen());
  move(normal.topLeft());
  resize(normal.size());
  setWindowState(Qt::WindowMaximized);
}

void frmMain::showClock() {
  // Chinese forms whatever the desktop's locale, as Qt's own texts are Chinese too.
  date_->setText(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日")));
  time_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void frmMain::closeEvent(QCloseEvent* event) {
  // A form that refuses to close keeps the main window open, and the placement is then not saved.
  if (!forms_.closeAll()) {
    event->ignore();
    return;
  }
  // Frame position and window size: what move() and resize() take back on the next start.
  if (!isMinimized() && !SaveMainPlacement(FromPixels(QRect(pos(), size()), *screen())))
    WarningBox(this, QStringLiteral("窗口的位置和大小未能保存到 %1").arg(MainPlacementStore()));
  // Reached also when saving failed: the user is warned, but a lost placement does not keep the
  // window open.
  event->accept();
}

void frmMain::onAddUserTriggered() { statusText_->setText(QStringLiteral("添加用户")); }

void frmMain::onExitTriggered() { endProgram_(); }

// The status text is set before the box, which waits for the user, and it still shows the failure
// once the box is closed.
void frmMain::runDailyBackup() {
  const QString failure = RunDailyBackup();
  if (failure.isEmpty()) return;
  statusText_->setText(failure);
  WarningBox(this, failure);
}

void frmMain::onRestoreTriggered() {
  // Closing a form only queues its deletion, so the queue is emptied here and not left to the
  // event loop, which would get to it only after the restore. When a form refuses, false goes back
  // and the database is not replaced.
  const auto closeForms = [this] {
    if (!forms_.closeAll()) return false;
    // The forms' connections go with the forms, before the file is replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  };
  // False covers a server database, a cancelled dialog, a form that stayed open and a failure; the
  // window then stays up and no login is asked for.
  if (!RestoreFromChosenFile(this, closeForms)) return;
  // Whoever logged in had the old database's rights: the new one asks again.
  hide();
  bool loginOK = false;
  {
    // A new dialog starts with no presses counted, so the user has three again, and the block
    // destroys it before the window returns.
    frmLogin login;
    login.exec();
    loginOK = login.loginOK();
  }
  // The window is still hidden here and stays so while the callback ends the program.
  if (!loginOK) return endProgram_();
  show();
}

}  // namespace velmora
