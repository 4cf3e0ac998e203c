// Two members of staff at once: two instances of a form, each over connections of
// its own, writing the same record, one deleting what the other edits, both
// confirming a plan, both adding the same number, and a password changed while
// someone logs in. The second write is refused and reported, or stands whole; no
// record is half written or lost without a word.

#include <QtTest>
#include <fstream>

#include "data/connection_setting.h"
#include "data/odbc.h"
#include "data/pg_copy.h"
#include "data/pg_copy_in.h"
#include "data/result_sheet.h"
#include "forms/common/session.h"
#include "import/import_tables.h"
#include "tests/forms/form_driver.h"
#include "tests/reliability/form_steps.h"
#include "tests/reliability/school_state.h"
#include "tests/support/held_write.h"
#include "tests/users/user_driver.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The refusal expected when the record a form works from has been changed or deleted since. The
// edit and delete rows compare against it; rows for new keys, plans and score sheets expect texts
// of their own.
const QString kConflict = QStringLiteral("该记录已被其他用户修改或删除，操作未执行。");

}  // namespace

// Staff A and B are two forms in one process. secondWriter and loginWhilePasswordChanges run their
// steps one after the other, so the clash comes from a form opened before the other's write. The
// two tests using RunWhileHeld need real overlap, so a second writer runs while the form's INSERT
// is held back. Each test lays out the school itself and reads the tables directly at the end,
// since messages alone would not show a key stored twice.
class TwoStaffTest : public FormTestCase {
  Q_OBJECT

  int cases = 0;

 private slots:
  // Must run before the first StoreSchoolState or RestoreSchoolState, as both need the passwords
  // hashed here.
  void initTestCase() { PrepareSchoolState(); }
  // Counts only what passed, because a failing QVERIFY or QCOMPARE returns before the increment. A
  // full run gives 16 rows of secondWriter, 7 of writeWhileImportRuns and the two single tests, 25
  // in all.
  void cleanupTestCase() { qInfo("two staff at once: %d cases", cases); }

  // Where a step stands decides how stale B is: setup runs on both forms before A writes, while
  // steps in `second` run after A's write is done.
  void secondWriter_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("setup");   // on both forms, A first
    QTest::addColumn<QStringList>("first");   // A's write, which succeeds
    QTest::addColumn<QStringList>("second");  // B's write afterwards
    QTest::addColumn<QString>("told");        // a part of what B is told
    QTest::addColumn<QString>("check");       // what the database then holds
    // One entry for each row found, with its columns joined by "|", as in "1001|90". An empty list
    // means that the record must be gone.
    QTest::addColumn<QStringList>("stored");

    // As a setup step this puts both forms into editing before either writes, so both start from
    // the same original record.
    const QStringList edit = {"editCommand"};
    // No step picks a record, so the row counts on the browser opening on class 102. The student,
    // course and result queries below lean on the opening record in the same way.
    const QString classDirector = "select director from class_Info where class_No = '102'";
    QTest::newRow("class-both-edit")
        << "modifyclassinfo" << edit << QStringList{"txtDirector=甲", "updateCommand"}
        << QStringList{"txtDirector=乙", "updateCommand"} << kConflict << classDirector
        << QStringList{"甲"};
    // B's form is opened before the delete but starts editing after it. The update must be refused
    // and must not bring the class back, hence no stored row.
    QTest::newRow("class-delete-while-edited")
        << "modifyclassinfo" << QStringList{} << QStringList{"deleteCommand"}
        << QStringList{"editCommand", "txtDirector=乙", "updateCommand"} << kConflict
        << classDirector << QStringList{};
    // The reverse order: B deletes a class as it looked before A's edit. The delete must be
    // refused, or A's new director would vanish with the record.
    QTest::newRow("class-edit-then-delete")
        << "modifyclassinfo" << QStringList{}
        << QStringList{"editCommand", "txtDirector=甲", "updateCommand"}
        << QStringList{"deleteCommand"} << kConflict << classDirector << QStringList{"甲"};

    const QString studentTel = "select tele_Number from student_Info where student_ID = '1003'";
    QTest::newRow("student-both-edit")
        << "modifysinfo" << edit << QStringList{"txtTel=111", "updateCommand"}
        << QStringList{"txtTel=222", "updateCommand"} << kConflict << studentTel
        << QStringList{"111"};
    QTest::newRow("student-delete-while-edited")
        << "modifysinfo" << QStringList{} << QStringList{"deleteCommand"}
        << QStringList{"editCommand", "txtTel=222", "updateCommand"} << kConflict << studentTel
        << QStringList{};

    const QString courseName = "select course_Name from course_Info where course_No = '1'";
    QTest::newRow("course-both-edit")
        << "modifycourseinfo" << edit << QStringList{"txtCoursename=甲课", "updateCommand"}
        << QStringList{"txtCoursename=乙课", "updateCommand"} << kConflict << courseName
        << QStringList{"甲课"};
    QTest::newRow("course-delete-while-edited")
        << "modifycourseinfo" << QStringList{} << QStringList{"deleteCommand"}
        << QStringList{"editCommand", "txtCoursename=乙课", "updateCommand"} << kConflict
        << courseName << QStringList{};

    const QString result = "select result from result_Info where student_ID = '1001'";
    // Both values differ from the 90 stored at the start, so the 91 read back shows that A's write
    // went in and B's did not replace it.
    QTest::newRow("result-both-edit")
        << "modifyresult" << edit << QStringList{"txtResult=91", "updateCommand"}
        << QStringList{"txtResult=92", "updateCommand"} << kConflict << result << QStringList{"91"};
    QTest::newRow("result-delete-while-edited")
        << "modifyresult" << QStringList{} << QStringList{"deleteCommand"}
        << QStringList{"editCommand", "txtResult=92", "updateCommand"} << kConflict << result
        << QStringList{};

    // A plan is replaced whole: the later confirmation stands, never a mixture.
    QTest::newRow("plan-both-confirm")
        << "setcourseinfo" << QStringList{"comboGrade>初中二年级", "cmdSet"}
        << QStringList{"listAllcourse#0", "cmdAdd", "cmdModify"}
        << QStringList{"listAllcourse#1", "cmdAdd", "cmdModify"} << QStringLiteral("课程设置成功！")
        << "select course_Name from gradecourse_Info where grade = '初中二年级'"
        << QStringList{"物理", "英语", "英语"};

    // Both forms are filled in while 104 is still free and differ only in who presses Command1
    // first. B must be told that the number is taken, and the query must return one row, not two.
    QTest::newRow("class-same-new-number")
        << "addclassinfo"
        << QStringList{"txtClassno=104", "comboGrade>高中二年级", "txtDirector=赵老师",
                       "txtClassroom=404"}
        << QStringList{"Command1"} << QStringList{"Command1"}
        << QStringLiteral("班号已经存在，请重新输入班号！")
        << "select class_No from class_Info where class_No = '104'" << QStringList{"104"};
    QTest::newRow("course-same-new-number")
        << "addcourseinfo"
        << QStringList{"txtCourseno=3", "txtCoursename=化学", "comboCoursetype>必修",
                       "txtCoursedes=实验"}
        << QStringList{"Command1"} << QStringList{"Command1"}
        << QStringLiteral("课程编号已经存在，请重新输入课程编号！")
        << "select course_No from course_Info where course_No = '3'" << QStringList{"3"};
    // Both forms enter 88, so the score does not tell whose write stands. What counts is that a
    // single row comes back.
    QTest::newRow("result-same-new-key")
        << "addresult"
        << QStringList{"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002",
                       "comboCourse>数学", "txtResult=88"}
        << QStringList{"cmdOk"} << QStringList{"cmdOk"}
        << QStringLiteral("有相同纪录，请重新输入信息!")
        << "select result from result_Info where student_ID = '1002'" << QStringList{"88"};

    // Two score sheets of one class, course and exam: the second save finds the
    // first one's scores and stores none of its own.
    const QStringList sheet = {"comboExamNo=2000期中", "comboClassNo>101", "comboCourse>语文",
                               "cmdLoad"};
    // Reads the whole exam and course, not just the contested student, so that a score stored for
    // someone else on the sheet would show up too.
    const QString sheetScores =
        "select student_ID, result from result_Info where exam_No = '2000期中' and "
        "course_Name = '语文'";
    // Grid row 1 is student 1002, who has no score when both sheets load. A stores 88, so B's 77
    // no longer meets an empty score and is refused; 1001 keeps the 90 it had.
    QTest::newRow("scores-both-new")
        << "classscores" << sheet << QStringList{"gridScores@1=88", "cmdSave"}
        << QStringList{"gridScores@1=77", "cmdSave"}
        << QStringLiteral("学号 1002 的成绩已被其他用户修改，没有保存任何成绩；已重新读取。")
        << sheetScores << QStringList{"1001|90", "1002|88"};
    // Shows that a save is all or nothing. B changes 1001, which A has just set to 91, and also
    // enters 70 for 1002, which nobody else touched. The conflict on 1001 must hold back the 70 as
    // well, so 1002 has no row.
    QTest::newRow("scores-both-change")
        << "classscores" << sheet << QStringList{"gridScores@0=91", "cmdSave"}
        << QStringList{"gridScores@0=92", "gridScores@1=70", "cmdSave"}
        << QStringLiteral("学号 1001 的成绩已被其他用户修改，没有保存任何成绩；已重新读取。")
        << sheetScores << QStringList{"1001|91"};
    // Different courses of one class do not wait for each other or conflict.
    QTest::newRow("scores-other-course")
        << "classscores" << QStringList{"comboExamNo=2000期中", "comboClassNo>101"}
        << QStringList{"comboCourse>语文", "cmdLoad", "gridScores@1=88", "cmdSave"}
        << QStringList{"comboCourse>数学", "cmdLoad", "gridScores@1=66", "cmdSave"}
        << QStringLiteral("已保存 1 个成绩。")
        << "select course_Name, result from result_Info where student_ID = '1002'"
        << QStringList{"数学|66", "语文|88"};
  }

  // Plays one row: both forms are opened and set up, A writes, then B writes from what it loaded
  // earlier. Opening B after A's write would show it the new state and leave nothing to conflict.
  void secondWriter() {
    QFETCH(QString, form);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, told);
    QFETCH(QString, check);
    QFETCH(QStringList, stored);
    StoreSchoolState(*db);
    Held a(MakeForm(form));
    Held b(MakeForm(form));
    Attempt(a.get(), setup);
    Attempt(b.get(), setup);
    boxes->clear();

    Attempt(a.get(), first);
    // A's write has to succeed, or B would meet no conflict and the row would prove nothing.
    // Allowed are success messages, the question asked before a delete, and the count of saved
    // scores.
    for (const QString& text : boxes->texts())
      QVERIFY2(text.contains(QStringLiteral("成功")) || text.startsWith(QStringLiteral("是否")) ||
                   text.startsWith(QStringLiteral("已保存 ")),
               qPrintable(text));
    // Cleared so that A's success message is not taken for one of B's below.
    boxes->clear();
    Attempt(b.get(), second);
    // The texts are joined and searched because B may first see a question, such as the one before
    // a delete, and `told` is only part of what is shown.
    QVERIFY2(boxes->texts().join('\n').contains(told), qPrintable(boxes->texts().join(" / ")));
    // Where B is to be refused, no box may claim success beside the refusal. The plan row and the
    // scores of another course are left out, because there B's own write is meant to succeed.
    if (!told.contains(QStringLiteral("成功")) && !told.startsWith(QStringLiteral("已保存 ")))
      for (const QString& text : boxes->texts())
        QVERIFY2(!text.contains(QStringLiteral("成功")), qPrintable(text));
    QStringList now = StoredRows(*db, check.toStdString());
    QCOMPARE(now, stored);
    ++cases;
  }

  // A form's write of a new key, held between its check and its write while an
  // import of the same key runs: the key is stored once, whoever comes second
  // refuses it, and nobody is told of a failure.
  void writeWhileImportRuns_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("write");  // how the form's write begins
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("csv");
    // Counts the rows holding the contested key; every row of the table expects exactly 1.
    QTest::addColumn<QString>("count");

    // The three rows that change a number wait for an INSERT too, not an UPDATE: that is the
    // statement held back when a browser saves a record under a new key.
    const QString insert = QStringLiteral("INSERT INTO");
    const QString classes = "class_Info.csv";
    // Has the same key as the form's entry but other values. Only the key is counted, so the test
    // does not depend on whose values end up stored.
    const QString newClass = "class_No,Grade,director,classroom\n104,初中一年级,钱,B\n";
    const QString classCount = "select count(*) from class_Info where class_No = '104'";
    const QString courses = "course_Info.csv";
    const QString newCourse = "course_No,course_Name,course_Type,course_Des\n3,物理,必修,x\n";
    const QString courseCount = "select count(*) from course_Info where course_No = '3'";
    const QString students = "student_Info.csv";
    // The line ends in a comma because the ninth column, comment, is empty.
    const QString newStudent =
        "student_ID,student_Name,student_Sex,born_Date,class_No,tele_Number,ru_Date,address,"
        "comment\n1004,另一个,女,2002-01-01,103,1,2008-09-01,x,\n";
    const QString studentCount = "select count(*) from student_Info where student_ID = '1004'";
    QTest::newRow("add-class") << "addclassinfo"
                               << QStringList{"txtClassno=104", "comboGrade>高中二年级",
                                              "txtDirector=赵老师", "txtClassroom=404", "Command1"}
                               << insert << classes << newClass << classCount;
    QTest::newRow("add-course") << "addcourseinfo"
                                << QStringList{"txtCourseno=3", "txtCoursename=化学",
                                               "comboCoursetype>必修", "txtCoursedes=实验",
                                               "Command1"}
                                << insert << courses << newCourse << courseCount;
    QTest::newRow("add-student") << "addsinfo" << QStringList{"txtSID=1004",
                                                              "txtName=新生",
                                                              "comboSex>男",
                                                              "txtBorndate=2002-03-04",
                                                              "comboClassNo>103",
                                                              "txtTel=137",
                                                              "txtRudate=2008-09-01",
                                                              "txtAddress=南路3号",
                                                              "Command1"}
                                 << insert << students << newStudent << studentCount;
    // The key here is exam, student and course together, so the query names all three. The scores
    // differ, 88 on the form and 77 in the file.
    QTest::newRow("add-result")
        << "addresult" << QStringList{"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002",
                                      "comboCourse>数学",       "txtResult=88",     "cmdOk"}
        << insert << "result_Info.csv"
        << "exam_No,student_ID,class_No,course_Name,result\n2000期末,1002,101,数学,77\n"
        << "select count(*) from result_Info where exam_No = '2000期末' and student_ID = '1002' "
           "and course_Name = '数学'";
    // Here the clash comes from an edit: the browser moves an existing class to number 104 while
    // the import adds a new class 104.
    QTest::newRow("class-number-changed")
        << "modifyclassinfo" << QStringList{"editCommand", "txtClassno=104", "updateCommand"}
        << insert << classes << newClass << classCount;
    QTest::newRow("course-number-changed")
        << "modifycourseinfo"
        << QStringList{"editCommand", "txtCourseno=3", "txtCoursedes=实验", "updateCommand"}
        << insert << courses << newCourse << courseCount;
    QTest::newRow("student-number-changed")
        << "modifysinfo" << QStringList{"editCommand", "txtSID=1004", "updateCommand"} << insert
        << students << newStudent << studentCount;
  }

  // The form checks its key, its INSERT is held, and the import of the same key runs in that gap.
  // Without a lock covering both check and write, each side would find the key free and store it.
  void writeWhileImportRuns() {
    QFETCH(QString, form);
    QFETCH(QStringList, steps);
    QFETCH(QString, write);
    QFETCH(QString, file);
    QFETCH(QString, csv);
    QFETCH(QString, count);
    const std::filesystem::path folder = db->folder() / "import";
    std::filesystem::remove_all(folder);
    // The folder is made anew so that it holds only this row's file, since the import is given the
    // folder and not a file name.
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any import reads it.
    std::ofstream(folder / file.toStdString()) << csv.toStdString();
    // The import's ODBC transaction, and on PostgreSQL also the tool's: COPY on a libpq
    // session of its own, meeting the form's key lock there.
    std::vector<import::OpenBulkSession> paths = {{}};
    // The lambda copies `values`, which exists only within this if statement, while the session is
    // opened later, inside the loop.
    if (const data::ConnectionValues values = data::LoadConnectionValues();
        data::UsesPgCopy(values))
      paths.push_back([values] { return std::make_unique<data::PgBulkWriteSession>(values); });
    // Often enough for the unlocked paths to have stored the key twice in every run.
    for (int run = 0; run < 2 * static_cast<int>(paths.size()); ++run) {
      // Takes the paths in turn, so each is tried twice: one path gives runs 0 and 1, two paths
      // give four runs using 0, 1, 0, 1.
      const import::OpenBulkSession& open = paths[run % paths.size()];
      // The previous run left the contested key stored, so the school is put back first, and the
      // form is opened after that to load the restored state.
      RestoreSchoolState(*db);
      Held a(MakeForm(form));
      boxes->clear();
      std::string failure;
      {
        // Exceptions are caught here and kept as text, so that a failing import is reported by the
        // comparison after the block instead of escaping from the callback.
        const auto importing = [&] {
          try {
            // The import opens its own connection, so it meets the form's locks as a separate
            // session would.
            data::odbc::Connection connection(db->connectionString());
            import::ImportTables(connection, folder, false, open);
          } catch (const std::exception& error) {
            failure = error.what();
          }
        };
        // `held` must exist before the form's steps begin, to catch their INSERT, and is destroyed
        // at the end of the block, before `failure` is read.
        RunWhileHeld held(write.toStdString(), importing, std::chrono::milliseconds(700));
        Attempt(a.get(), steps);
      }
      // Finding the key already taken must not surface as an exception: the import is expected to
      // finish normally even when the form got there first.
      QCOMPARE(failure, std::string());
      // Any box other than a success message fails the run, including a database error or a
      // refusal because the import took the key first.
      for (const QString& text : boxes->texts())
        QVERIFY2(text.contains(QStringLiteral("成功")), qPrintable(text));
      // 2 would mean that both sides stored the key, 0 that neither did.
      QCOMPARE(StoredRows(*db, count.toStdString()), QStringList{"1"});
    }
    ++cases;
  }

  // A result added on its form, held between check and write while a score sheet
  // of the same exam, class and course saves that student's score: one is stored.
  void addResultWhileSheetSaves() {
    // Exam, class and course, matching what the form below selects, so that both sides aim at the
    // same result.
    const data::SheetKey sheet{"2000期末", "101", "数学"};
    for (int run = 0; run < 2; ++run) {
      RestoreSchoolState(*db);
      // Read before the form writes, so the sheet still takes student 1002 as having no score when
      // it saves.
      const std::vector<data::SheetRow> rows = data::ReadSheet(sheet);
      std::size_t row = 0;
      while (row < rows.size() && rows[row].studentId != "1002") ++row;
      // `row` is used below as the index of the changed score, so the search must not have run
      // past the end.
      QVERIFY(row < rows.size());
      Held a(MakeForm(QStringLiteral("addresult")));
      std::string failure;
      {
        const auto saving = [&] {
          try {
            // Changes a single score, giving 77 to the student at `row`. Whether it is stored or
            // refused is not checked here; only an exception counts as a failure, and the row
            // count afterwards settles the rest.
            data::SaveScores(sheet, rows, {{row, "77"}});
          } catch (const std::exception& error) {
            failure = error.what();
          }
        };
        RunWhileHeld held("INSERT INTO", saving, std::chrono::milliseconds(700));
        Attempt(a.get(), {"comboExamtype>2000期末", "comboClassno>101", "comboSID>1002",
                          "comboCourse>数学", "txtResult=88", "cmdOk"});
      }
      QCOMPARE(failure, std::string());
      // Either 88 or 77 may stand, but only one row for this exam, student and course.
      QCOMPARE(StoredRows(*db,
                          "select count(*) from result_Info where exam_No = '2000期末' and "
                          "student_ID = '1002' and course_Name = '数学'"),
               QStringList{"1"});
    }
    ++cases;
  }

  // B logs in while A changes the password: before the change only the old one
  // lets B in, afterwards only the new one.
  void loginWhilePasswordChanges() {
    StoreSchoolState(*db);
    CurrentUserName() = QStringLiteral("admin");
    Held a(MakeForm(QStringLiteral("modifyuserinfo")));
    // Types the new password twice without confirming, so the login that follows falls between
    // entry and change.
    Attempt(a.get(), {"Text1_1=new pw", "Text1_2=new pw"});
    QVERIFY(LogsIn(QStringLiteral("admin"), QStringLiteral("secret!")));
    // The current user is shared state rather than part of the form, so it is set again after the
    // login and before cmdOK, keeping the change on admin.
    CurrentUserName() = QStringLiteral("admin");
    boxes->clear();
    Attempt(a.get(), {"cmdOK"});
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("密码修改成功！")});
    boxes->clear();
    // The old password must stop working at once, with the ordinary wrong-password message and
    // nothing else; the boxes were cleared so that the exact comparison holds.
    QVERIFY(!LogsIn(QStringLiteral("admin"), QStringLiteral("secret!")));
    QCOMPARE(boxes->texts(), QStringList{kWrongPassword});
    QVERIFY(LogsIn(QStringLiteral("admin"), QStringLiteral("new pw")));
    // The new password must not stand as plain text in the user table, even though it now logs in.
    QVERIFY(!UsersHoldText(*db, QStringLiteral("new pw")));
    ++cases;
  }
};

// Supplies main() and runs the private slots as tests. The moc file is included after it because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TwoStaffTest)
#include "two_staff_test.moc"
