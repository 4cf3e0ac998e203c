// Every form action that reaches the database, with each of its database steps
// failing in turn: the user is told, the stored rows are as before (or, for a step
// after the write was committed, as after), and the same action succeeds on the
// same form once the fault is gone.

#include <QRegularExpression>
#include <QtTest>

#include "forms/common/session.h"
#include "tests/forms/form_driver.h"
#include "tests/reliability/form_steps.h"
#include "tests/reliability/school_state.h"
#include "tests/support/fault_plan.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Two wordings count as success: 成功 anywhere in the text, or 已保存 with its trailing space at the
// very start. The clean run and the retry need this of every box that offers only OK; a failed,
// uncommitted action must show no such text.
bool IsSuccess(const QString& text) {
  return text.contains(QStringLiteral("成功")) || text.startsWith(QStringLiteral("已保存 "));
}

// Totals over all data rows, checked once in cleanupTestCase. Because tried goes up before a
// step's checks and reported only after them, a check that returns early leaves the two unequal.
struct Figures {
  int actions = 0;
  int tried = 0;
  int reported = 0;
  int rowsLost = 0;
};

}  // namespace

// Qt Test calls everyStepFails once per data row on the same object, so figures adds up over the
// whole run.
class FaultStepsTest : public FormTestCase {
  Q_OBJECT

  Figures figures;

 private slots:
  void initTestCase() { PrepareSchoolState(); }
  void cleanupTestCase() {
    // Printed before the comparisons, since a failing QCOMPARE returns at once and the totals
    // would be missing just when they are needed.
    qInfo(
        "faults injected: %d actions, %d steps failed one at a time, %d failures reported, "
        "%d rows lost",
        figures.actions, figures.tried, figures.reported, figures.rowsLost);
    QCOMPARE(figures.rowsLost, 0);
    QCOMPARE(figures.reported, figures.tried);
  }

  // The tag of each row matters as well as its columns: everyStepFails decides from the tag's
  // ending whether the action is expected to change stored rows. A new row that writes needs one
  // of those endings, and a row that only reads must not have one.
  void everyStepFails_data() {
    QTest::addColumn<QString>("form");
    // Taken without a fault, on the opened form, before the action.
    QTest::addColumn<QStringList>("setup");
    // The user's steps that fail; none: opening the form is the action.
    QTest::addColumn<QStringList>("action");
    // The controls whose content shows the action's outcome.
    QTest::addColumn<QStringList>("shown");

    // As the action it means that opening the form is what gets failed; as the shown list it
    // leaves no control to compare, so the add rows rest on the stored rows and the message boxes.
    const QStringList none;
    const QStringList classFields = {"txtClassno", "comboGrade", "txtDirector", "txtClassroom"};
    const QStringList courseFields = {"txtCourseno", "txtCoursename", "comboCoursetype"};
    const QStringList studentFields = {"txtSID", "txtName", "comboClassNo", "txtTel"};
    const QStringList resultFields = {"comboExamtype", "comboSID",    "txtName",
                                      "comboClassno",  "comboCourse", "txtResult"};
    const QStringList update = {"updateCommand"};
    const QStringList remove = {"deleteCommand"};

    QTest::newRow("adduser-add") << "adduser"
                                 << QStringList{"Text1_0=lee", "Text1_1=new pw", "Text1_2=new pw"}
                                 << QStringList{"cmdOK"} << none;
    QTest::newRow("modifyuserinfo-password")
        << "modifyuserinfo" << QStringList{"Text1_1=new pw", "Text1_2=new pw"}
        << QStringList{"cmdOK"} << none;

    QTest::newRow("addclassinfo-add") << "addclassinfo"
                                      << QStringList{"txtClassno=104", "comboGrade>高中二年级",
                                                     "txtDirector=赵老师", "txtClassroom=404"}
                                      << QStringList{"Command1"} << none;
    QTest::newRow("modifyclassinfo-load") << "modifyclassinfo" << none << none << classFields;
    QTest::newRow("modifyclassinfo-replace")
        << "modifyclassinfo" << QStringList{"editCommand", "txtDirector=赵老师"} << update
        << classFields;
    QTest::newRow("modifyclassinfo-delete") << "modifyclassinfo" << none << remove << classFields;
    // A new number is looked up again under its lock before the record is replaced.
    QTest::newRow("modifyclassinfo-new-number-replace")
        << "modifyclassinfo" << QStringList{"editCommand", "txtClassno=104"} << update
        << classFields;

    QTest::newRow("addcourseinfo-add") << "addcourseinfo"
                                       << QStringList{"txtCourseno=3", "txtCoursename=化学",
                                                      "comboCoursetype>必修", "txtCoursedes=实验"}
                                       << QStringList{"Command1"} << none;
    QTest::newRow("modifycourseinfo-load") << "modifycourseinfo" << none << none << courseFields;
    QTest::newRow("modifycourseinfo-replace")
        << "modifycourseinfo" << QStringList{"editCommand", "txtCoursename=语文课"} << update
        << courseFields;
    QTest::newRow("modifycourseinfo-delete")
        << "modifycourseinfo" << none << remove << courseFields;

    QTest::newRow("setcourseinfo-grade-lookup")
        << "setcourseinfo" << none << QStringList{"comboGrade>初中一年级"}
        << QStringList{"listSelectcourse"};
    QTest::newRow("setcourseinfo-course-list")
        << "setcourseinfo" << none << QStringList{"cmdSet"} << QStringList{"listAllcourse"};
    // The grade pick and the course list are setup here, so only the steps of cmdModify are
    // failed; the two rows above cover the lookups.
    QTest::newRow("setcourseinfo-plan")
        << "setcourseinfo"
        << QStringList{"comboGrade>初中二年级", "cmdSet", "listAllcourse#0", "cmdAdd"}
        << QStringList{"cmdModify"} << QStringList{"listSelectcourse"};

    QTest::newRow("addsinfo-load") << "addsinfo" << none << none << QStringList{"comboClassNo"};
    QTest::newRow("addsinfo-add") << "addsinfo"
                                  << QStringList{"txtSID=1004",          "txtName=赵六",
                                                 "comboSex>男",          "txtBorndate=2002-03-04",
                                                 "comboClassNo>103",     "txtTel=137",
                                                 "txtRudate=2008-09-01", "txtAddress=南路3号"}
                                  << QStringList{"Command1"} << none;
    QTest::newRow("modifysinfo-load") << "modifysinfo" << none << none << studentFields;
    QTest::newRow("modifysinfo-replace")
        << "modifysinfo" << QStringList{"editCommand", "txtTel=139"} << update << studentFields;
    QTest::newRow("modifysinfo-delete") << "modifysinfo" << none << remove << studentFields;
    QTest::newRow("inquiresinfo-query")
        << "inquiresinfo" << QStringList{"Check1_2+", "txtClassno=101"} << QStringList{"cmdInquire"}
        << QStringList{"myflexgrid"};

    QTest::newRow("addresult-load") << "addresult" << none << none << QStringList{"comboClassno"};
    // Both picks belong to the action, so the steps behind each are failed. If the first pick
    // fails and leaves comboSID without 1002, Attempt skips the second pick.
    QTest::newRow("addresult-cascade")
        << "addresult" << none << QStringList{"comboClassno>101", "comboSID>1002"}
        << QStringList{"comboSID", "txtName", "comboCourse"};
    QTest::newRow("addresult-add")
        << "addresult"
        << QStringList{"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002",
                       "comboCourse>数学", "txtResult=88"}
        << QStringList{"cmdOk"} << none;
    QTest::newRow("modifyresult-load") << "modifyresult" << none << none << resultFields;
    // Here the click on editCommand is itself the action, so it has to reach the database: a row
    // whose clean run counts no step fails. The next rows take the same click as setup.
    QTest::newRow("modifyresult-edit")
        << "modifyresult" << none << QStringList{"editCommand"} << resultFields;
    QTest::newRow("modifyresult-cascade")
        << "modifyresult" << QStringList{"editCommand"}
        << QStringList{"comboClassno>101", "comboSID>1002"} << resultFields;
    QTest::newRow("modifyresult-update")
        << "modifyresult" << QStringList{"editCommand", "txtResult=95"} << update << resultFields;
    QTest::newRow("modifyresult-delete") << "modifyresult" << none << remove << resultFields;
    // Shared by the score sheet rows. Those that save add cmdLoad to the setup, so the steps of
    // loading are failed only in classscores-load.
    const QStringList sheet = {"comboExamNo=2000期中", "comboClassNo>101", "comboCourse>语文"};
    const QStringList sheetShown = {"gridScores", "lblSummary"};
    QTest::newRow("classscores-open")
        << "classscores" << none << none << QStringList{"comboExamNo", "comboClassNo"};
    QTest::newRow("classscores-course-list")
        << "classscores" << none << QStringList{"comboClassNo>101"} << QStringList{"comboCourse"};
    QTest::newRow("classscores-load")
        << "classscores" << sheet << QStringList{"cmdLoad"} << sheetShown;
    QTest::newRow("classscores-add")
        << "classscores" << sheet + QStringList{"cmdLoad", "gridScores@1=88"}
        << QStringList{"cmdSave"} << sheetShown;
    // A changed score and a new one: both are stored, or neither.
    QTest::newRow("classscores-update")
        << "classscores" << sheet + QStringList{"cmdLoad", "gridScores@0=95", "gridScores@1=88"}
        << QStringList{"cmdSave"} << sheetShown;
    QTest::newRow("inquireresult-query")
        << "inquireresult" << QStringList{"Check1_0+", "txtSID=1001"} << QStringList{"cmdInquire"}
        << QStringList{"myflexgrid"};
  }

  // Runs the action once without a fault to learn its step count, its last write, the rows it
  // leaves and what the form then shows. It then repeats the action once per step with that step
  // failing, and compares each outcome with what the clean run recorded.
  void everyStepFails() {
    QFETCH(QString, form);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, action);
    QFETCH(QStringList, shown);
    const auto make = [&] { return MakeForm(form); };
    CurrentUserName() = QStringLiteral("admin");
    // Opening the form is the action, or it comes before the action.
    auto run = [&](Held& handle, int failAt) -> std::unique_ptr<FaultPlan> {
      if (action.isEmpty()) {
        auto plan = std::make_unique<FaultPlan>(failAt);
        handle.reset(make());
        return plan;
      }
      handle.reset(make());
      Attempt(handle.get(), setup);
      auto plan = std::make_unique<FaultPlan>(failAt);
      Attempt(handle.get(), action);
      return plan;
    };

    // Stored anew for every data row, so a row that stopped halfway through a failed check does
    // not affect the next one.
    StoreSchoolState(*db);
    const QStringList before = SchoolState(*db);
    // The login passwords the rows type or store, and the database's own.
    QStringList secrets = {QStringLiteral("secret!"), QStringLiteral("new pw")};
    // Unset variables are left out because every text contains the empty string, and each box
    // would then seem to show a password.
    for (const char* name : {"VELMORA_TEST_PG_PASSWORD", "VELMORA_TEST_PG_OFFICE_PASSWORD"})
      if (const QString server = qEnvironmentVariable(name); !server.isEmpty())
        secrets.append(server);
    Held clean;
    // Steps are numbered from 1, so 0 matches none of them and the run only counts.
    auto count = run(clean, 0);
    const int stepCount = count->steps();
    const int lastWrite = count->lastWrite();
    const QStringList stepLog = count->log();
    // Ends the plan before the stored rows are read; the count, the last write and the log were
    // copied out first because they are gone with it.
    count.reset();
    // A box with other buttons than a lone OK, such as a question, may say anything; a box with
    // only OK has to announce success.
    for (const RecordedBox& box : boxes->boxes())
      QVERIFY2(IsSuccess(box.text) || box.buttons != MessageBoxRequest::Buttons::Ok,
               qPrintable(box.text));
    // A form may close itself after an action, which leaves expectedShown empty, but a form that
    // was merely opened has to stay.
    QVERIFY2(!clean.unloaded() || !action.isEmpty(), "the form closed itself on opening");
    const QString expectedShown = clean.unloaded() ? QString() : Shown(clean.get(), shown);
    const QStringList after = SchoolState(*db);
    QVERIFY2(stepCount > 0, "the action reached no database");
    // An action that writes must have changed the rows in the clean run.
    const bool writes =
        QRegularExpression(QStringLiteral("-(add|replace|delete|plan|password|update)$"))
            .match(QString::fromLatin1(QTest::currentDataTag()))
            .hasMatch();
    // Checked both ways: a writing row that changes nothing would make the later comparisons prove
    // nothing, and a reading row must leave the rows alone. For example, addresult-add ends in
    // -add and has to change them, while addresult-load does not match despite its first letters.
    QVERIFY2(writes == (after != before), "the clean run did not do what the row says");
    clean.reset(nullptr);
    RestoreSchoolState(*db);
    ++figures.actions;

    for (int failAt = 1; failAt <= stepCount; ++failAt) {
      const QString where =
          QStringLiteral("step %1 of %2: %3").arg(failAt).arg(stepCount).arg(stepLog[failAt - 1]);
      // The previous round leaves changed rows behind after a committed step or a successful
      // retry, so they are put back only when they differ.
      if (SchoolState(*db) != before) RestoreSchoolState(*db);
      boxes->clear();
      Held handle;
      const auto fault = run(handle, failAt);
      const bool fired = fault->fired();
      // Hides the clean run's log of the same name from here on: the text in where was built from
      // the clean log, while the failure message below lists the steps this run really took.
      const QStringList stepLog = fault->log();
      // The old plan is destroyed before its successor is built in the same storage, so the two
      // never overlap. The unique_ptr still owns that storage and deletes the new plan at the end
      // of the round, after the retry.
      fault->~FaultPlan();
      new (fault.get()) FaultPlan(-1);  // counts on, fails nothing
      ++figures.tried;
      QVERIFY2(fired, qPrintable(where + ": the action took other steps than the clean run"));

      const QStringList now = SchoolState(*db);
      // With 6 steps and the last write at step 4, failures at 1 to 4 must leave the rows as
      // before, and failures at 5 and 6 as after. An action that writes nothing has lastWrite 0
      // and never counts as committed.
      const bool committed = failAt > lastWrite && lastWrite > 0;
      const QStringList& expected = committed ? after : before;
      // Counted ahead of the check below, which returns on a mismatch. Only missing rows are
      // counted here; surplus ones still fail the comparison.
      for (const QString& row : expected)
        if (!now.contains(row)) ++figures.rowsLost;
      QVERIFY2(now == expected,
               qPrintable(QStringLiteral("%1: %2 rather than %3 rows as %4; steps:\n%5")
                              .arg(where)
                              .arg(now.size())
                              .arg(expected.size())
                              .arg(committed ? "after" : "before")
                              .arg(stepLog.join('\n'))));

      bool reported = false;
      for (const RecordedBox& box : boxes->boxes()) {
        if (box.text.contains(QStringLiteral("[test fault]"))) reported = true;
        // Once the write is committed a success text is true even though a later step failed, so
        // it is refused only before that point.
        QVERIFY2(committed || !IsSuccess(box.text), qPrintable(where + ": " + box.text));
        for (const QString& secret : secrets)
          QVERIFY2(!box.text.contains(secret), qPrintable(where + ": a password is on show"));
      }
      QVERIFY2(reported,
               qPrintable(where + ": not reported; boxes: " + boxes->texts().join(" / ")));
      ++figures.reported;
      // The change is already stored, so a repeat would act on changed rows and could not be
      // compared with the clean run.
      if (committed) continue;

      // The fault is gone: the same action, on the form the user still has.
      boxes->clear();
      // A new form is opened only if opening was the action or the form closed itself; otherwise
      // the retry has to work on the very form that saw the fault.
      if (action.isEmpty() || handle.unloaded()) handle.reset(make());
      // The setup is taken again along with the action. Attempt allows this: it skips a click on a
      // button that is now disabled, and a step like Check1_2+ leaves a ticked box ticked.
      if (!action.isEmpty()) Attempt(handle.get(), setup + action);
      for (const RecordedBox& box : boxes->boxes())
        QVERIFY2(IsSuccess(box.text) || box.buttons != MessageBoxRequest::Buttons::Ok,
                 qPrintable(where + ", then without it: " + box.text));
      QCOMPARE(SchoolState(*db), after);
      // A form that closed itself after the retry has no controls left to read, so the stored rows
      // alone decide.
      if (!handle.unloaded()) QCOMPARE(Shown(handle.get(), shown), expectedShown);
    }
  }
};

// The Q_OBJECT class is defined in this source and not in a header, so its moc output has to be
// included after it; without that its meta-object code would be missing at link time.
QTEST_MAIN(FaultStepsTest)
#include "fault_steps_test.moc"
