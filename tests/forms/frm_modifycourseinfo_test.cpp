// The course browser's own pieces: its fields, the type list of its edit hook,
// its checks and messages, and a replacement that keeps line breaks and touches
// no other table. What every browser does is in the browser contract.

#include "forms/courses/frm_modifycourseinfo.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmModifycourseinfo;
using namespace velmora::test;

namespace {

// The order is relied on in three places: it matches the columns of kAllCourses, the parts of each
// input row and the numbers of the labels, Label1 to Label4.
const QStringList kFields = {QStringLiteral("txtCourseno"), QStringLiteral("txtCoursename"),
                             QStringLiteral("comboCoursetype"), QStringLiteral("txtCoursedes")};

// The first course's type is the list's second, which adding the list must not replace.
const QList<QStringList> kCourses = {
    {QStringLiteral("1"), QStringLiteral("语文"), QStringLiteral("考查"),
     QStringLiteral("阅读\n写作")},
    {QStringLiteral("2"), QStringLiteral("数学"), QStringLiteral("必修"), QStringLiteral("代数")},
    {QStringLiteral("3"), QStringLiteral("美术"), QStringLiteral("考查"), QStringLiteral("素描")},
};

const char* const kInsertCourse = "insert into course_Info values (?, ?, ?, ?)";
const char* const kAllCourses =
    "select course_No, course_Name, course_Type, course_Des from course_Info";
// Plans and results hold a course by its name, not its number, so these two queries would show it
// if a rename were carried over to them.
const char* const kPlans = "select grade, course_Name from gradecourse_Info";
const char* const kResults = "select student_ID, course_Name from result_Info";

// Gives the same bar-separated text as shown() and StoredRows. The first course's description
// keeps its line break inside that text.
QString courseRow(int index) { return kCourses[index].join(QLatin1Char('|')); }

// Sorted because stored rows are compared in sorted order, whatever order the database returns
// them in.
QStringList courseRows(std::initializer_list<int> indexes) {
  QStringList rows;
  for (int index : indexes) rows.append(courseRow(index));
  rows.sort();
  return rows;
}

QString shown(const QWidget* form) { return Texts(form, kFields); }

// Builds the "name:on" or "name:off" entries that EnabledStates returns, in the order of kFields.
QStringList fieldStates(bool enabled) {
  QStringList states;
  for (const QString& name : kFields) states.append(name + (enabled ? ":on" : ":off"));
  return states;
}

}  // namespace

class CourseBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void fieldsAndTheirLabels() {
    auto form = open();
    // The stored type is on show although the list is still empty.
    QCOMPARE(Items(form.get(), QStringLiteral("comboCoursetype")), QStringList{});
    // Labels count from 1 and the fields from 0, so Label1 belongs to txtCourseno and Label4 to
    // txtCoursedes.
    for (int i = 0; i < kFields.size(); ++i)
      QCOMPARE(Control<QLabel>(form.get(), QStringLiteral("Label%1").arg(i + 1))->buddy(),
               Control(form.get(), kFields[i]));
    // The fields stand above the two frames.
    QWidget* description = Control(form.get(), QStringLiteral("txtCoursedes"));
    // The lower edge of the description is converted to the form's coordinates, since its own
    // position is relative to its parent. Height is one pixel past the last row, so a frame that
    // starts right there still passes.
    QVERIFY(Control(form.get(), QStringLiteral("Frame2"))->y() >=
            description->mapTo(form.get(), QPoint(0, description->height())).y());
    QVERIFY(boxes->boxes().isEmpty());
  }

  // Each click on edit adds both types again and cancelling does not remove them: three edits give
  // six entries, and edit, cancel, edit gives four.
  void typeListGrowsByTwoAtEveryEdit_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("copies");
    QTest::newRow("before-edit") << QStringList{} << 0;
    QTest::newRow("one-edit") << QStringList{"editCommand"} << 1;
    QTest::newRow("three-edits") << QStringList{"editCommand", "editCommand", "editCommand"} << 3;
    QTest::newRow("edit-cancel-edit")
        << QStringList{"editCommand", "cancelCommand", "editCommand"} << 2;
  }
  void typeListGrowsByTwoAtEveryEdit() {
    QFETCH(QStringList, steps);
    QFETCH(int, copies);
    auto form = open();
    Perform(form.get(), steps);
    QStringList expected;
    for (int i = 0; i < copies; ++i) expected << QStringLiteral("必修") << QStringLiteral("考查");
    QCOMPARE(Items(form.get(), QStringLiteral("comboCoursetype")), expected);
    // Still the whole first record: filling the list must leave the chosen type and the other
    // fields as they were.
    QCOMPARE(shown(form.get()), courseRow(0));
  }

  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank-number") << "   |语文|考查|阅读"
                                  << "请输入课程编号！"
                                  << "txtCourseno";
    // The three other fields are blank too, so this row shows that the number is checked before
    // them. The focus moves to the number field here.
    QTest::newRow("letters-in-the-number-before-the-other-fields") << "1a|||"
                                                                   << "课程编号请输入数字！"
                                                                   << "txtCourseno";
    QTest::newRow("blank-name") << "1| |考查|阅读"
                                << "请输入课程名称！"
                                << "txtCoursename";
    QTest::newRow("blank-type-before-the-description") << "1|语文| |"
                                                       << "请选择课程类型！"
                                                       << "comboCoursetype";
    QTest::newRow("description-of-blanks") << "1|语文|考查|  "
                                           << "请输入课程描述信息！"
                                           << "txtCoursedes";
    // The form opens on course 1, so 2 and, in the next row, 3 with blanks around it are numbers
    // taken by other courses.
    QTest::newRow("number-of-another-course") << "2|语文|考查|阅读"
                                              << "课程编号重复，请重新输入！"
                                              << "txtCourseno";
    QTest::newRow("number-of-another-course-with-blanks") << " 3 |语文|考查|阅读"
                                                          << "课程编号重复，请重新输入！"
                                                          << "txtCourseno";
  }
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = open();
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), focus);
    // The rejected input stays on show and, as the next check requires, the fields stay enabled
    // for correction.
    QCOMPARE(shown(form.get()), input);
    QCOMPARE(EnabledStates(form.get(), kFields), fieldStates(true));
    QCOMPARE(StoredRows(*db, kAllCourses), courseRows({0, 1, 2}));
  }

  void renameOrDeleteTouchesNoOtherTable_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("storedAfter");
    // Only the name is changed, yet the whole record is replaced, so the untouched description
    // must come back with its line break.
    QTest::newRow("rename") << QStringList{"editCommand", "txtCoursename=国文", "updateCommand"}
                            << (QStringList{"1|国文|考查|阅读\n写作"} + courseRows({1, 2}));
    QTest::newRow("delete") << QStringList{"deleteCommand"} << courseRows({1, 2});
  }
  void renameOrDeleteTouchesNoOtherTable() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, storedAfter);
    // The plan and the result both name 语文, the course on show when the form opens, which is the
    // one the steps rename or delete.
    db->execute("insert into gradecourse_Info values (?, ?)", {"初中一年级", "语文"});
    db->execute("insert into result_Info values (?, ?, ?, ?, ?, ?)",
                {"2000期中", "100", "张三", "1", "语文", "90"});
    auto form = open();
    Perform(form.get(), steps);
    // Puts the expected rows into the order of StoredRows, so a data row may list them in any
    // order.
    storedAfter.sort();
    QCOMPARE(StoredRows(*db, kAllCourses), storedAfter);
    // Both rows must still say 语文, even once the course is called 国文 or is gone.
    QCOMPARE(StoredRows(*db, kPlans), QStringList{"初中一年级|语文"});
    QCOMPARE(StoredRows(*db, kResults), QStringList{"100|语文"});
  }

 private:
  // Stores all three courses before the form is created, so every test starts on the first of
  // them. A window that does not become active ends the run, since focus could not be checked.
  std::unique_ptr<frmModifycourseinfo> open() {
    StoreRows(*db, kInsertCourse, kCourses);
    auto form = std::make_unique<frmModifycourseinfo>();
    if (!ShowActive(form.get())) qFatal("the browser did not become active");
    return form;
  }
};

QTEST_MAIN(CourseBrowserTest)
#include "frm_modifycourseinfo_test.moc"
