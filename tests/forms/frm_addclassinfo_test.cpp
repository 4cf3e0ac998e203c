// The add-class form's own pieces: its grade list, its arrangement, class numbers
// compared as trimmed text, and what it stores. What every add form does is in the
// add-form contract.

#include "forms/classes/frm_addclassinfo.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

using velmora::frmAddclassinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// Same order as the columns in the insert and the select below, so one joined text can be typed
// into the fields and then looked for among the stored rows.
const QStringList kFields = {QStringLiteral("txtClassno"), QStringLiteral("comboGrade"),
                             QStringLiteral("txtDirector"), QStringLiteral("txtClassroom")};

// The second class number was stored with blanks around it by some other means.
const QList<QStringList> kStored = {
    {QStringLiteral("1"), QStringLiteral("初中一年级"), QStringLiteral("王老师"),
     QStringLiteral("101")},
    {QStringLiteral(" 7 "), QStringLiteral("初中二年级"), QStringLiteral("李老师"),
     QStringLiteral("202")},
};

const char* const kInsertClass = "insert into class_Info values (?, ?, ?, ?)";
const char* const kAllClasses = "select class_No, Grade, director, classroom from class_Info";
const QString kExists = QStringLiteral("班号已经存在，请重新输入班号！");

// Sorted like the result of StoredRows. The order does change: " 7 |..." comes before "1|..."
// because a blank sorts before a digit.
QStringList storedRows() {
  QStringList rows;
  for (const QStringList& row : kStored) rows.append(row.join(QLatin1Char('|')));
  rows.sort();
  return rows;
}

}  // namespace

// QtTest runs init() and cleanup() around each data row too, so no row of adds() sees classes
// stored by another. Each test holds its form in a local variable, which is destroyed before
// cleanup() drops the database.
class AddClassTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadOffersTheGradesWithNoneChosen() {
    auto form = open(false);
    QCOMPARE(form->objectName(), QStringLiteral("frmAddclassinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("添加班级信息"));
    auto* combo = Control<QComboBox>(form.get(), QStringLiteral("comboGrade"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    QCOMPARE(items, velmora::Grades());
    // Index -1 is a combo box with no entry chosen. Its text must be empty as well, which the next
    // check covers: four empty fields joined give three bars.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(Texts(form.get(), kFields), QStringLiteral("|||"));
    QCOMPARE(EnabledStates(form.get(), kFields),
             (QStringList{"txtClassno:on", "comboGrade:on", "txtDirector:on", "txtClassroom:on"}));
    QCOMPARE(Control<QPushButton>(form.get(), QStringLiteral("Command1"))->text(),
             QStringLiteral("确认添加"));
    QCOMPARE(Control<QPushButton>(form.get(), QStringLiteral("Command2"))->text(),
             QStringLiteral("取消添加"));
    // FontFault gives a text that must be empty, so a failing check prints that text.
    for (const char* name : {"Label1", "txtClassroom", "Command1"})
      QCOMPARE(FontFault(Control(form.get(), QString::fromLatin1(name)), 10.8, true), QString());
    // Two rows of two pairs, the buttons side by side below them.
    QWidget* classNo = Control(form.get(), QStringLiteral("txtClassno"));
    QWidget* grade = Control(form.get(), QStringLiteral("comboGrade"));
    QWidget* director = Control(form.get(), QStringLiteral("txtDirector"));
    QWidget* command1 = Control(form.get(), QStringLiteral("Command1"));
    QWidget* command2 = Control(form.get(), QStringLiteral("Command2"));
    QVERIFY(grade->x() > classNo->x());
    QVERIFY(director->y() > classNo->y());
    // y() is relative to a widget's parent, and the button need not share one with the field.
    // mapTo puts both positions into the form's coordinates before they are compared.
    QVERIFY(command1->mapTo(form.get(), QPoint()).y() > director->mapTo(form.get(), QPoint()).y());
    QVERIFY(command2->x() > command1->x());
    QCOMPARE(command2->y(), command1->y());
  }

  // In these rows the input has no outer blanks, and the stored text equals it: whatever is typed
  // must reach the table unchanged.
  void adds_data() {
    QTest::addColumn<bool>("othersStored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("first-class-into-an-empty-table") << false << "1|初中一年级|赵老师|303"
                                                     << "1|初中一年级|赵老师|303";
    // The table already holds class "1". "01" is the same number but another text, so it must be
    // accepted.
    QTest::newRow("leading-zero-is-another-class-no") << true << "01|初中一年级|赵老师|303"
                                                      << "01|初中一年级|赵老师|303";
    QTest::newRow("typed-grade-not-in-the-list") << true << "6|预科班|赵老师|303"
                                                 << "6|预科班|赵老师|303";
    // The combo box must not complete the typed text to a listed grade that begins with it.
    QTest::newRow("grade-typed-as-the-start-of-a-listed-one") << true << "6|高中|赵老师|303"
                                                              << "6|高中|赵老师|303";
  }
  // Adds a class and then submits it a second time from the same open form, so one run covers both
  // the success and the refusal of a taken number.
  void adds() {
    QFETCH(bool, othersStored);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    auto form = open(othersStored);
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("Command1"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("添加班级信息成功！"));
    QCOMPARE(box.caption, QStringLiteral("添加班级信息"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    // With the others stored, the class "01" gives three expected rows in the order " 7 ", "01",
    // "1". Sorting after the append puts the new row in its place.
    QStringList expected = othersStored ? storedRows() : QStringList{};
    expected.append(stored);
    expected.sort();
    QCOMPARE(StoredRows(*db, kAllClasses), expected);
    QVERIFY(form->isVisible());
    // The fields must keep the input exactly as typed, because the second click below relies on
    // it.
    QCOMPARE(Texts(form.get(), kFields), input);

    // The class just stored is now a duplicate.
    boxes->clear();
    // Submits the unchanged fields again. The list of boxes was emptied just before, so it must
    // now hold the refusal alone, and the table must be as it was after the first click.
    Click(form.get(), QStringLiteral("Command1"));
    QCOMPARE(boxes->texts(), QStringList{kExists});
    QCOMPARE(StoredRows(*db, kAllClasses), expected);
  }

 private:
  // Stores the rows before the form is built, so they are there for whatever the form reads as it
  // loads. Needs the database that init() makes; the caller owns the form.
  std::unique_ptr<frmAddclassinfo> open(bool othersStored) {
    if (othersStored) StoreRows(*db, kInsertClass, kStored);
    auto form = std::make_unique<frmAddclassinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }
};

// The class is declared in a .cpp file, so the code moc generates for its slots has to be included
// at the end of this file.
QTEST_MAIN(AddClassTest)
#include "frm_addclassinfo_test.moc"
