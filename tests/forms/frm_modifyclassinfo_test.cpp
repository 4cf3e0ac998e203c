// The class browser's own pieces: its fields and their arrangement, the grade
// list of its edit hook, its checks and messages, the replacement it stores, and
// a replacement that the database refuses at commit. What every browser does is
// in the browser contract.

#include "forms/classes/frm_modifyclassinfo.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>
#include <memory>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/support/failing_commits.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmModifyclassinfo;
using namespace velmora::test;

namespace {

// The fields and sample rows come from the description shared with the browser contract, so both
// work on the same records.
const BrowserKind& classes() { return BrowserKindOf(QStringLiteral("frmModifyclassinfo")); }

QString classRow(int index) { return Joined(classes().rows[index]); }
QStringList classRows(const QList<int>& indexes) { return BrowserRows(classes(), indexes); }
QString shown(const QWidget* form) { return ShownRecord(form, classes()); }
// What the controls should be in either mode; currentStates below gives what they are, in a form
// that compares directly.
QStringList modeStates(bool editing) { return BrowserModeStates(classes(), editing); }
QStringList currentStates(const QWidget* form) { return BrowserStates(form, classes()); }

// Filled during static initialisation, before main has created the application, so BrowserKindOf
// has to work without one.
const QStringList kFields = classes().fields;
// The columns are named in the order of kFields, so that a stored row and the record on show join
// to the same text, such as "2|初中二年级|赵老师|202".
const char* const kAllClasses = "select class_No, Grade, director, classroom from class_Info";

}  // namespace

class ClassBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // The insert leaves out classroom, which is then NULL. open(0) adds no records of its own, so
  // this one is on show, and the expected text ends in a bar with nothing after it.
  void nullColumnIsShownEmpty() {
    db->execute("insert into class_Info (class_No, Grade, director) values (?, ?, ?)",
                {"4", "初中三年级", "孙老师"});
    auto form = open(0);
    QCOMPARE(shown(form.get()), QStringLiteral("4|初中三年级|孙老师|"));
  }

  void arrangementAndFonts() {
    auto form = open(1);
    // Each entry holds a label's object name, its caption and the object name of the field it
    // belongs to, split at the bars below.
    const QStringList labels = {QStringLiteral("Label1|班号：|txtClassno"),
                                QStringLiteral("Label2|年级：|comboGrade"),
                                QStringLiteral("Label3|班主任：|txtDirector"),
                                QStringLiteral("Label4|教室：|txtClassroom")};
    for (const QString& entry : labels) {
      const QStringList parts = entry.split(QLatin1Char('|'));
      auto* label = Control<QLabel>(form.get(), parts[0]);
      QWidget* field = Control(form.get(), parts[2]);
      QCOMPARE(label->text(), parts[1]);
      QCOMPARE(label->buddy(), field);
      // Both positions are relative to the widget's parent, so the comparison holds only while a
      // label and its field share one.
      QVERIFY(label->geometry().right() < field->x());
      for (QWidget* widget : {static_cast<QWidget*>(label), field})
        QCOMPARE(FontFault(widget, 10.8, true), QString());
    }
    // Class number and grade above, head teacher and classroom below.
    QVERIFY(Control(form.get(), QStringLiteral("txtDirector"))->y() >
            Control(form.get(), QStringLiteral("txtClassno"))->y());
    QVERIFY(Control(form.get(), QStringLiteral("comboGrade"))->x() >
            Control(form.get(), QStringLiteral("txtClassno"))->x());
    // These two compare widths only: the classroom is wider than the head teacher and exactly as
    // wide as the grade.
    QVERIFY(Control(form.get(), QStringLiteral("txtClassroom"))->width() >
            Control(form.get(), QStringLiteral("txtDirector"))->width());
    QCOMPARE(Control(form.get(), QStringLiteral("comboGrade"))->width(),
             Control(form.get(), QStringLiteral("txtClassroom"))->width());
  }

  // Each input lists the four fields in the order of kFields, parted by bars. Several rows leave
  // later fields blank as well, so the expected message also shows which check comes first.
  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank-class-no") << "   |初中一年级|王老师|101"
                                    << "请输入班号！"
                                    << "txtClassno";
    // Here the focus stays on the button that was clicked, whereas the other refusals move it to
    // the field at fault.
    QTest::newRow("letters-in-class-no-before-the-other-fields") << "1a|||"
                                                                 << "请输入数字！"
                                                                 << "updateCommand";
    QTest::newRow("blank-grade-before-the-fields-after-it") << "1| ||"
                                                            << "请选择年级！"
                                                            << "comboGrade";
    QTest::newRow("blank-director-before-the-classroom") << "1|初中一年级||"
                                                         << "请输入班主任姓名！"
                                                         << "txtDirector";
    QTest::newRow("blank-classroom") << "1|初中一年级|王老师|  "
                                     << "请输入教室号码！"
                                     << "txtClassroom";
    // The record being edited is number 1, so 2 belongs to another class. Its own number would not
    // be a duplicate.
    QTest::newRow("key-of-another-record") << "2|初中一年级|王老师|101"
                                           << "班号重复，请重新输入！"
                                           << "txtClassno";
    // The blanks around 3 must be ignored in the search for duplicates, or the number would pass
    // as a new one.
    QTest::newRow("key-of-another-record-with-blanks") << " 3 |初中一年级|王老师|101"
                                                       << "班号重复，请重新输入！"
                                                       << "txtClassno";
  }
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = open(3);
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), focus);
    // A refusal leaves the input exactly as typed, blanks included, so that the user can correct
    // it.
    QCOMPARE(shown(form.get()), input);
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  // Class 1 becomes 9 while a student still refers to 1. The student's row must neither follow the
  // change nor stop it.
  void renumberingLeavesItsStudentsAlone() {
    db->execute("insert into student_Info (student_ID, class_No) values (?, ?)", {"100", "1"});
    auto form = open(3);
    // A step with an equals sign fills the named field; a bare name clicks that button.
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtClassno=9"),
                         QStringLiteral("updateCommand")});
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("修改班级信息成功！")});
    QCOMPARE(StoredRows(*db, "select student_ID, class_No from student_Info"),
             QStringList{"100|1"});
  }

  // An update replaces the stored record, which puts it behind the others. From record 2, now
  // last, the three steps forward wrap round to 1, then 3, and return to 2.
  void updatedRecordComesLast() {
    auto form = open(3);
    Perform(form.get(), {QStringLiteral("nextCommand"), QStringLiteral("editCommand"),
                         QStringLiteral("txtDirector=赵老师"), QStringLiteral("updateCommand")});
    QCOMPARE(shown(form.get()), QStringLiteral("2|初中二年级|赵老师|202"));
    QStringList order;
    for (int i = 0; i < 3; ++i) {
      Click(form.get(), QStringLiteral("nextCommand"));
      order.append(Texts(form.get(), {QStringLiteral("txtClassno")}));
    }
    QCOMPARE(order, (QStringList{"1", "3", "2"}));
  }

  void failedDuplicateLookupIsReported() {
    auto form = open(3);
    // The number 9 is free, so the update would go through if the connection held. It is broken
    // only now because opening the form and starting the edit need it.
    Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtClassno=9")});
    db->breakConnection();
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    // The typed number survives the failure and the form stays in edit mode, so nothing has to be
    // entered again.
    QCOMPARE(Texts(form.get(), {QStringLiteral("txtClassno")}), QStringLiteral("9"));
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
  }

  // Every click on edit appends the whole grade list once more. Neither cancelling nor a
  // successful update empties it, so the number of copies equals the number of edit clicks.
  void gradeList_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("copies");
    QTest::newRow("before-edit") << QStringList{} << 0;
    QTest::newRow("one-edit") << QStringList{"editCommand"} << 1;
    QTest::newRow("two-edits") << QStringList{"editCommand", "editCommand"} << 2;
    QTest::newRow("edit-cancel-edit")
        << QStringList{"editCommand", "cancelCommand", "editCommand"} << 2;
    QTest::newRow("edit-after-successful-update")
        << QStringList{"editCommand", "updateCommand", "editCommand"} << 2;
  }
  void gradeList() {
    QFETCH(QStringList, steps);
    QFETCH(int, copies);
    auto form = open(3);
    // A grade other than the list's first, which adding the list must not replace.
    Click(form.get(), QStringLiteral("lastCommand"));
    Perform(form.get(), steps);
    auto* combo = Control<QComboBox>(form.get(), QStringLiteral("comboGrade"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    // With two copies the expected items are the complete list followed by the complete list
    // again, not each grade doubled in place.
    QStringList expected;
    for (int i = 0; i < copies; ++i) expected += velmora::Grades();
    QCOMPARE(items, expected);
    QCOMPARE(combo->currentText(), QStringLiteral("高中一年级"));
  }

  // The database refuses the replacement only at commit: the user sees its message,
  // the stored class is intact, no lock is left for other programs, and a retry
  // goes through.
  void failedCommitKeepsTheStoredRecord() {
    auto form = open(3);
    {
      // Commits fail only while this object lives. The inner block ends it before the retry, yet
      // keeps it long enough for its message to be compared.
      FailingCommits failing(*db);
      Perform(form.get(), {QStringLiteral("editCommand"), QStringLiteral("txtDirector=赵老师"),
                           QStringLiteral("updateCommand")});
      QCOMPARE(boxes->boxes().size(), 1);
      QVERIFY2(boxes->texts().first().contains(QString::fromStdString(failing.message())),
               qPrintable(boxes->texts().first()));
    }
    QCOMPARE(StoredRows(*db, kAllClasses), classRows({0, 1, 2}));
    QCOMPARE(currentStates(form.get()), modeStates(true));
    // This write stands for another program: it would fail if the refused replacement had left its
    // transaction open. It also changes record 3, so the final comparison shows that the retry
    // replaced record 1 alone.
    db->execute("update class_Info set classroom = '909' where class_No = '3'");

    // The failure message is removed so that the next comparison sees only what the retry reports.
    boxes->clear();
    // No new edit is needed, because the form is still in edit mode with 赵老师 in its field.
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{"修改班级信息成功！"});
    // The rows are compared in sorted order, so record 1 comes first here although its replacement
    // was stored last.
    QCOMPARE(StoredRows(*db, kAllClasses),
             (QStringList{"1|初中一年级|赵老师|101", classRow(1), "3|高中一年级|张老师|909"}));
  }

 private:
  // The records are stored before the form is created, so that it finds them when it loads. The
  // caller owns the form, which is destroyed at the end of the test.
  std::unique_ptr<frmModifyclassinfo> open(int count) {
    StoreBrowserRows(*db, classes(), count);
    auto form = std::make_unique<frmModifyclassinfo>();
    // The focus checks mean nothing in an inactive window, so the whole run is aborted. QCOMPARE
    // cannot be used here, as it leaves by a plain return and this function has a result.
    if (!ShowActive(form.get())) qFatal("the browser did not become active");
    return form;
  }
};

QTEST_MAIN(ClassBrowserTest)
#include "frm_modifyclassinfo_test.moc"
