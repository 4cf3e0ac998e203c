// The add-course form's own pieces: its type list, its arrangement, course numbers
// compared as trimmed text, what it stores, and its close box. What every add form
// does is in the add-form contract.

#include "forms/courses/frm_addcourseinfo.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmAddcourseinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// Follows the column order of the insert and the select, and also the numbering of the labels:
// Label1 belongs to the first field and Label4 to the last.
const QStringList kFields = {QStringLiteral("txtCourseno"), QStringLiteral("txtCoursename"),
                             QStringLiteral("comboCoursetype"), QStringLiteral("txtCoursedes")};

// The second course number was stored with blanks around it by some other means.
const QList<QStringList> kStored = {
    {QStringLiteral("1"), QStringLiteral("语文"), QStringLiteral("必修"),
     QStringLiteral("阅读\n写作")},
    {QStringLiteral(" 7 "), QStringLiteral("美术"), QStringLiteral("考查"), QStringLiteral("素描")},
};

const char* const kInsertCourse = "insert into course_Info values (?, ?, ?, ?)";
const char* const kAllCourses =
    "select course_No, course_Name, course_Type, course_Des from course_Info";

// Sorted to match StoredRows: the number " 7 " goes before "1", since a blank sorts before a
// digit.
QStringList storedRows() {
  QStringList rows;
  for (const QStringList& row : kStored) rows.append(row.join(QLatin1Char('|')));
  rows.sort();
  return rows;
}

}  // namespace

// The form under test deletes itself when it closes, so the tests watch it through a QPointer,
// which turns null at that moment. A unique_ptr would delete it a second time.
class AddCourseTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadOffersTheTypesWithNoneChosen() {
    QPointer<frmAddcourseinfo> form = open(false);
    QCOMPARE(form->objectName(), QStringLiteral("frmAddcourseinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("添加课程信息"));
    QCOMPARE(Items(form, QStringLiteral("comboCoursetype")), (QStringList{"必修", "考查"}));
    QCOMPARE(Control<QComboBox>(form, QStringLiteral("comboCoursetype"))->currentIndex(), -1);
    QCOMPARE(Texts(form, kFields), QStringLiteral("|||"));
    QCOMPARE(EnabledStates(form, kFields), (QStringList{"txtCourseno:on", "txtCoursename:on",
                                                        "comboCoursetype:on", "txtCoursedes:on"}));
    // Control name and expected caption. The loop below handles labels and push buttons, so an
    // entry of another type would need a branch of its own.
    const QList<QPair<QString, QString>> captions = {
        {"Label1", "课程编号："}, {"Label2", "课程名称："}, {"Label3", "课程类型："},
        {"Label4", "课程描述："}, {"Command1", "确认添加"}, {"Command2", "取消添加"}};
    for (const auto& [name, caption] : captions) {
      QWidget* control = Control(form, name);
      if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
      else
        QCOMPARE(qobject_cast<QPushButton*>(control)->text(), caption);
      QCOMPARE(control->font().family(), QStringLiteral("宋体"));
      // QCOMPARE compares floating-point numbers with a small tolerance, so 10.8 need not be
      // matched to the last bit.
      QCOMPARE(control->font().pointSizeF(), 10.8);
      QVERIFY(control->font().bold());
    }
    // Each label must name its field as buddy. The fields count from 0 and the labels from 1: i =
    // 2 pairs Label3 with comboCoursetype.
    for (int i = 0; i < kFields.size(); ++i)
      QCOMPARE(Control<QLabel>(form, QStringLiteral("Label%1").arg(i + 1))->buddy(),
               Control(form, kFields[i]));

    // Number and name above, type and the tall description below, the buttons
    // side by side under them all.
    QWidget* number = Control(form, QStringLiteral("txtCourseno"));
    QWidget* name = Control(form, QStringLiteral("txtCoursename"));
    QWidget* type = Control(form, QStringLiteral("comboCoursetype"));
    auto* description = Control<QPlainTextEdit>(form, QStringLiteral("txtCoursedes"));
    QWidget* command1 = Control(form, QStringLiteral("Command1"));
    QWidget* command2 = Control(form, QStringLiteral("Command2"));
    QCOMPARE(name->y(), number->y());
    QVERIFY(name->x() > number->x());
    QVERIFY(type->y() > number->y());
    QCOMPARE(type->x(), number->x());
    QCOMPARE(description->x(), name->x());
    QCOMPARE(description->y(), type->y());
    // The description spans about two fields, with 10 pixels of slack: beside a number field 150
    // wide it must be at least 290 wide.
    QVERIFY(description->width() >= 2 * number->width() - 10);
    // Whole lines that fit into the full height of the box, frame included, rounded down: a height
    // of 100 with a line spacing of 18 gives 5.
    const int lines = description->height() / QFontMetrics(description->font()).lineSpacing();
    QVERIFY2(lines >= 4 && lines <= 6, qPrintable(QString::number(lines)));
    QCOMPARE(description->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Both points are mapped to the form, since the button may have another parent than the
    // description. The second is the box's lower edge, and the button may touch it but not overlap
    // it.
    QVERIFY(command1->mapTo(form, QPoint()).y() >=
            description->mapTo(form, QPoint(0, description->height())).y());
    QCOMPARE(command2->y(), command1->y());
    QVERIFY(command2->x() > command1->x());
    // Nothing has closed the form in this test, so it has not deleted itself and has to go here,
    // before cleanup() drops the database.
    delete form;
  }

  // Input and stored text differ in one row here, where blanks at the ends of the description are
  // dropped.
  void addsAndCloses_data() {
    QTest::addColumn<bool>("othersStored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("first-course-into-an-empty-table") << false << "1|数学|必修|代数"
                                                      << "1|数学|必修|代数";
    // Only the outermost blanks go: " \n力学 \n 光学\n " becomes "\n力学 \n 光学\n". A line break ends the
    // trimming, so the blanks further in and the breaks themselves stay.
    QTest::newRow("line-breaks-inside-and-around-the-description-kept")
        << true << "5|物理|必修| \n力学 \n 光学\n "
        << "5|物理|必修|\n力学 \n 光学\n";
    // Line breaks alone count as a description: the field is not taken for blank, and both breaks
    // are stored.
    QTest::newRow("description-of-line-breaks-only") << true << "5|物理|必修|\n\n"
                                                     << "5|物理|必修|\n\n";
    QTest::newRow("type-typed-not-in-the-list") << true << "5|物理|选修|力学"
                                                << "5|物理|选修|力学";
    // The name 语文 is already stored under number 1. The number alone is the key, so a second
    // course of that name is accepted.
    QTest::newRow("name-of-a-stored-course") << true << "5|语文|必修|阅读"
                                             << "5|语文|必修|阅读";
    // Numbers are compared as text, so "01" does not clash with the stored "1".
    QTest::newRow("leading-zero-is-another-number") << true << "01|数学|必修|代数"
                                                    << "01|数学|必修|代数";
  }
  void addsAndCloses() {
    QFETCH(bool, othersStored);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QPointer<frmAddcourseinfo> form = open(othersStored);
    ReplaceTexts(form, kFields, input);
    // A successful add closes the form, so nothing below reads its fields; the checks use the
    // recorded box and the database.
    Click(form, QStringLiteral("Command1"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("添加课程信息成功！"));
    QCOMPARE(box.caption, QStringLiteral("添加课程信息"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QStringList expected = othersStored ? storedRows() : QStringList{};
    expected.append(stored);
    expected.sort();
    QCOMPARE(StoredRows(*db, kAllCourses), expected);
    // The deletion may wait for the event loop. QTRY_VERIFY keeps processing events until the
    // pointer is null and fails if that does not happen in time.
    QTRY_VERIFY(form.isNull());
  }

  // Fills the fields with a course that could be added, then closes the window without pressing a
  // button. An accidental save would therefore show up as a stored row, and a question about
  // unsaved input as a recorded box.
  void closeBoxUnloadsTheForm() {
    QPointer<frmAddcourseinfo> form = open(false);
    ReplaceTexts(form, kFields, QStringLiteral("5|物理|必修|力学"));
    form->close();
    QTRY_VERIFY(form.isNull());
    // Checked after the form is gone, so that anything it does while closing is included.
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(StoredRows(*db, kAllCourses), QStringList{});
  }

 private:
  // The form deletes itself when it closes; a test that leaves it open deletes it.
  frmAddcourseinfo* open(bool othersStored) {
    // Stored before the form is made, so the rows exist by the time it loads.
    if (othersStored) StoreRows(*db, kInsertCourse, kStored);
    auto* form = new frmAddcourseinfo;
    if (!ShowActive(form)) qFatal("the form did not become active");
    return form;
  }
};

// Q_OBJECT stands in this .cpp file, so the moc-generated code must be included below for the test
// slots to be found.
QTEST_MAIN(AddCourseTest)
#include "frm_addcourseinfo_test.moc"
