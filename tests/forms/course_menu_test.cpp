// The course forms as the main window's menu opens them: each once, as a window
// of its own outside the workspace.

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

// Runs one check over three menu items: triggering the item twice must leave a single visible
// top-level window with the expected object name, an empty workspace and no message box. The data
// function supplies pairs of action name and form name, and each pair runs against a freshly built
// frmMain.
class CourseMenuTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  void opensOnceAsAWindowOfItsOwn_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("form");
    // Both columns are object names, matched exactly: the first finds the QAction, the second the
    // form's widget.
    QTest::newRow("add-course") << "addcourseMenu"
                                << "frmAddcourseinfo";
    QTest::newRow("course-browser") << "modifycourseMenu"
                                    << "frmModifycourseinfo";
    QTest::newRow("grade-plan") << "gradecourseMenu"
                                << "frmSetcourseinfo";
  }
  void opensOnceAsAWindowOfItsOwn() {
    QFETCH(QString, item);
    QFETCH(QString, form);
    db->execute("insert into course_Info values ('1', '语文', '必修', '阅读')");
    frmMain window(TaskForms(), [] {});
    window.show();
    QAction* action = window.findChild<QAction*>(item);
    QVERIFY2(action, qPrintable(item));
    action->trigger();
    // The second trigger is the point of the test: if it built another form, two widgets would
    // pass the filter below.
    action->trigger();
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == form && widget->isVisible()) shown.append(widget);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.front()->isWindow());
    // Complements isWindow(): nothing may have been added to the workspace as well.
    QVERIFY(qobject_cast<QMdiArea*>(window.centralWidget())->subWindowList().isEmpty());
    QVERIFY(boxes->boxes().isEmpty());
  }
};

}  // namespace
}  // namespace velmora

QTEST_MAIN(velmora::CourseMenuTest)
#include "course_menu_test.moc"
