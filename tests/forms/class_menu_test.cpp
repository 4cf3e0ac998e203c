// The class forms as the main window's menu opens them: the add form inside the
// workspace, the browser as a window of its own, each once.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

// Triggers menu actions on a real frmMain and checks how many forms result and where they end up:
// in the central QMdiArea or as a visible top-level window. Each test builds its own main window
// over TaskForms() with an empty callback, and picks every item twice through choose, so a second
// copy of a form would show up in the count.
class ClassMenuTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  void addFormOpensOnceInsideTheWorkspace() {
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, "addcinfoMenu");
    choose(window, "addcinfoMenu");
    auto* workspace = qobject_cast<QMdiArea*>(window.centralWidget());
    QCOMPARE(workspace->subWindowList().size(), 1);
    QCOMPARE(workspace->subWindowList().front()->widget()->objectName(),
             QStringLiteral("frmAddclassinfo"));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void browserOpensOnceAsAWindowOfItsOwn() {
    // Inserted before the form opens, because the test later expects 301 in txtClassno without
    // having typed anything.
    db->execute("insert into class_Info values ('301', '初中一年级', '王', '101')");
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, "modifycinfoMenu");
    choose(window, "modifycinfoMenu");
    QList<QWidget*> browsers;
    // topLevelWidgets() also returns the main window and hidden widgets, hence the filter on both
    // name and visibility.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmModifyclassinfo") && widget->isVisible())
        browsers.append(widget);
    QCOMPARE(browsers.size(), 1);
    QVERIFY(browsers.front()->isWindow());
    QCOMPARE(test::Control<QLineEdit>(browsers.front(), "txtClassno")->text(),
             QStringLiteral("301"));
    QVERIFY(qobject_cast<QMdiArea*>(window.centralWidget())->subWindowList().isEmpty());
  }

 private:
  static void choose(frmMain& window, const char* item) {
    QAction* action = window.findChild<QAction*>(QLatin1String(item));
    // A missing action fails the test here and leaves the helper before trigger() could run on a
    // null pointer.
    QVERIFY2(action, item);
    action->trigger();
  }
};

}  // namespace
}  // namespace velmora

QTEST_MAIN(velmora::ClassMenuTest)
#include "class_menu_test.moc"
