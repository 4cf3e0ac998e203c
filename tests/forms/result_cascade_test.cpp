// The cascade of the result forms, run through both: the add form, which empties
// the student and course lists at each class it is given, and the result browser
// in edit mode, which appends to them.

#include <QtTest>
#include <memory>

#include "forms/results/frm_addresult.h"
#include "forms/results/frm_modifyresult.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

using namespace velmora::test;

namespace {

// The order fixes how the expected texts read: class, student, course, name. So "101|1002||李四" has
// no course chosen.
const QStringList kShown = {QStringLiteral("comboClassno"), QStringLiteral("comboSID"),
                            QStringLiteral("comboCourse"), QStringLiteral("txtName")};

// What a form shows after the steps: its lists and texts.
struct Outcome {
  QString students;  // the entries of comboSID, joined by ","
  QString courses;
  QString texts;  // of kShown, joined by "|"
};

}  // namespace

// Lets the test table carry an Outcome as a column type; it stands outside the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Outcome)

class ResultCascadeTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // In a step, ">" picks an entry of a list, "=" types text and "\n" presses Return. "sql:"
  // changes the database behind the form's back, and "break" cuts its connection.
  void cascade_data() {
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QStringList>("boxStarts");
    // The browser shows a result of student 1003 in 英语 before its class is changed.
    const auto both = [](const char* name, const QStringList& steps, const Outcome& added,
                         const Outcome& browsed, const QStringList& boxStarts = {}) {
      // Each call makes two rows with the same steps and the same expected message boxes; only the
      // outcome differs between the forms.
      QTest::newRow(qPrintable(QStringLiteral("add-form/") + QLatin1String(name)))
          << false << steps << added << boxStarts;
      QTest::newRow(qPrintable(QStringLiteral("browser/") + QLatin1String(name)))
          << true << steps << browsed << boxStarts;
    };
    both("class-with-students-and-plan", {"comboClassno>101"}, {"1001,1002", "语文,数学", "101|||"},
         {"1001,1002", "语文,数学", "101|1003|英语|王五"});
    // Class 102 brings student 1003 and two courses. The add form shows just these, while the
    // browser puts them after those of class 101.
    both("another-class", {"comboClassno>101", "comboClassno>102"}, {"1003", "英语,物理", "102|||"},
         {"1001,1002,1003", "语文,数学,英语,物理", "102|1003|英语|王五"});
    both("class-without-students-or-plan", {"comboClassno>101", "comboClassno>103"},
         {"", "", "103|||"}, {"1001,1002", "语文,数学", "103|1003|英语|王五"});
    // The students of 102 are still found without its class row, but its courses are not, so the
    // course list gains nothing.
    both("class-deleted-after-the-list-was-filled",
         {"comboClassno>101", "sql:delete from class_Info where class_No = '102'",
          "comboClassno>102"},
         {"1003", "", "102|||"}, {"1001,1002,1003", "语文,数学", "102|1003|英语|王五"});
    both("student-picked", {"comboClassno>101", "comboSID>1002"},
         {"1001,1002", "语文,数学", "101|1002||李四"},
         {"1001,1002", "语文,数学", "101|1002|英语|李四"});
    // No record is left to supply a name for 1002, so the 张三 of the student picked before stays.
    both("student-deleted-after-the-list-was-filled-keeps-the-name",
         {"comboClassno>101", "comboSID>1001",
          "sql:delete from student_Info where student_ID = '1002'", "comboSID>1002"},
         {"1001,1002", "语文,数学", "101|1002||张三"},
         {"1001,1002", "语文,数学", "101|1002|英语|张三"});
    // Return, and leaving the box, after typing an entry of its list.
    both("typing-a-listed-class-chooses-nothing", {"comboClassno=101\n", "txtName=赵六"},
         {"", "", "101|||赵六"}, {"", "", "101|1003|英语|赵六"});
    // The typed number stays in the box, but the name is not looked up. The step on txtResult
    // moves the focus away, to show that leaving the box changes nothing either.
    both("typing-a-listed-student-chooses-nothing",
         {"comboClassno>101", "comboSID=1002\n", "txtResult=1"},
         {"1001,1002", "语文,数学", "101|1002||"},
         {"1001,1002", "语文,数学", "101|1002|英语|王五"});
    // One box is expected, not two: after the student lookup fails, the course lookup must not
    // report a failure of its own.
    both("connection-lost-stops-at-the-students", {"break", "comboClassno>101"}, {"", "", "101|||"},
         {"", "", "101|1003|英语|王五"}, {kConnectionFailure});
    // The students are read before the plan, so they are already listed when the course lookup
    // fails.
    both("unreadable-plan-stops-at-the-courses",
         {"sql:drop table gradecourse_Info", "comboClassno>101"}, {"1001,1002", "", "101|||"},
         {"1001,1002", "", "101|1003|英语|王五"}, {QStringLiteral("数据库操作失败。")});
    both("unreadable-student-keeps-the-name",
         {"comboClassno>101", "comboSID>1001", "sql:drop table student_Info", "comboSID>1002"},
         {"1001,1002", "语文,数学", "101|1002||张三"},
         {"1001,1002", "语文,数学", "101|1002|英语|张三"}, {QStringLiteral("数据库操作失败。")});
  }
  void cascade() {
    QFETCH(bool, browser);
    QFETCH(QStringList, steps);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, boxStarts);
    StoreSchool(*db);
    std::unique_ptr<QWidget> form;
    if (browser) {
      // Stored before the form is made, so the browser has a record to show. Its 1003, 英语 and 王五
      // are the texts that remain in the browser outcomes.
      StoreRows(*db, kInsertResult, {{"2000期中", "1003", "王五", "102", "英语", "88"}});
      form = std::make_unique<velmora::frmModifyresult>();
    } else {
      form = std::make_unique<velmora::frmAddresult>();
    }
    QVERIFY(ShowActive(form.get()));
    if (browser) Click(form.get(), QStringLiteral("editCommand"));
    // No box may be open before the steps, so those counted at the end come from the steps.
    QCOMPARE(boxes->texts(), QStringList());

    for (const QString& step : steps) {
      if (step == QLatin1String("break"))
        db->breakConnection();
      else if (step.startsWith(QLatin1String("sql:")))
        db->execute(step.mid(4).toStdString());
      else
        Perform(form.get(), {step});
    }
    QCOMPARE(Items(form.get(), QStringLiteral("comboSID")).join(QLatin1Char(',')),
             outcome.students);
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")).join(QLatin1Char(',')),
             outcome.courses);
    QCOMPARE(Texts(form.get(), kShown), outcome.texts);
    // The counts are compared first, which keeps the index in the loop below within range. Only
    // the start of each message is checked, as details may follow it.
    QCOMPARE(boxes->boxes().size(), boxStarts.size());
    for (qsizetype i = 0; i < boxStarts.size(); ++i)
      QVERIFY2(boxes->texts()[i].startsWith(boxStarts[i]), qPrintable(boxes->texts()[i]));
  }
};

QTEST_MAIN(ResultCascadeTest)
#include "result_cascade_test.moc"
