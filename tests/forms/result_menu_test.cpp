// The add-result form as the main window's menu opens it: unloaded after a result
// is stored, it reads its lists afresh at the next showing.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

// Drives frmMain through its named menu actions and finds the child form in the MDI area that is
// its central widget. The one test opens the form, changes the class table behind it, stores a
// result and opens the form again. The database and the recorded message boxes come from
// FormTestCase.
class ResultMenuTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  void addFormReadsItsListsAfreshAfterAnAdd() {
    test::StoreSchool(*db);
    frmMain window(TaskForms(), [] {});
    window.show();
    choose(window, QStringLiteral("addresultMenu"));
    QWidget* form = workspace(window)->subWindowList().front()->widget();
    QCOMPARE(test::Items(form, QStringLiteral("comboClassno")), test::kClassNumbers);
    // Class 104 is stored while the form is open, after its list was checked, so only a later read
    // can show it.
    test::StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
                    {{"104", "高中二年级", "钱老师", "404"}});
    test::Perform(form, {"comboExamtype>2000期中", "comboClassno>101", "comboSID>1001",
                         "comboCourse>语文", "txtResult=80", "cmdOk"});
    QCOMPARE(boxes->texts(), QStringList{"添加成绩成功！"});
    // Waits for the form to leave the MDI area; otherwise front() below could still return the old
    // one.
    QTRY_VERIFY(workspace(window)->subWindowList().isEmpty());

    choose(window, QStringLiteral("addresultMenu"));
    form = workspace(window)->subWindowList().front()->widget();
    QCOMPARE(test::Items(form, QStringLiteral("comboClassno")),
             test::kClassNumbers + QStringList{"104"});
    // Six controls give five separators, so this text means that all six are empty.
    QCOMPARE(test::Texts(form, {"comboExamtype", "comboClassno", "comboSID", "comboCourse",
                                "txtName", "txtResult"}),
             QStringLiteral("|||||"));
  }

 private:
  static QMdiArea* workspace(frmMain& window) {
    return qobject_cast<QMdiArea*>(window.centralWidget());
  }
  static void choose(frmMain& window, const QString& item) {
    QAction* action = window.findChild<QAction*>(item);
    // A missing action is recorded by name and returns here, before the null pointer is used.
    QVERIFY2(action, qPrintable(item));
    action->trigger();
  }
};

}  // namespace
}  // namespace velmora

QTEST_MAIN(velmora::ResultMenuTest)
#include "result_menu_test.moc"
