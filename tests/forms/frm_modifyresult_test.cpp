// The result browser's own pieces: lists that grow with every Edit and with every
// class picked, its checks, and an Update in place followed by a fresh read. Its
// modes, its Delete and what it shares with the other browsers are in the browser
// contract.

#include "forms/results/frm_modifyresult.h"

#include <QComboBox>
#include <QGroupBox>
#include <QtTest>
#include <memory>

#include "forms/common/fixed_lists.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

using velmora::frmModifyresult;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// Looks the browser's description up by its class name. kFields calls this while namespace-scope
// objects are being initialised, before main, so BrowserKindOf must not depend on such objects of
// another translation unit.
const BrowserKind& results() { return BrowserKindOf(QStringLiteral("frmModifyresult")); }

// The order of these fields is the order of the "|"-separated inputs below: exam, student, name,
// class, course, score, as in "2000期中|1001|张三|101|语文|80".
const QStringList kFields = results().fields;
// The choice lists that a successful Update must leave without items.
const QStringList kLists = {QStringLiteral("comboExamtype"), QStringLiteral("comboClassno"),
                            QStringLiteral("comboSID"), QStringLiteral("comboCourse")};
const QString kUpdated = QStringLiteral("修改成绩成功！");

QString resultRow(int index) { return Joined(results().rows[index]); }
QStringList resultRows(const QList<int>& indexes) { return BrowserRows(results(), indexes); }
QString shown(const QWidget* form) { return ShownRecord(form, results()); }
QStringList modeStates(bool editing) { return BrowserModeStates(results(), editing); }
QStringList currentStates(const QWidget* form) { return BrowserStates(form, results()); }

// A null column becomes empty text, so null and "" compare as equal against what the form shows.
QString joined(const Row& row) {
  QStringList values;
  for (const auto& value : row) values.append(QString::fromStdString(value.value_or("")));
  return Joined(values);
}

}  // namespace

// Each case starts with open(), which stores rows in `db` and shows the form; `boxes` records the
// messages the form raises.
class ResultBrowserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // A bare name presses that button, "name>text" picks from a list and "name=text" types over a
  // field. `students` is the student list joined by commas.
  void lists_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("copies");  // of the exam numbers and of the class numbers
    QTest::addColumn<QString>("students");
    QTest::newRow("before-edit") << QStringList{} << 0 << "";
    QTest::newRow("one-edit") << QStringList{"editCommand"} << 1 << "";
    QTest::newRow("two-edits") << QStringList{"editCommand", "editCommand"} << 2 << "";
    // The second Edit appends a second copy of both fixed lists, while the students of class 101
    // stay from before the Cancel.
    QTest::newRow("cancel-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "cancelCommand", "editCommand"} << 2
        << "1001,1002";
    // Class 101 brings 1001 and 1002; picking 102 adds 1003 behind them instead of replacing them.
    QTest::newRow("picks-append-students")
        << QStringList{"editCommand", "comboClassno>101", "comboClassno>102"} << 1
        << "1001,1002,1003";
    QTest::newRow("refused-update-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "txtResult=", "updateCommand"} << 1
        << "1001,1002";
    QTest::newRow("delete-keeps-them")
        << QStringList{"editCommand", "comboClassno>101", "deleteCommand"} << 1 << "1001,1002";
    QTest::newRow("successful-update-empties-them")
        << QStringList{"editCommand", "comboClassno>101", "updateCommand"} << 0 << "";
    // Two Edits give two copies, the Update takes them to none, and the next Edit starts again at
    // one.
    QTest::newRow("edit-after-successful-update")
        << QStringList{"editCommand", "editCommand", "updateCommand", "editCommand"} << 1 << "";
  }
  void lists() {
    QFETCH(QStringList, steps);
    QFETCH(int, copies);
    QFETCH(QString, students);
    auto form = open(3);
    Perform(form.get(), steps);
    QStringList exams;
    QStringList classes;
    // The copies stand one after the other, so 2 expects the whole list twice in sequence and 0
    // expects an empty list.
    for (int i = 0; i < copies; ++i) {
      exams += velmora::ExamNumbers();
      classes += kClassNumbers;
    }
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamtype")), exams);
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassno")), classes);
    QCOMPARE(Items(form.get(), QStringLiteral("comboSID")).join(QLatin1Char(',')), students);
  }

  // Apart from the two rows that show the order of the checks, each row spoils a single field.
  // Spaces alone count as blank, as in the exam and score rows.
  void updateRefused_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank-exam") << "  |1001|张三|101|语文|80"
                                << "请输入考试编号!";
    // Student and class are both blank here and the class is the one reported, so its check has to
    // come first.
    QTest::newRow("blank-class-before-the-student") << "2000期中||张三||语文|80"
                                                    << "请选择班号!";
    QTest::newRow("blank-student") << "2000期中| |张三|101|语文|80"
                                   << "请选择学号!";
    QTest::newRow("blank-course") << "2000期中|1001|张三|101||80"
                                  << "请选择课程!";
    QTest::newRow("blank-score") << "2000期中|1001|张三|101|语文|  "
                                 << "请输入分数!";
    // Class and course are blank and the score is "8a". The class is reported, which shows that
    // the number check waits until the blank checks have passed.
    QTest::newRow("letters-in-the-score-only-once-the-rest-is-filled") << "2000期中|1001|张三|||8a"
                                                                       << "请选择班号!";
    QTest::newRow("letters-in-the-score") << "2000期中|1001|张三|101|语文|8a"
                                          << "分数请输入数字!";
  }
  // A refused Update must change nothing: the typed values, the editing mode and the stored rows
  // are compared with their state before the click.
  void updateRefused() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    auto form = open(3);
    Click(form.get(), QStringLiteral("editCommand"));
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    // The focus stays on the pressed button; it does not move to the field at fault.
    QCOMPARE(FocusName(), QStringLiteral("updateCommand"));
    QCOMPARE(shown(form.get()), input);
    QCOMPARE(currentStates(form.get()), modeStates(true));
    QCOMPARE(StoredRows(*db, kAllResults), resultRows({0, 1, 2}));
  }

  // `changed` is the index, among the three stored records, of the one that `onShow` brings up. It
  // must agree with that button, or the expected rows replace the wrong record.
  void updatesInPlace_data() {
    QTest::addColumn<QString>("onShow");  // the button that brings the record to change
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("input");
    QTest::newRow("middle-record") << "nextCommand" << 1 << "2001期中|1003|王五|102|物理|77";
    QTest::newRow("last-record") << "lastCommand" << 2 << "2001期末|1002|李四|101|数学|93";
    // The blanks are stored exactly as typed, and " 75 " still passes the number check.
    QTest::newRow("values-kept-with-their-blanks")
        << "nextCommand" << 1 << " 2000期末 |1003| 王五 |102|英语| 75 ";
    QTest::newRow("empty-name") << "firstCommand" << 0 << "2000期中|1001||101|语文|80";
    // Only record 1 may change. An Update that found its row by exam, student and course could
    // touch a second one, and the comparison of all stored rows would show it.
    QTest::newRow("triple-of-another-record")
        << "nextCommand" << 1 << "2001期末|1002|李四|101|数学|60";
  }
  void updatesInPlace() {
    QFETCH(QString, onShow);
    QFETCH(int, changed);
    QFETCH(QString, input);
    auto form = open(3);
    // Neither deleting nor adding a row is needed to change one.
    db->refuse("DELETE", "result_Info", "true", "delete refused");
    // Both refusals are set after open(), because open() itself has to insert the three records.
    db->refuse("INSERT", "result_Info", "true", "append refused");
    Perform(form.get(), {onShow, "editCommand"});
    ReplaceTexts(form.get(), kFields, input);
    Click(form.get(), QStringLiteral("updateCommand"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, kUpdated);
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QStringList expected = resultRows({0, 1, 2});
    // The expected rows are sorted, so the old record is found by its text and not by its index.
    // The new text may belong elsewhere in the order, hence the second sort.
    expected[expected.indexOf(resultRow(changed))] = input;
    expected.sort();
    QCOMPARE(StoredRows(*db, kAllResults), expected);
    // The form ends on the last record of a fresh read. An unordered select may return an updated
    // row in a different place depending on the engine, so the expected record is read from the
    // database and not fixed here.
    QCOMPARE(shown(form.get()), joined(db->rows("select * from result_Info").back()));
    QCOMPARE(currentStates(form.get()), modeStates(false));
    for (const QString& list : kLists) QCOMPARE(Items(form.get(), list), QStringList());
  }

  // Changes a record through the lists alone. The class is picked before the student because it
  // fills the student list. The name 李四 is never typed, yet it is expected in the stored row, so
  // picking 1002 has to supply it.
  void updatesThroughTheCascade() {
    auto form = open(3);
    Perform(form.get(), {"nextCommand", "editCommand", "comboExamtype>2001期中", "comboClassno>101",
                         "comboSID>1002", "comboCourse>数学", "txtResult=70", "updateCommand"});
    QCOMPARE(boxes->texts(), QStringList{kUpdated});
    QStringList expected = resultRows({0, 2}) << QStringLiteral("2001期中|1002|李四|101|数学|70");
    expected.sort();
    QCOMPARE(StoredRows(*db, kAllResults), expected);
  }

  // The connection breaks after the form has loaded, so the Edit is the first to meet the failure.
  // The exam numbers are a fixed list and still appear, the class list stays empty, and the form
  // enters editing mode all the same.
  void failedClassReadInTheEditHookIsReported() {
    auto form = open(3);
    db->breakConnection();
    Click(form.get(), QStringLiteral("editCommand"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamtype")), velmora::ExamNumbers());
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassno")), QStringList());
    QCOMPARE(currentStates(form.get()), modeStates(true));
  }

 private:
  // Stores the first `count` records before the form is created, so that it finds them when it
  // loads. Without an active window, clicks and focus checks would mean nothing, so the run is
  // aborted.
  std::unique_ptr<frmModifyresult> open(int count) {
    StoreBrowserRows(*db, results(), count);
    auto form = std::make_unique<frmModifyresult>();
    if (!ShowActive(form.get())) qFatal("the browser did not become active");
    return form;
  }
};

// The test class is defined in a source file, so the moc output for it has to be included below,
// after the class definition.
QTEST_MAIN(ResultBrowserTest)
#include "frm_modifyresult_test.moc"
