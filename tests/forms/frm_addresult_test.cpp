// The add-result form's own pieces: its lists, its arrangement, the cascade, the
// duplicate lookup on exam, student and course, and the row stored as typed. What
// every add form does is in the add-form contract.

#include "forms/results/frm_addresult.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

using velmora::frmAddresult;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// In the order of the columns of result_Info.
const QStringList kFields = {QStringLiteral("comboExamtype"), QStringLiteral("comboSID"),
                             QStringLiteral("txtName"),       QStringLiteral("comboClassno"),
                             QStringLiteral("comboCourse"),   QStringLiteral("txtResult")};
// One stored result, its six values joined with bars in the order of kFields. open() splits it
// into the values of a row, and the tests compare the same string whole with what StoredRows
// returns, so a change to the order of kFields must be made here too.
const QString kStored = QStringLiteral("2000期中|1001|张三|101|语文|80");
const QString kDuplicate = QStringLiteral("有相同纪录，请重新输入信息!");
const QString kAdded = QStringLiteral("添加成绩成功！");

// Puts expected rows in string order before they are compared with the stored ones. An input that
// starts with a blank, such as " 2001期末", sorts ahead of "2000期中" although it was added later.
QStringList sorted(QStringList rows) {
  rows.sort();
  return rows;
}

}  // namespace

// Each test builds its form through open(), drives it by control name, and then looks at the
// recorded message boxes and at the rows left in the database. A slot whose name ends in _data
// supplies the rows for the slot of the same name, which runs once for each of them.
class AddResultTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadListsClassesAndExamsWithNoneChosen() {
    // A class number stored twice is listed twice.
    auto form = open({}, {{"101", "初中一年级", "", ""}});
    QCOMPARE(form->objectName(), QStringLiteral("frmAddresult"));
    QCOMPARE(form->windowTitle(), QStringLiteral("添加成绩信息"));
    // The second 101 is expected at the end, after the numbers of kClassNumbers, so the form must
    // not merge it with the first one.
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassno")), kClassNumbers + QStringList{"101"});
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamtype")), velmora::ExamNumbers());
    QCOMPARE(Items(form.get(), QStringLiteral("comboSID")), QStringList());
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), QStringList());
    QCOMPARE(Texts(form.get(), kFields), QStringLiteral("|||||"));
    // An empty text does not prove that nothing is chosen, because an entry could itself be empty.
    // The index of -1 does.
    for (const char* name : {"comboExamtype", "comboClassno"})
      QCOMPARE(Control<QComboBox>(form.get(), QString::fromLatin1(name))->currentIndex(), -1);
    for (const QString& state : EnabledStates(form.get(), kFields))
      QVERIFY2(state.endsWith(":on"), qPrintable(state));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void arrangementCaptionsAndFonts() {
    auto form = open();
    // Label, field, and where the pair stands: row, then left (0) or right (1).
    const QStringList pairs = {
        QStringLiteral("Label6|考试编号：|comboExamtype|0|0"),
        QStringLiteral("Label1|选择班号：|comboClassno|0|1"),
        QStringLiteral("Label2|选择学号：|comboSID|1|0"),
        QStringLiteral("Label3|姓名：|txtName|1|1"),
        QStringLiteral("Label5|选择课程：|comboCourse|2|0"),
        QStringLiteral("Label4|输入分数：|txtResult|2|1"),
    };
    // Positions are taken relative to the form, so that widgets can be compared even if they sit
    // in different containers.
    const auto at = [&form](QWidget* widget) { return widget->mapTo(form.get(), QPoint()); };
    QMap<int, int> rowTop;
    QMap<int, int> columnLeft;
    for (const QString& entry : pairs) {
      const QStringList parts = entry.split(QLatin1Char('|'));
      auto* label = Control<QLabel>(form.get(), parts[0]);
      QWidget* field = Control(form.get(), parts[2]);
      QCOMPARE(label->text(), parts[1]);
      // The buddy is the widget that gets the focus from the label's mnemonic, so each label has
      // to point at its own field and not at a neighbour.
      QCOMPARE(label->buddy(), field);
      QVERIFY(at(label).x() + label->width() <= at(field).x());
      rowTop.insert(parts[3].toInt(), at(field).y());
      columnLeft.insert(parts[4].toInt(), at(field).x());
      QCOMPARE(at(field).y(), rowTop[parts[3].toInt()]);
      QCOMPARE(at(field).x(), columnLeft[parts[4].toInt()]);
      // The cast gives both list elements one type. Without it the braced list would mix QLabel*
      // and QWidget* and the loop would not compile.
      for (QWidget* widget : {static_cast<QWidget*>(label), field})
        QCOMPARE(FontFault(widget, 10.8, true), QString());
    }
    QVERIFY(rowTop[0] < rowTop[1] && rowTop[1] < rowTop[2]);
    QVERIFY(columnLeft[0] < columnLeft[1]);
    auto* ok = Control<QPushButton>(form.get(), QStringLiteral("cmdOk"));
    auto* cancel = Control<QPushButton>(form.get(), QStringLiteral("cmdCancel"));
    QCOMPARE(ok->text(), QStringLiteral("确认添加"));
    QCOMPARE(cancel->text(), QStringLiteral("取消添加"));
    QCOMPARE(FontFault(ok, 10.8, true), QString());
    QVERIFY(at(ok).y() > rowTop[2]);
    QCOMPARE(at(cancel).y(), at(ok).y());
    QVERIFY(at(cancel).x() > at(ok).x());
  }

  // The first row repeats the exam, student and course of kStored and also has a bad score. The
  // number message is expected for it, so the score is checked before the duplicate lookup.
  void refused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    // Fields in column order: exam, student, name, class, course, score.
    QTest::newRow("blank-inside-the-score") << "2000期中|1001||101|语文|8 5"
                                            << "分数请输入数字!";
    QTest::newRow("a-mark-the-office-does-not-keep") << "2000期中|1001||101|数学|缺席"
                                                     << "分数请输入数字!";
    // Name, class and score all differ from kStored here; exam 2000期中, student 1001 and course 语文
    // agree. Those three alone must be enough for the refusal.
    QTest::newRow("stored-triple-in-another-class-with-another-score")
        << "2000期中|1001|李四|103|语文|95" << kDuplicate;
  }
  void refused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    auto form = open({kStored});
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("cmdOk"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    // No check moves the focus away from the button just pressed.
    QCOMPARE(FocusName(), QStringLiteral("cmdOk"));
    QCOMPARE(Texts(form.get(), kFields), input);
    QVERIFY(form->isVisible());
    QCOMPARE(StoredRows(*db, kAllResults), QStringList{kStored});
  }

  // The input doubles as the expected row, so any trimming or reformatting on the way to the table
  // fails the comparison.
  void storesAsTypedAndUnloads_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("blanks-around-every-value-are-kept")
        << " 2001期末 | 1002 | 李四 | 101 | 数学 | 60 ";
    QTest::newRow("decimal-score") << "2001期末|1002|李四|101|数学|85.5";
    QTest::newRow("negative-score") << "2001期末|1002|李四|101|数学|-3";
    QTest::newRow("absent") << "2001期末|1002|李四|101|数学|缺考";
    // The blanks must not keep the mark from being recognised, yet they have to reach the table
    // with it.
    QTest::newRow("deferred-with-blanks-kept") << "2001期末|1002|李四|101|数学| 缓考 ";
    QTest::newRow("excused") << "2001期末|1002|李四|101|数学|免考";
    QTest::newRow("empty-name-stored-as-empty-text") << "2001期末|1002||101|数学|70";
    // Student and course equal those of kStored, so this row is accepted only if the lookup
    // compares the exam with its leading blank. The last two rows likewise change a single part of
    // the key, first the course and then the student.
    QTest::newRow("exam-with-a-leading-blank-is-another-exam") << " 2000期中|1001|张三|101|语文|70";
    QTest::newRow("exam-not-in-the-list") << "2002期中|1001|张三|101|语文|70";
    QTest::newRow("same-exam-and-student-in-another-course") << "2000期中|1001|张三|101|数学|70";
    QTest::newRow("same-exam-and-course-for-another-student") << "2000期中|1002|李四|101|语文|70";
  }
  void storesAsTypedAndUnloads() {
    QFETCH(QString, input);
    auto form = open({kStored});
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("cmdOk"));
    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, kAdded);
    // Success carries the same caption and icon as the refusals, so the text is what tells them
    // apart.
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(StoredRows(*db, kAllResults), sorted({kStored, input}));
    // QTRY_VERIFY keeps processing events while it waits, which gives the form time to go after
    // the click has returned.
    QTRY_VERIFY(form.unloaded());
  }

  // The class has to be picked before the student and the course, whose lists are empty until
  // then. No step fills txtName: the 李四 in the stored row comes from picking student 1002.
  void addsThroughTheCascade() {
    auto form = open();
    Perform(form.get(), {"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002",
                         "comboCourse>数学", "txtResult=91"});
    Click(form.get(), QStringLiteral("cmdOk"));
    QCOMPARE(boxes->texts(), QStringList{kAdded});
    QCOMPARE(StoredRows(*db, kAllResults), QStringList{"2000期末|1002|李四|101|数学|91"});
    QTRY_VERIFY(form.unloaded());
  }

  // In the steps, > picks an entry of the list and = types a text. Picking 1001 fills in 张三;
  // typing 1002 over it leaves that name alone, and the row is stored with the two side by side.
  void typedStudentKeepsTheNameOfTheOnePickedBefore() {
    auto form = open();
    Perform(form.get(), {"comboExamtype>2000期中", "comboClassno>101", "comboSID>1001",
                         "comboSID=1002", "comboCourse=语文", "txtResult=66"});
    Click(form.get(), QStringLiteral("cmdOk"));
    QCOMPARE(StoredRows(*db, kAllResults), QStringList{"2000期中|1002|张三|101|语文|66"});
  }

  // The connection is broken before the form is built, so the class list stays empty after one
  // message. The exam numbers do not depend on that read and must still be offered.
  void failedClassReadStillOffersTheExams() {
    db->breakConnection();
    auto form = open();
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassno")), QStringList());
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamtype")), velmora::ExamNumbers());
  }

 private:
  // Rows go into the database before the form is constructed, because the form fills its class
  // list while loading.
  FormHandle<frmAddresult> open(const QStringList& results = {},
                                const QList<QStringList>& moreClasses = {}) {
    StoreSchool(*db);
    StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)", moreClasses);
    QList<QStringList> rows;
    // Splitting keeps empty parts, so a row with an empty name still gives six values for the
    // insert.
    for (const QString& row : results) rows.append(row.split(QLatin1Char('|')));
    StoreRows(*db, kInsertResult, rows);
    auto* form = new frmAddresult;
    // QVERIFY cannot be used in a function that returns a value, so a form that fails to become
    // active ends the whole run here.
    if (!ShowActive(form)) qFatal("the form did not become active");
    return FormHandle<frmAddresult>(form);
  }
};

// Q_OBJECT stands in a source file, so the generated moc code has to be included after the class.
QTEST_MAIN(AddResultTest)
#include "frm_addresult_test.moc"
