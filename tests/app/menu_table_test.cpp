// The main window's menus as one table: each item, the task form it shows, where
// that form opens and its caption. Every item of the table is in the menu bar in
// the table's order, every form of the table in the registry with its place, and
// each form opens once in its place and comes to the front at the next command.
// A form added to the menus is covered by adding its row.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "data/roles.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

struct MenuRow {
  const char* menu;
  const char* menuCaption;
  const char* item;
  const char* caption;
  const char* form = nullptr;  // nullptr: the item shows no form
  Placement placement = Placement::MdiChild;
  const char* formCaption = nullptr;
  // Who finds the item enabled: A 管理员, R 教务员, T 教师.
  const char* enabledFor = "ART";
};

// From left to right and from the top.
const MenuRow kMenus[] = {
    {"sysMenu", "系统", "adduserMenu", "添加用户", "frmAdduser", Placement::CentredOnScreen,
     "添加用户", "A"},
    {"sysMenu", "系统", "modifypwdMenu", "修改密码", "frmModifyuserinfo",
     Placement::CentredOnScreen, "修改密码", "ART"},
    {"sysMenu", "系统", "userRolesMenu", "用户权限", "frmUserRoles", Placement::MdiChild,
     "用户权限", "A"},
    {"sysMenu", "系统", "changeLogMenu", "修改记录", "frmChangeLog", Placement::MdiChild,
     "修改记录", "A"},
    {"sysMenu", "系统", "", ""},
    {"sysMenu", "系统", "importMenu", "导入数据…", "frmImport", Placement::MdiChild, "导入数据",
     "AR"},
    {"sysMenu", "系统", "backupMenu", "备份数据库…", nullptr, Placement::MdiChild, nullptr, "AR"},
    {"sysMenu", "系统", "restoreMenu", "恢复数据库…", nullptr, Placement::MdiChild, nullptr, "AR"},
    {"sysMenu", "系统", "", ""},
    {"sysMenu", "系统", "exitMenu", "退出系统"},
    {"sinfoMenu", "学籍管理", "addsinfoMenu", "添加学籍信息", "frmAddsinfo", Placement::MdiChild,
     "添加学籍信息", "AR"},
    {"sinfoMenu", "学籍管理", "modifysinfo_Menu", "修改学籍信息", "frmModifysinfo",
     Placement::MdiChild, "修改学籍信息", "AR"},
    {"sinfoMenu", "学籍管理", "inquiresinfoMenu", "查询学籍信息", "frmInquiresinfo",
     Placement::MdiChild, "查询学籍信息", "ART"},
    {"sinfoMenu", "学籍管理", "", ""},
    {"sinfoMenu", "学籍管理", "graduatesMenu", "查询毕业生", "frmInquireGraduates",
     Placement::MdiChild, "查询毕业生", "AR"},
    {"classinfoMenu", "班级管理", "addcinfoMenu", "添加班级信息", "frmAddclassinfo",
     Placement::MdiChild, "添加班级信息", "AR"},
    {"classinfoMenu", "班级管理", "modifycinfoMenu", "修改班级信息", "frmModifyclassinfo",
     Placement::OwnWindow, "修改班级信息", "AR"},
    {"classinfoMenu", "班级管理", "", ""},
    {"classinfoMenu", "班级管理", "promoteMenu", "学年升级", "frmPromote", Placement::MdiChild,
     "学年升级", "A"},
    {"coursesetMenu", "课程设置", "addcourseMenu", "添加课程信息", "frmAddcourseinfo",
     Placement::OwnWindow, "添加课程信息", "AR"},
    {"coursesetMenu", "课程设置", "modifycourseMenu", "修改课程信息", "frmModifycourseinfo",
     Placement::OwnWindow, "修改课程信息", "AR"},
    {"coursesetMenu", "课程设置", "gradecourseMenu", "设置年级课程", "frmSetcourseinfo",
     Placement::OwnWindow, "设置年级课程信息", "AR"},
    {"resultMenu", "成绩管理", "addresultMenu", "添加成绩信息", "frmAddresult", Placement::MdiChild,
     "添加成绩信息", "ART"},
    {"resultMenu", "成绩管理", "modifyresultMenu", "修改成绩信息", "frmModifyresult",
     Placement::MdiChild, "修改成绩信息", "AR"},
    {"resultMenu", "成绩管理", "inquireresultMenu", "查询成绩信息", "frmInquireresult",
     Placement::MdiChild, "查询成绩信息", "ART"},
    {"resultMenu", "成绩管理", "", ""},  // a separator: no name, no caption
    {"resultMenu", "成绩管理", "classScoresMenu", "按班级录入成绩", "frmClassScores",
     Placement::MdiChild, "按班级录入成绩", "ART"},
    {"resultMenu", "成绩管理", "scoreStatsMenu", "成绩统计", "frmScoreStats", Placement::MdiChild,
     "成绩统计", "ART"},
    {"helpMenu", "帮助", "howtoMenu", "使用说明"},
    {"helpMenu", "帮助", "about", "有关"},
};

const MenuRow& rowOf(const QString& item) {
  for (const MenuRow& row : kMenus)
    if (item == QLatin1String(row.item)) return row;
  qFatal("no menu item %s in the table", qPrintable(item));
}

bool inside(const MenuRow& row) { return row.placement == Placement::MdiChild; }

// Another form that opens in the same kind of window, to come in front of `row`'s.
const MenuRow& neighbourOf(const MenuRow& row) {
  for (const MenuRow& other : kMenus)
    if (other.form && &other != &row && inside(other) == inside(row)) return other;
  qFatal("no other form opens where %s does", row.form);
}

QMdiArea* workspaceOf(frmMain& window) { return qobject_cast<QMdiArea*>(window.centralWidget()); }

void choose(frmMain& window, const char* item) {
  QAction* action = window.findChild<QAction*>(QLatin1String(item));
  if (!action) qFatal("the main window has no menu item %s", item);
  action->trigger();
}

QList<QWidget*> shownForms(const char* name) {
  QList<QWidget*> forms;
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) forms.append(widget);
  return forms;
}

// Whether `form` is the window in front: the active child of the workspace, or
// the active window.
bool inFront(frmMain& window, const MenuRow& row, QWidget* form) {
  if (inside(row)) {
    QMdiSubWindow* active = workspaceOf(window)->activeSubWindow();
    return active && active->widget() == form;
  }
  return form->isActiveWindow();
}

}  // namespace

class MenuTableTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  void menuBarIsTheTable() {
    frmMain window(TaskForms(), [] {});
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora"));
    QStringList expected;
    for (const MenuRow& row : kMenus) {
      const QString menu =
          QStringLiteral("%1 %2").arg(QLatin1String(row.menu), QString::fromUtf8(row.menuCaption));
      if (!expected.contains(menu)) expected.append(menu);
      expected.append(
          QStringLiteral("  %1 %2").arg(QLatin1String(row.item), QString::fromUtf8(row.caption)));
    }
    QStringList actual;
    for (QAction* entry : window.menuBar()->actions()) {
      QMenu* menu = entry->menu();
      QVERIFY(menu);
      actual.append(menu->objectName() + QLatin1Char(' ') + menu->title());
      for (QAction* item : menu->actions())
        actual.append(QStringLiteral("  ") + item->objectName() + QLatin1Char(' ') + item->text());
    }
    QCOMPARE(actual, expected);
  }

  void registryIsTheTable() {
    QStringList inTable;
    for (const MenuRow& row : kMenus)
      if (row.form) inTable.append(QLatin1String(row.form));
    QStringList registered;
    for (const TaskForm& form : TaskForms()) {
      registered.append(QLatin1String(form.name));
      const auto row = std::find_if(
          std::begin(kMenus), std::end(kMenus),
          [&form](const MenuRow& r) { return r.form && qstrcmp(r.form, form.name) == 0; });
      QVERIFY2(row != std::end(kMenus), form.name);
      QVERIFY2(row->placement == form.placement, form.name);
      QVERIFY2(form.make, form.name);
    }
    inTable.sort();
    registered.sort();
    QCOMPARE(registered, inTable);
  }

  // Each role finds enabled the items it may use and every other item disabled.
  void enabledForEachRole_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<char>("letter");
    QTest::newRow("管理员") << static_cast<int>(data::Role::Administrator) << 'A';
    QTest::newRow("教务员") << static_cast<int>(data::Role::Registrar) << 'R';
    QTest::newRow("教师") << static_cast<int>(data::Role::Teacher) << 'T';
  }
  void enabledForEachRole() {
    QFETCH(int, role);
    QFETCH(char, letter);
    data::SetActingUser({"someone", static_cast<data::Role>(role)});
    frmMain window(TaskForms(), [] {});
    data::SetActingUser({});
    for (const MenuRow& row : kMenus) {
      if (!*row.item) continue;
      QAction* action = window.findChild<QAction*>(QLatin1String(row.item));
      QVERIFY2(action, row.item);
      QCOMPARE(action->isEnabled(), std::strchr(row.enabledFor, letter) != nullptr);
    }
  }

  void opensOnceInItsPlace_data() {
    QTest::addColumn<QString>("item");
    for (const MenuRow& row : kMenus)
      if (row.form) QTest::newRow(row.item) << QString::fromLatin1(row.item);
  }
  void opensOnceInItsPlace() {
    QFETCH(QString, item);
    const MenuRow& row = rowOf(item);
    const MenuRow& neighbour = neighbourOf(row);
    // A row in every table, so that no form says it has nothing to show.
    test::StoreSchool(*db);
    db->execute("insert into course_Info values ('1', '语文', '必修', '阅读')");
    test::StoreRows(*db, test::kInsertResult, {{"2000期中", "1001", "张三", "101", "语文", "80"}});
    frmMain window(TaskForms(), [] {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    choose(window, row.item);
    const QList<QWidget*> first = shownForms(row.form);
    QCOMPARE(first.size(), 1);
    QPointer<QWidget> form = first.front();
    choose(window, row.item);
    QCOMPARE(shownForms(row.form), first);
    QCOMPARE(form->windowTitle(), QString::fromUtf8(row.formCaption));

    const QList<QMdiSubWindow*> children = workspaceOf(window)->subWindowList();
    if (inside(row)) {
      QCOMPARE(children.size(), 1);
      QCOMPARE(children.front()->widget(), form.data());
    } else {
      QVERIFY(children.isEmpty());
      QVERIFY(form->isWindow());
      QCOMPARE(form->parentWidget(), &window);
    }
    if (row.placement == Placement::CentredOnScreen) {
      const QPoint offset =
          form->frameGeometry().center() - window.screen()->availableGeometry().center();
      QVERIFY2(offset.manhattanLength() < 40,
               qPrintable(QString::number(offset.manhattanLength())));
    }
    QTRY_VERIFY(inFront(window, row, form));

    // The next command brings the form back in front of another, still once.
    choose(window, neighbour.item);
    QTRY_VERIFY(!inFront(window, row, form));
    choose(window, row.item);
    QCOMPARE(shownForms(row.form), first);
    QTRY_VERIFY(inFront(window, row, form));
    QVERIFY(boxes->boxes().isEmpty());
    QVERIFY(window.close());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::MenuTableTest)
#include "menu_table_test.moc"
