// The student forms as the main window's menu opens them: the add form hidden
// after a success and shown again as it was, and unloaded by 取消添加; and one
// student's way from the add form through the browser and the query.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

#include "app/frm_main.h"
#include "app/task_forms.h"
#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"
#include "tests/students/student_driver.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

using test::Control;
using test::kStudentFields;

// Nine values separated by bars, the last one empty. The dates are typed as 2001-9-1 and 2007/9/1,
// and the tests read them back as 2001-09-01 and 2007-09-01.
const QString kStudent = QStringLiteral("200|张三|男|2001-9-1|301|138|2007/9/1|西路2号|");

QMdiArea* workspaceOf(frmMain& window) { return qobject_cast<QMdiArea*>(window.centralWidget()); }

// Chooses the menu item and gives the form it shows, the workspace's active child.
QWidget* choose(frmMain& window, const char* item) {
  // Menu items are found by object name, so renaming one in the main window stops the whole test
  // program at qFatal.
  QAction* action = window.findChild<QAction*>(QLatin1String(item));
  if (!action) qFatal("the main window has no menu item %s", item);
  action->trigger();
  // Read straight after the trigger: the item must have shown its form by the time trigger()
  // returns. Null when the workspace has no active child.
  QMdiSubWindow* active = workspaceOf(window)->activeSubWindow();
  return active ? active->widget() : nullptr;
}

QStringList items(const QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts.append(combo->itemText(i));
  return texts;
}

// `db` and `boxes` are inherited from FormTestCase. Each private slot is run by QtTest as a test
// of its own.
class StudentMenuTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  // Class 301 is typed although only classes 1 and 2 are stored, and the add still succeeds: the
  // list offers numbers but does not limit them.
  void addFormComesBackAsItWasThenFindsTheNumberTaken() {
    test::StoreNumberedClasses(*db, 2);
    frmMain window(TaskForms(), [] {});
    window.show();
    QPointer<QWidget> form = choose(window, "addsinfoMenu");
    test::ReplaceTexts(form, kStudentFields, kStudent);
    test::Click(form, QStringLiteral("Command1"));
    QCOMPARE(boxes->texts(), QStringList{"添加学籍信息成功！"});
    // The form may hide only after events have run, so this polls. The count below then shows that
    // the hidden form is still a child of the workspace.
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(workspaceOf(window)->subWindowList(QMdiArea::StackingOrder).size(), 1);

    // Classes added meanwhile are not offered: Load does not run again.
    test::StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
                    {{"3", "初中一年级", "王", "1"}});
    // Emptied so that the comparison after the second click sees that click's box alone.
    boxes->clear();
    // The same address means the form was shown again, not built anew.
    QCOMPARE(choose(window, "addsinfoMenu"), form.data());
    QVERIFY(form->isVisible());
    QCOMPARE(test::Texts(form, kStudentFields),
             QStringLiteral("200|张三|男|2001-09-01|301|138|2007-09-01|西路2号|"));
    QCOMPARE(items(Control<QComboBox>(form, QStringLiteral("comboClassNo"))),
             (QStringList{"1", "2"}));
    // The form still holds number 200, so this second add meets the row of the first and must
    // leave the table at one row.
    test::Click(form, QStringLiteral("Command1"));
    QCOMPARE(boxes->texts(), QStringList{"学号重复，请重新输入！"});
    QCOMPARE(test::StudentRows(*db).size(), 1);
  }

  void cancelUnloadsAndTheNextShowingStartsAfresh() {
    test::StoreNumberedClasses(*db, 1);
    frmMain window(TaskForms(), [] {});
    window.show();
    QPointer<QWidget> form = choose(window, "addsinfoMenu");
    test::ReplaceTexts(form, kStudentFields, kStudent);
    test::Click(form, QStringLiteral("Command2"));
    // The QPointer turns null when the form is destroyed, which may take a turn of the event loop
    // after the click.
    QTRY_VERIFY(form.isNull());
    test::StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
                    {{"2", "初中一年级", "王", "1"}});
    QWidget* again = choose(window, "addsinfoMenu");
    // Eight bars separate nine empty fields, so nothing typed before the cancel has survived.
    QCOMPARE(test::Texts(again, kStudentFields), QStringLiteral("||||||||"));
    QCOMPARE(items(Control<QComboBox>(again, QStringLiteral("comboClassNo"))),
             (QStringList{"1", "2"}));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void oneStudentFromAddingToDeleting() {
    frmMain window(TaskForms(), [] {});
    window.show();
    QWidget* addClass = choose(window, "addcinfoMenu");
    test::ReplaceTexts(addClass, {"txtClassno", "comboGrade", "txtDirector", "txtClassroom"},
                       QStringLiteral("301|初中一年级|王老师|101"));
    test::Click(addClass, QStringLiteral("Command1"));
    QCOMPARE(boxes->texts(), QStringList{"添加班级信息成功！"});
    boxes->clear();

    QWidget* add = choose(window, "addsinfoMenu");
    // The class saved through the form above is offered because the add form is opened only after
    // that.
    QCOMPARE(items(Control<QComboBox>(add, QStringLiteral("comboClassNo"))), QStringList{"301"});
    test::ReplaceTexts(add, kStudentFields, kStudent);
    test::Click(add, QStringLiteral("Command1"));
    QCOMPARE(boxes->texts(), QStringList{"添加学籍信息成功！"});
    boxes->clear();

    QWidget* browser = choose(window, "modifysinfo_Menu");
    QCOMPARE(test::Texts(browser, kStudentFields),
             QStringLiteral("200|张三|男|2001-09-01|301|138|2007-09-01|西路2号|"));
    // The phone number goes from 138 to 139, the value the query below expects in column 5.
    test::Perform(browser, {QStringLiteral("editCommand"), QStringLiteral("txtTel=139"),
                            QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{"修改学籍信息成功！"});
    boxes->clear();

    QWidget* query = choose(window, "inquiresinfoMenu");
    // One criterion per pass: number, then name, then class. Setting all three check boxes each
    // time also clears the tick of the pass before.
    const QStringList criteria = {"200||", "|张三|", "||301"};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        Control<QCheckBox>(query, QStringLiteral("Check1_%1").arg(j))->setChecked(i == j);
      test::ReplaceTexts(query, {"txtSID", "txtName", "txtClassno"}, criteria[i]);
      test::Click(query, QStringLiteral("cmdInquire"));
      auto* grid = Control<ResultGrid>(query, QStringLiteral("myflexgrid"));
      // Without a match the grid has 2 rows, as the last check of this test shows, so a single
      // match makes 3 and stands in row 2.
      QCOMPARE(grid->Rows(), 3);
      QCOMPARE(grid->TextMatrix(2, 5), QStringLiteral("139"));
    }

    // No answer is queued, so the recorder answers the question with OK and the deletion goes
    // ahead.
    test::Click(browser, QStringLiteral("deleteCommand"));
    QCOMPARE(boxes->texts(), QStringList{"是否删除当前记录？"});
    QCOMPARE(test::StudentRows(*db), QStringList());
    // Repeats the query of the last pass, by class 301, which is still ticked and filled in.
    test::Click(query, QStringLiteral("cmdInquire"));
    QCOMPARE(Control<ResultGrid>(query, QStringLiteral("myflexgrid"))->Rows(), 2);
  }
};

}  // namespace
}  // namespace velmora

QTEST_MAIN(velmora::StudentMenuTest)
#include "student_menu_test.moc"
