// The score sheet: its lists, the checks of 读取名单 and 保存成绩 in order, entry
// from the keyboard and by pasting a column, the range confirmation, a save that
// meets another user's change, a failed commit, and a class of 500 students whose
// rows the other result forms read as their own.

#include "forms/results/frm_classscores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include "data/fault_injection.h"
#include "data/roles.h"
#include "forms/common/fixed_lists.h"
#include "forms/common/result_grid.h"
#include "forms/results/frm_inquireresult.h"
#include "forms/results/frm_modifyresult.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/forms/score_sheet_driver.h"
#include "tests/support/failing_commits.h"
#include "tests/support/gui.h"

using velmora::frmClassScores;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// Title of the window and caption of the boxes that report a save or ask about the score range.
// Refusals are captioned 警告 instead.
const QString kCaption = QStringLiteral("按班级录入成绩");
const QString kNothingToSave = QStringLiteral("没有需要保存的成绩。");
// This text and kConflicted are the fourth part of a line from SheetRows, after number, name and
// score. A student without a note has three parts, as in "1001|张三|80".
const QString kChanged = QStringLiteral("已修改");
const QString kConflicted = QStringLiteral("已被其他用户修改");
// The order matters: picking the class fills the course list, from which the next step picks 语文.
// The exam is typed, which needs no list.
const QStringList kLoad = {"comboExamNo=2000期中", "comboClassNo>101", "comboCourse>语文",
                           "cmdLoad"};
// Limited to the course that kLoad chooses, with the columns in the order in which the expected
// strings are written.
const std::string kResults =
    "select exam_No, student_ID, student_Name, class_No, course_Name, result from result_Info "
    "where course_Name = '语文'";

// An empty string must give no entries at all, because QString::split would return one empty
// string and the test would then empty the first cell. A single comma still gives two empty
// entries, which is how a test asks for two cells to be cleared.
QStringList split(const QString& joined) {
  return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
}

}  // namespace

// Most tests start from openLoaded(), which leaves the sheet of class 101 in 语文 on screen. They
// then type or paste scores, save, and compare three things: the boxes shown, the lines of the
// sheet, and the stored rows. Checking the sheet and the table separately shows whether entries
// survive when nothing was written.
class ClassScoresTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadListsExamsClassesAndPlanCourses() {
    StoreSchool(*db);
    // 2002期中 is stored twice and before 1999期末, yet the list is expected to show it once and after
    // 1999期末. 2000期中 adds no entry, as the fixed list has it already.
    StoreRows(*db, kInsertResult,
              {{"2002期中", "1001", "张三", "101", "语文", "80"},
               {"1999期末", "1001", "张三", "101", "语文", "81"},
               {"2002期中", "1002", "李四", "101", "语文", "82"},
               {"2000期中", "1002", "李四", "101", "数学", "83"}});
    auto form = open();
    QCOMPARE(form->windowTitle(), kCaption);
    QCOMPARE(Items(form.get(), QStringLiteral("comboExamNo")),
             (velmora::ExamNumbers() + QStringList{"1999期末", "2002期中"}));
    QCOMPARE(Items(form.get(), QStringLiteral("comboClassNo")), kClassNumbers);
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), QStringList());
    // Typed, a class is no pick until the box is left, and then only a class of the list.
    Perform(form.get(), {"comboClassNo=101"});
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), QStringList());
    // Moving the focus to another box is what makes the typed class count; until this line the
    // course list is still empty.
    Control(form.get(), QStringLiteral("comboExamNo"))->setFocus();
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), (QStringList{"语文", "数学"}));
    // Class 9 is not in the list, so leaving the box must not count as a pick, and the course
    // typed by hand has to survive it.
    Perform(form.get(), {"comboClassNo=9", "comboCourse=物理"});
    Control(form.get(), QStringLiteral("comboExamNo"))->setFocus();
    QCOMPARE(Texts(form.get(), {"comboCourse"}), QStringLiteral("物理"));
    Perform(form.get(), {"comboClassNo>101"});
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), (QStringList{"语文", "数学"}));
    // Going from one listed class to another replaces the courses instead of adding to them.
    Perform(form.get(), {"comboClassNo>102"});
    QCOMPARE(Items(form.get(), QStringLiteral("comboCourse")), (QStringList{"英语", "物理"}));
    for (const auto& [label, field] :
         {std::pair{"Label1", "comboExamNo"}, std::pair{"Label2", "comboClassNo"},
          std::pair{"Label3", "comboCourse"}})
      QCOMPARE(Control<QLabel>(form.get(), label)->buddy(), Control(form.get(), field));
    QVERIFY(boxes->boxes().isEmpty());
  }

  // Each row leaves one box blank and fills the other two, so the message can come from one check
  // only. Text made of blanks counts as blank. In blank-class the course is typed, since no class
  // has been picked to fill its list.
  void loadRefusals_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank-exam") << QStringList{"comboExamNo=  ", "comboClassNo>101",
                                               "comboCourse>语文"}
                                << "请输入考试编号！"
                                << "comboExamNo";
    QTest::newRow("blank-class") << QStringList{"comboExamNo=2000期中",
                                                "comboClassNo= ", "comboCourse=语文"}
                                 << "请选择班号！"
                                 << "comboClassNo";
    QTest::newRow("blank-course") << QStringList{"comboExamNo=2000期中", "comboClassNo>101"}
                                  << "请选择课程！"
                                  << "comboCourse";
  }
  void loadRefusals() {
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    StoreSchool(*db);
    auto form = open();
    Perform(form.get(), steps + QStringList{"cmdLoad"});
    // The focus must have moved from the button to the box that needs correcting.
    QCOMPARE(FocusName(), focus);
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().front().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().front().icon, MessageBoxRequest::Icon::Exclamation);
    // A refused load leaves no students and no summary behind.
    QCOMPARE(SheetRows(form.get()), QStringList());
    QCOMPARE(summary(form.get()), QString());
  }

  void loadShowsStoredScoresTrimmedKeyAndDuplicates() {
    StoreSchool(*db);
    // The two numbers show that students are ordered as text: 0999, 1001, 10010, 1002. Ordered by
    // value, 10010 would come last.
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"10010", "赵六", "101"}, {"0999", "钱七", "101"}});
    // Student 1002 has two scores for the same exam and course. The result of 1003 belongs to
    // class 102 and that of 0999 to another exam, so neither may show up as a score on the sheet.
    StoreRows(*db, kInsertResult,
              {{"2000期中", "1002", "李四", "101", "语文", "70"},
               {"2000期中", "1002", "李四", "101", "语文", "71"},
               {"2000期中", "1001", "张三", "101", "语文", "80"},
               {"2000期中", "1003", "王五", "102", "语文", "90"},
               {"2000期末", "0999", "钱七", "101", "语文", "60"}});
    auto form = open();
    // All three boxes carry stray blanks, and the stored keys have none. The sheet is found only
    // if the values are trimmed before the read.
    Perform(form.get(),
            {"comboExamNo= 2000期中 ", "comboClassNo= 101", "comboCourse=语文 ", "cmdLoad"});
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(SheetRows(form.get()),
             (QStringList{"0999|钱七|", "1001|张三|80", "10010|赵六|", "1002|李四|70|有重复成绩"}));
    // The two scores counted are those of 1001 and 1002. A student with duplicates counts once,
    // and the sheet shows the first of the two, 70.
    QCOMPARE(summary(form.get()),
             QStringLiteral(
                 "共 4 名学生，已有 2 个成绩。其中 1 人有重复成绩，请在“修改成绩信息”中处理。"));
    // Neither typing nor Delete touches a duplicate's cell.
    TypeScores(form.get(), 3, {"99", ""});
    QCOMPARE(SheetRows(form.get()).at(3), QStringLiteral("1002|李四|70|有重复成绩"));

    // A class without students is a successful read with its own summary text, not a refusal, so
    // no box is expected for it.
    Perform(form.get(), {"comboClassNo>103", "comboCourse=语文", "cmdLoad"});
    QCOMPARE(SheetRows(form.get()), QStringList());
    QCOMPARE(summary(form.get()), QStringLiteral("该班没有学生。"));
  }

  void keyboardEntryDownAColumn() {
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    QCOMPARE(summary(form.get()), QStringLiteral("共 2 名学生，已有 1 个成绩。"));
    QCOMPARE(CurrentSheetRow(form.get()), 0);
    // One entry replaces a stored score and the other fills an empty cell, so the save has to do
    // both an update and an insert. The blanks around 75 stay visible in the sheet until the save
    // trims them.
    TypeScores(form.get(), 0, {"90", " 75 "});
    QCOMPARE(SheetRows(form.get()),
             (QStringList{"1001|张三|90|" + kChanged, "1002|李四| 75 |" + kChanged}));
    // Down, like Enter, ends the entry and goes on; the last student stays current.
    QCOMPARE(CurrentSheetRow(form.get()), 1);
    // Tab leaves the sheet for the buttons below it, from any student.
    ScoreGrid(form.get())->setFocus();
    // Column 2 holds the scores. Starting from the first student shows that Tab leaves the grid at
    // once and does not move on to the next cell.
    ScoreGrid(form.get())->setCurrentIndex(ScoreGrid(form.get())->model()->index(0, 2));
    QTest::keyClick(ScoreGrid(form.get()), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdSave"));
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
    QCOMPARE(boxes->boxes().front().caption, kCaption);
    QCOMPARE(boxes->boxes().front().icon, MessageBoxRequest::Icon::Information);
    QCOMPARE(StoredRows(*db, kResults),
             (QStringList{"2000期中|1001|张三|101|语文|90", "2000期中|1002|李四|101|语文|75"}));
    // After a save the notes are gone and the sheet shows the trimmed values, the same ones that
    // are now stored.
    QCOMPARE(SheetRows(form.get()), (QStringList{"1001|张三|90", "1002|李四|75"}));
    QCOMPARE(summary(form.get()), QStringLiteral("共 2 名学生，已有 2 个成绩。"));

    // A row the sheet wrote is changed in place by the next save.
    boxes->clear();
    ScoreGrid(form.get())->setFocus();
    ScoreGrid(form.get())->setCurrentIndex(ScoreGrid(form.get())->model()->index(1, 2));
    // The first key goes to the grid and opens the editor, which then has the focus, so the second
    // key must be sent to the focus widget. The new text replaces the 75 in the cell: the stored
    // result is 66.
    QTest::keyClicks(ScoreGrid(form.get()), QStringLiteral("6"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Click(form.get(), QStringLiteral("cmdSave"));
    // The count covers changed cells only, so the 90 saved before is not written again.
    QCOMPARE(boxes->texts(), QStringList{"已保存 1 个成绩。"});
    QCOMPARE(StoredRows(*db, kResults),
             (QStringList{"2000期中|1001|张三|101|语文|90", "2000期中|1002|李四|101|语文|66"}));
  }

  // The class has four students, 1001, 1002, 1004 and 1005, and the expected scores are listed in
  // that order. Apart from skips-duplicate, the rows begin with 80 stored for 1001. A refused
  // paste must leave "80,,,", which shows that nothing is pasted in part.
  void pasteOfAColumn_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("scores");   // the 成绩 column afterwards
    QTest::addColumn<QString>("refusal");  // the warning, empty when pasted
    // Filled in with the number of lines and the number of students from the current row to the
    // end. From row 2 of four students there are 2 left, so four lines are refused. The break
    // after the last line adds no fifth one.
    const QString tooLong =
        QStringLiteral("粘贴了 %1 行，但从当前学生往下只有 %2 个学生，没有粘贴。");
    const QString unmatched = QStringLiteral("请只复制成绩一列，或学号和成绩两列。");
    QTest::newRow("crlf-trailing-break") << 1 << "61\r\n62\r\n63\r\n"
                                         << "80,61,62,63"
                                         << "";
    QTest::newRow("lf-no-trailing-break") << 0 << "51\n52"
                                          << "51,52,,"
                                          << "";
    QTest::newRow("longer-than-the-rest-of-the-class") << 2 << "71\n72\n73\n74\n"
                                                       << "80,,," << tooLong.arg(4).arg(2);
    QTest::newRow("one-line-too-many") << 0 << "1\n2\n3\n4\n5"
                                       << "80,,," << tooLong.arg(5).arg(4);
    // A line that falls on a duplicate is used up but not entered: 1 goes to 1001, 2 is dropped
    // and 1002 keeps its 70, and 3 goes to 1004.
    QTest::newRow("skips-duplicate") << 0 << "1\n2\n3\n"
                                     << "1,70,3,"
                                     << "";
    // By number, wherever the current cell is; the last column is the score.
    QTest::newRow("numbers-and-scores") << 3 << "1005\t55\r\n1002\t66\r\n"
                                        << "80,66,,55"
                                        << "";
    // The blanks around 1004 are ignored, the name in the middle is not used, and the second line,
    // made of empty cells, is passed over without a message.
    QTest::newRow("numbers-name-and-score") << 0 << " 1004 \t赵六\t44\n\t\n"
                                            << "80,,44,"
                                            << "";
    // Two numbers are unknown and the first is named. The line for 1002 is valid and comes
    // earlier, but its 66 must not be entered either, so the whole text has to be checked before
    // any cell changes.
    QTest::newRow("number-not-in-the-class")
        << 0 << "1002\t66\n2001\t67\n3001\t68\n"
        << "80,,," << QStringLiteral("学号 2001 不在这个班，没有粘贴。");
    // The first column holds no student numbers, so the text matches neither accepted shape. The
    // row after this one shows that a heading line spoils an otherwise valid copy in the same way.
    QTest::newRow("name-and-score") << 0 << "张三\t90\n李四\t91\n"
                                    << "80,,," << unmatched;
    QTest::newRow("titles-copied-too") << 0 << "学号\t成绩\n1002\t91\n"
                                       << "80,,," << unmatched;
  }
  void pasteOfAColumn() {
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    QFETCH(QString, scores);
    QFETCH(QString, refusal);
    StoreSchool(*db);
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"1004", "赵六", "101"}, {"1005", "钱七", "101"}});
    QList<QStringList> results = {{"2000期中", "1001", "张三", "101", "语文", "80"}};
    // For this row 1001 has no score and 1002 has two. currentDataTag returns a C string, and
    // comparing with a QByteArray compares the characters rather than the pointers.
    if (QTest::currentDataTag() == QByteArray("skips-duplicate"))
      results = {{"2000期中", "1002", "李四", "101", "语文", "70"},
                 {"2000期中", "1002", "李四", "101", "语文", "71"}};
    StoreRows(*db, kInsertResult, results);
    auto form = open();
    Perform(form.get(), kLoad);
    PasteScores(form.get(), row, clipboard);
    QStringList shown;
    // Takes the third part of each line, the score, so the notes about changes and duplicates do
    // not enter into the comparison.
    for (const QString& line : SheetRows(form.get())) shown << line.section(QLatin1Char('|'), 2, 2);
    QCOMPARE(shown.join(QLatin1Char(',')), scores);
    QCOMPARE(boxes->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
  }

  // The boxes name another sheet than the one read: 保存成绩 refuses, stores nothing
  // and keeps the entries; the label above the grid names the sheet read.
  void saveRefusedWhenTheBoxesNoLongerShowTheSheet_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("refused");
    QTest::newRow("class-picked") << QStringList{"comboClassNo>102"} << true;
    QTest::newRow("exam-typed") << QStringList{"comboExamNo=2000期末"} << true;
    QTest::newRow("course-typed") << QStringList{"comboCourse=数学"} << true;
    QTest::newRow("course-emptied") << QStringList{"comboCourse="} << true;
    // Blanks around the exam do not make it another sheet, so this save must go through. It keeps
    // the comparison from being stricter than the load, which trims as well.
    QTest::newRow("same-with-blanks") << QStringList{"comboExamNo= 2000期中 "} << false;
  }
  void saveRefusedWhenTheBoxesNoLongerShowTheSheet() {
    QFETCH(QStringList, steps);
    QFETCH(bool, refused);
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    QCOMPARE(Control<QLabel>(form.get(), QStringLiteral("lblSheet"))->text(),
             QStringLiteral("2000期中 101 班 语文"));
    // Both students get an entry, so there is something to save and the refusal cannot be mistaken
    // for the message about nothing to save.
    PasteScores(form.get(), 0, QStringLiteral("1001\t91\n1002\t92\n"));
    const QStringList entered = SheetRows(form.get());
    Perform(form.get(), steps);
    Click(form.get(), QStringLiteral("cmdSave"));
    if (!refused) {
      QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
      return;
    }
    QCOMPARE(boxes->texts(), QStringList{"考试、班级或课程已改变，请重新读取名单。"});
    QCOMPARE(boxes->boxes().front().caption, QStringLiteral("警告"));
    QCOMPARE(StoredRows(*db, "select result from result_Info"), QStringList{"80"});
    QCOMPARE(SheetRows(form.get()), entered);
    QCOMPARE(Control<QLabel>(form.get(), QStringLiteral("lblSheet"))->text(),
             QStringLiteral("2000期中 101 班 语文"));
  }

  // 缺考, 缓考 and 免考 are taken besides numbers, stored as marked, never out of range.
  void marksOfAbsentAndExcusedStudents() {
    StoreSchool(*db);
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"1004", "赵六", "101"}, {"1005", "钱七", "101"}});
    auto form = open();
    Perform(form.get(), kLoad);
    // The second mark has blanks around it and is stored without them. That one box appears after
    // the save also shows that no mark led to a question about the range.
    PasteScores(form.get(), 0, QStringLiteral("缺考\n 缓考 \n免考\n88\n"));
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 4 个成绩。"});
    QCOMPARE(StoredRows(*db, "select student_ID, result from result_Info"),
             (QStringList{"1001|缺考", "1002|缓考", "1004|免考", "1005|88"}));
    boxes->clear();
    // A text that merely resembles 缺考 gets the same refusal as any other entry that is not a
    // number.
    PasteScores(form.get(), 0, QStringLiteral("缺席"));
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"学号 1001 的成绩请输入数字！"});
  }

  void keyboardReachesEitherEndOfTheClass() {
    StoreSchool(*db);
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"1004", "赵六", "101"}, {"1005", "钱七", "101"}});
    auto form = open();
    Perform(form.get(), kLoad);
    // After a load the user can type at once: the grid has the focus and the first student's score
    // is current.
    QCOMPARE(FocusName(), QStringLiteral("gridScores"));
    QCOMPARE(ScoreGrid(form.get())->currentIndex().column(), 2);
    QCOMPARE(CurrentSheetRow(form.get()), 0);
    // Ctrl+End and Ctrl+Home normally lead to the corner cells of a table. Here they must change
    // the row and stay in column 2, or the next key typed would not land in a score.
    QTest::keyClick(ScoreGrid(form.get()), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(CurrentSheetRow(form.get()), 3);
    QCOMPARE(ScoreGrid(form.get())->currentIndex().column(), 2);
    QTest::keyClick(ScoreGrid(form.get()), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(CurrentSheetRow(form.get()), 0);
    QCOMPARE(ScoreGrid(form.get())->currentIndex().column(), 2);
  }

  void saveRefusals_data() {
    QTest::addColumn<QString>("scores");   // typed from the first student down
    QTest::addColumn<QString>("message");  // empty: the save goes ahead
    QTest::addColumn<int>("current");      // the current row afterwards
    QTest::newRow("nothing-typed") << "" << kNothingToSave << 0;
    // The test replaces this list with its own steps: 5 is typed for 1002, 80 is typed over the
    // stored 80, and the 5 is emptied again. Each cell ends up equal to what is stored, so there
    // is nothing to save, even though both were edited.
    QTest::newRow("typed-then-emptied") << "80,5" << kNothingToSave << 1;
    // The comma empties both cells. 1002 had no score, so the refusal concerns 1001 alone, and the
    // current row goes back from 1 to 0 to show it.
    QTest::newRow("stored-score-cleared")
        << ","
        << "学号 1001 的成绩不能清空，删除成绩请用“修改成绩信息”。" << 0;
    // Blanks count as clearing a stored score. The x typed for 1002 is wrong too, but students are
    // checked from the top and the first problem ends the save.
    QTest::newRow("stored-score-blanked")
        << "   ,x"
        << "学号 1001 的成绩不能清空，删除成绩请用“修改成绩信息”。" << 0;
    QTest::newRow("letter-in-score") << "80,9o"
                                     << "学号 1002 的成绩请输入数字！" << 1;
    QTest::newRow("first-refusal-wins") << "8 0,x"
                                        << "学号 1001 的成绩请输入数字！" << 0;
  }
  void saveRefusals() {
    QFETCH(QString, scores);
    QFETCH(QString, message);
    QFETCH(int, current);
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    QStringList typed = split(scores);
    // Typed into 1002's empty cell and emptied again.
    if (QTest::currentDataTag() == QByteArray("typed-then-emptied")) {
      TypeScores(form.get(), 1, {"5"});
      typed = {"80", ""};
    }
    TypeScores(form.get(), 0, typed);
    // Taken after the typing, so the comparison below shows that a refused save leaves the entries
    // and their notes untouched.
    const QStringList before = SheetRows(form.get());
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(StoredRows(*db, kResults), QStringList{"2000期中|1001|张三|101|语文|80"});
    QCOMPARE(SheetRows(form.get()), before);
    QCOMPARE(CurrentSheetRow(form.get()), current);
    // A refusal that names a student returns the focus to the grid for the correction. With
    // nothing to save there is no cell to correct, and the focus is left unchecked.
    if (message != kNothingToSave) QCOMPARE(FocusName(), QStringLiteral("gridScores"));
  }

  // One log row per result written or changed, by whoever saved, in the save's
  // transaction: a log row that cannot be written leaves every score as it was.
  void eachResultLeavesItsLogRow_data() {
    QTest::addColumn<bool>("logFails");
    QTest::addColumn<bool>("teacher");
    QTest::newRow("logged") << false << false;
    QTest::newRow("by-a-teacher") << false << true;
    QTest::newRow("log-row-fails") << true << false;
  }
  void eachResultLeavesItsLogRow() {
    QFETCH(bool, logFails);
    QFETCH(bool, teacher);
    // Set before the save, because the log rows are expected to carry this user. The teacher row
    // shows that the same entries are written for that role.
    velmora::data::SetActingUser(
        teacher ? velmora::data::Actor{"teacher", velmora::data::Role::Teacher}
                : velmora::data::Actor{"staff", velmora::data::Role::Registrar});
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    TypeScores(form.get(), 0, {"90", "75"});
    if (logFails)
      velmora::data::fault::SetHook([](velmora::data::fault::Step step, std::string_view sql) {
        // Only the insert into the log is made to fail; the statements that write the scores run
        // as usual. Any score missing afterwards was therefore undone by the transaction.
        return step == velmora::data::fault::Step::Execute &&
                       sql.starts_with("insert into change_Log")
                   ? std::optional<std::string>("HY000")
                   : std::nullopt;
      });
    Click(form.get(), QStringLiteral("cmdSave"));
    // The hook and the acting user outlive this test, and a failed QCOMPARE returns at once. Both
    // are reset before the first check so that a failure here cannot spill over into the tests
    // that follow.
    velmora::data::fault::SetHook({});
    velmora::data::SetActingUser({});

    const auto logged = db->rows(
        "select user_ID, table_Name, row_Key, action, old_Values, new_Values from change_Log "
        "order by change_No");
    // The stored 80 is the evidence here: the new 90 for 1001 must not stay without its log row.
    if (logFails) {
      QVERIFY(logged.empty());
      QCOMPARE(StoredRows(*db, kResults), QStringList{"2000期中|1001|张三|101|语文|80"});
      return;
    }
    QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
    const std::string user = teacher ? "teacher" : "staff";
    // A changed result logs the old value and then the pair "80 → 90". A new one has no old values
    // and lists its six columns. The row key joins exam, student and course with slashes, and the
    // rows follow the order of the students.
    QCOMPARE(
        logged,
        (std::vector<Row>{
            {user, "result_Info", "2000期中/1001/语文", "修改", "result: 80", "result: 80 → 90"},
            {user, "result_Info", "2000期中/1002/语文", "添加", "",
             "exam_No: 2000期中\nstudent_ID: 1002\nstudent_Name: 李四\nclass_No: "
             "101\ncourse_Name: 语文\nresult: 75"},
        }));
  }

  void numericTestOfTheAddForm() {
    auto form = openLoaded();
    // Exponents, a leading plus sign and a missing leading zero count as numbers. The text is
    // stored as typed apart from the outer blanks, so 1e1 does not become 10. Both values lie
    // between 0 and 100, so no question comes up.
    TypeScores(form.get(), 0, {"1e1", " +.5 "});
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
    QCOMPARE(StoredRows(*db, kResults),
             (QStringList{"2000期中|1001|张三|101|语文|1e1", "2000期中|1002|李四|101|语文|+.5"}));
  }

  void rangeConfirmation_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancel-writes-nothing") << false;
    QTest::newRow("ok-saves") << true;
  }
  void rangeConfirmation() {
    QFETCH(bool, ok);
    StoreSchool(*db);
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"1004", "赵六", "101"}});
    auto form = open();
    Perform(form.get(), kLoad);
    // 100 is the upper limit and still in range; 100.5 and -1 are not, which makes the 2 in the
    // question. It names the first of them, without the blanks typed around it.
    TypeScores(form.get(), 0, {"100", " 100.5 ", "-1"});
    // Moves the current row away from the last entry, so that finding it at 1 afterwards shows
    // that the save went to the student in question.
    ScoreGrid(form.get())->setCurrentIndex(ScoreGrid(form.get())->model()->index(0, 2));
    // The answer must be set before the click, because the question is asked and answered while
    // the click is still being handled.
    boxes->answerNext(ok);
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->boxes().front().text,
             QStringLiteral("学号 1002 的成绩 100.5 不在 0～100 之间（共 2 个），确定保存吗？"));
    QCOMPARE(boxes->boxes().front().buttons, MessageBoxRequest::Buttons::OkCancelSafe);
    QCOMPARE(boxes->boxes().front().caption, kCaption);
    QCOMPARE(CurrentSheetRow(form.get()), 1);
    // Cancelling keeps the entries marked as changed, so the user can correct them and save again.
    if (!ok) {
      QCOMPARE(boxes->boxes().size(), 1);
      QCOMPARE(StoredRows(*db, kResults), QStringList());
      QCOMPARE(SheetRows(form.get()).at(2), "1004|赵六|-1|" + kChanged);
      return;
    }
    // The first box was the question. All three scores are saved, including the one that was in
    // range.
    QCOMPARE(boxes->texts().at(1), QStringLiteral("已保存 3 个成绩。"));
    QCOMPARE(StoredRows(*db, kResults).size(), 3);
  }

  // The sheet was read with 80 for 1001 and nothing for 1002, and the user typed 90 and 70. Each
  // row lets the other user alter one of the two results, so one entry conflicts and the other is
  // kept.
  void conflictFromASecondConnection_data() {
    QTest::addColumn<QString>("other");    // what another user does after 读取名单
    QTest::addColumn<QString>("student");  // the first conflicting student
    QTest::addColumn<QStringList>("sheet");
    QTest::addColumn<int>("stored");  // results after the second save
    QTest::newRow("score-changed")
        << "update result_Info set result = '85' where student_ID = '1001'"
        << "1001" << QStringList{"1001|张三|85|" + kConflicted, "1002|李四|70|" + kChanged} << 2;
    // A result that has disappeared is a conflict as well. The sheet shows the cell empty, and the
    // second save writes just 1002, which leaves one stored result.
    QTest::newRow("result-deleted")
        << "delete from result_Info where student_ID = '1001'"
        << "1001" << QStringList{"1001|张三||" + kConflicted, "1002|李四|70|" + kChanged} << 1;
    // 1002 had no result when the sheet was read. The save must notice the new one instead of
    // inserting a second row for the same exam and course.
    QTest::newRow("result-added")
        << "insert into result_Info values ('2000期中', '1002', '李四', '101', '语文', '60')"
        << "1002" << QStringList{"1001|张三|90|" + kChanged, "1002|李四|60|" + kConflicted} << 2;
  }
  void conflictFromASecondConnection() {
    QFETCH(QString, other);
    QFETCH(QString, student);
    QFETCH(QStringList, sheet);
    QFETCH(int, stored);
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    TypeScores(form.get(), 0, {"90", "70"});
    db->execute(other.toStdString());
    // Read after the other user's statement, so the comparison shows that the refused save wrote
    // nothing, not even the entry without a conflict.
    const QStringList before = StoredRows(*db, kResults);
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(
        boxes->texts(),
        QStringList{"学号 " + student + " 的成绩已被其他用户修改，没有保存任何成绩；已重新读取。"});
    QCOMPARE(StoredRows(*db, kResults), before);
    QCOMPARE(SheetRows(form.get()), sheet);

    // The second save writes only the entry that was kept.
    boxes->clear();
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 1 个成绩。"});
    QCOMPARE(StoredRows(*db, kResults).size(), stored);
    // Two bars mean three parts and therefore no note: after the second save both the changed mark
    // and the conflict mark are gone.
    for (const QString& row : SheetRows(form.get()))
      QVERIFY2(row.count(QLatin1Char('|')) == 2, qPrintable(row));
  }

  void failedCommitKeepsTheEntries() {
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    TypeScores(form.get(), 0, {"90", "70"});
    const QStringList entered = SheetRows(form.get());
    {
      // Commits fail until this object goes out of scope at the closing brace. The save after the
      // block then succeeds with the entries that were kept.
      FailingCommits failing(*db, "result_Info");
      Click(form.get(), QStringLiteral("cmdSave"));
      QCOMPARE(boxes->boxes().size(), 1);
      const QString text = boxes->texts().front();
      // The box has to give the database's own message first and end with the statement that
      // nothing was saved.
      QVERIFY2(text.contains(QString::fromStdString(failing.message())), qPrintable(text));
      QVERIFY2(text.endsWith(QStringLiteral("\n没有保存任何成绩。")), qPrintable(text));
      QCOMPARE(boxes->boxes().front().caption, QStringLiteral("警告"));
    }
    QCOMPARE(StoredRows(*db, kResults), QStringList{"2000期中|1001|张三|101|语文|80"});
    QCOMPARE(SheetRows(form.get()), entered);
    boxes->clear();
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
  }

  // The scores were stored but could not be read again: the sheet shows them as
  // stored, so the next save neither writes them twice nor takes them for another
  // user's change.
  void failedReadAfterASaveKeepsTheSheetTrue() {
    auto form = openLoaded({{"2000期中", "1001", "张三", "101", "语文", "80"}});
    TypeScores(form.get(), 0, {"90", "70"});
    {
      // The save needs a connection of its own, so connecting may fail only once a commit has been
      // reached. The flag separates the two: the commit sets it and goes through, and the next
      // connect, for reading the sheet again, fails.
      bool committed = false;
      velmora::data::fault::SetHook([&committed](velmora::data::fault::Step step,
                                                 std::string_view) -> std::optional<std::string> {
        if (step == velmora::data::fault::Step::Commit) committed = true;
        if (committed && step == velmora::data::fault::Step::Connect) return "08001";
        return std::nullopt;
      });
      Click(form.get(), QStringLiteral("cmdSave"));
      // The hook holds a reference to committed, so it has to be removed before the flag goes out
      // of scope.
      velmora::data::fault::SetHook({});
    }
    // Two boxes in this order: the scores are reported as saved, and then the failed read is
    // reported separately.
    QCOMPARE(boxes->texts().size(), 2);
    QCOMPARE(boxes->texts().front(), QStringLiteral("已保存 2 个成绩。"));
    QVERIFY2(boxes->texts().back().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().back()));
    QCOMPARE(SheetRows(form.get()).mid(0, 2), QStringList({"1001|张三|90", "1002|李四|70"}));

    boxes->clear();
    // 1002 goes from 70 to 75. The sheet must know 70 as the stored score, or this save would
    // insert a second result or report a conflict. The unchanged 90 is not counted.
    TypeScores(form.get(), 1, {"75"});
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 1 个成绩。"});
    QCOMPARE(StoredRows(*db, kResults),
             QStringList({"2000期中|1001|张三|101|语文|90", "2000期中|1002|李四|101|语文|75"}));
  }

  // A number that student_Info holds twice gets one result: its second row takes no
  // entry, by typing or by pasting.
  void aRepeatedStudentNumberTakesOneScore() {
    // Stored before openLoaded() adds the school, so 张三二 is the first of the two students numbered
    // 1001 and the one that takes the score.
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"1001", "张三二", "101"}});
    auto form = openLoaded();
    QCOMPARE(SheetRows(form.get()).mid(0, 2), QStringList({"1001|张三二|", "1001|张三||学号重复"}));
    // The three lines fall on three rows: 90 on the first 1001, 91 on its repeated row, where it
    // is dropped, and 92 on 1002. Two scores are saved, and 92 has not moved up a row.
    PasteScores(form.get(), 0, QStringLiteral("90\n91\n92\n"));
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 2 个成绩。"});
    QCOMPARE(StoredRows(*db, kResults),
             QStringList({"2000期中|1001|张三二|101|语文|90", "2000期中|1002|李四|101|语文|92"}));
  }

  void unsavedEntriesGoOnlyAfterAConfirmation_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ok");
    QTest::newRow("load-cancel") << "cmdLoad" << false;
    QTest::newRow("load-ok") << "cmdLoad" << true;
    QTest::newRow("exit-cancel") << "cmdExit" << false;
    QTest::newRow("exit-ok") << "cmdExit" << true;
  }
  void unsavedEntriesGoOnlyAfterAConfirmation() {
    QFETCH(QString, button);
    QFETCH(bool, ok);
    auto form = openLoaded();
    TypeScores(form.get(), 0, {"90"});
    boxes->answerNext(ok);
    Click(form.get(), button);
    QCOMPARE(boxes->texts(), QStringList{"有未保存的成绩，确定放弃吗？"});
    QCOMPARE(boxes->boxes().front().buttons, MessageBoxRequest::Buttons::OkCancelSafe);
    // A cancelled exit must leave the form loaded, and a confirmed one unloads it. In the second
    // case the test ends here, since no sheet is left to look at.
    if (button == QLatin1String("cmdExit")) {
      QTRY_COMPARE(form.unloaded(), ok);
      if (ok) return;
    }
    // After a confirmed load the sheet comes from the database again and the 90 is gone. After a
    // cancel, from either button, the entry is still there with its mark.
    QCOMPARE(SheetRows(form.get()).front(),
             ok ? QStringLiteral("1001|张三|") : "1001|张三|90|" + kChanged);
  }

  // Rows the sheet writes are rows like any other to the result query and the
  // result browser.
  void aClassOf500ReadByTheOtherForms() {
    StoreSchool(*db);
    std::vector<std::vector<std::string>> students;
    QStringList scores;
    // The numbers run from 300000 to 300499, all six digits long, so text order equals the order
    // of creation and the pasted lines meet the right students. The scores i % 101 stay between 0
    // and 100 and cause no range question.
    for (int i = 0; i < 500; ++i) {
      students.push_back({std::to_string(300000 + i), "学生" + std::to_string(i), "104"});
      scores << QString::number(i % 101);
    }
    db->execute("insert into class_Info values ('104', '初中一年级', '赵老师', '404')");
    db->executeEach(
        "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)", students);
    auto form = open();
    Perform(form.get(),
            {"comboExamNo=2001期末", "comboClassNo>104", "comboCourse>数学", "cmdLoad"});
    QCOMPARE(summary(form.get()), QStringLiteral("共 500 名学生，已有 0 个成绩。"));
    PasteScores(form.get(), 0, scores.join(QStringLiteral("\r\n")) + "\r\n");
    Click(form.get(), QStringLiteral("cmdSave"));
    QCOMPARE(boxes->texts(), QStringList{"已保存 500 个成绩。"});
    QCOMPARE(summary(form.get()), QStringLiteral("共 500 名学生，已有 500 个成绩。"));
    // The last student checks that the column did not slip: 499 % 101 is 95.
    QCOMPARE(SheetRows(form.get()).at(499), QStringLiteral("300499|学生499|95"));

    velmora::frmInquireresult query;
    Perform(&query, {"txtSID=300007"});
    QTest::mouseClick(Control<QCheckBox>(&query, QStringLiteral("Check1_0")), Qt::LeftButton);
    Click(&query, QStringLiteral("cmdInquire"));
    auto* grid = Control<velmora::ResultGrid>(&query, QStringLiteral("myflexgrid"));
    // The single match is in the row with index 2, below two other rows, which makes three in
    // total. Its score is 7, from 7 % 101.
    QCOMPARE(grid->Rows(), 3);
    QStringList found;
    for (int column = 0; column < 6; ++column) found << grid->TextMatrix(2, column);
    QCOMPARE(found.join('|'), QStringLiteral("2001期末|300007|学生7|104|数学|7"));

    // One result is left, so the browser has to open on it and the expected values do not depend
    // on the order of the rows.
    db->execute("delete from result_Info where student_ID <> '300007'");
    velmora::frmModifyresult browser;
    QCOMPARE(Texts(&browser, {"comboExamtype", "comboSID", "txtName", "comboClassno", "comboCourse",
                              "txtResult"}),
             QStringLiteral("2001期末|300007|学生7|104|数学|7"));
    // Still just the message of the save, so neither of the other forms raised a box while reading
    // these rows.
    QCOMPARE(boxes->texts(), QStringList{"已保存 500 个成绩。"});
  }

 private:
  static QString summary(const QWidget* form) {
    return Control<QLabel>(form, QStringLiteral("lblSummary"))->text();
  }
  // Returns a plain pointer, which open() and openLoaded() wrap in a handle. The form is made
  // active because the tests send keys and check the focus. If that fails the run stops, as the
  // later checks would mean nothing.
  static frmClassScores* shown() {
    auto* form = new frmClassScores;
    if (!ShowActive(form)) qFatal("the form did not become active");
    return form;
  }
  FormHandle<frmClassScores> open() { return FormHandle<frmClassScores>(shown()); }
  // Class 101 in 语文 for 2000期中, with `results` stored first.
  FormHandle<frmClassScores> openLoaded(const QList<QStringList>& results = {}) {
    StoreSchool(*db);
    StoreRows(*db, kInsertResult, results);
    frmClassScores* form = shown();
    Perform(form, kLoad);
    // Any box at this point means that the load was refused or failed. Stopping here keeps a test
    // from running against an empty sheet, and it also guarantees that the boxes a test sees later
    // are its own.
    if (!boxes->boxes().isEmpty()) qFatal("读取名单 failed");
    return FormHandle<frmClassScores>(form);
  }
};

QTEST_MAIN(ClassScoresTest)
#include "frm_classscores_test.moc"
