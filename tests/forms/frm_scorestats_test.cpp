// The exam figures as a user gets them: a class's score table, a grade's figures per
// course and the report cards of a class with ties, missing scores, decimals, blanks
// around scores, a mark, a text that is no number, a course held twice, a number the
// class list holds twice and a result of a number on no list; the refusals in their
// order; the printout of the cards read back from its PDF.

#include "forms/results/frm_scorestats.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"

using velmora::frmScoreStats;
using velmora::ResultGrid;
using namespace velmora::test;

namespace {

// Class 202 is stored before 201, both 初中一年级 (plan 语文, 数学, 物理); 301 is of
// 初中二年级 and has no result. 2005 is on 201's list twice and holds only a text that
// is no number; 2004 has a result in 英语, outside the plan, and two in 数学; 2003 is
// absent in 语文; 2999 is on no list. 2001's result of another exam must not count.
void storeExam(const TestDatabase& db) {
  // The class lists and the grade figures are expected with 202 ahead of 201, so storing them in
  // this order tells stored order apart from order by number.
  StoreRows(db, "insert into class_Info values (?, ?, ?, ?)",
            {{"202", "初中一年级", "李老师", "102"},
             {"201", "初中一年级", "王老师", "101"},
             {"301", "初中二年级", "张老师", "201"}});
  // The numbers are stored out of order on purpose: a table or a set of cards that comes out in
  // number order was sorted by the form. The two rows of 2005 differ in name, and the tables
  // expect one line that joins both names.
  StoreRows(db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
            {{"2003", "王五", "201"},
             {"2001", "张三", "201"},
             {"2005", "钱七", "201"},
             {"2002", "李四", "201"},
             {"2004", "赵六", "201"},
             {"2005", "钱七乙", "201"},
             {"2101", "孙八", "202"},
             {"3001", "周九", "301"}});
  // The plan decides what counts for a grade: 英语 belongs to 初中二年级 only, so a score in it shows in
  // the table of class 201 but stays out of the grade's figures and ranks.
  StoreRows(db, "insert into gradecourse_Info values (?, ?)",
            {{"初中一年级", "语文"},
             {"初中一年级", "数学"},
             {"初中一年级", "物理"},
             {"初中二年级", "英语"}});
  // Both 数学 rows of 2004 hold the same 60, so a repeated course is set aside even when its scores
  // agree. The 99 of 2999 would lift the 语文 average of 201 from 88.5 to 91.1 if it were counted.
  StoreRows(db, kInsertResult,
            {{"2000期中", "2001", "张三", "201", "语文", "80"},
             {"2000期中", "2001", "张三", "201", "数学", " 90 "},
             {"2000期中", "2002", "李四", "201", "语文", "85.5"},
             {"2000期中", "2002", "李四", "201", "数学", "84.5"},
             {"2000期中", "2003", "王五", "201", "语文", "缺考"},
             {"2000期中", "2003", "王五", "201", "数学", "100"},
             {"2000期中", "2004", "赵六", "201", "英语", "70"},
             {"2000期中", "2004", "赵六", "201", "语文", "100"},
             {"2000期中", "2004", "赵六", "201", "数学", "60"},
             {"2000期中", "2004", "赵六", "201", "数学", "60"},
             {"2000期中", "2005", "钱七", "201", "英语", "请假"},
             {"2000期中", "2999", "无名", "201", "语文", "99"},
             {"2000期中", "2101", "孙八", "202", "语文", "59"},
             {"2000期中", "2101", "孙八", "202", "数学", "88"},
             {"2000期末", "2001", "张三", "201", "语文", "10"},
             {"2002补考", "2001", "张三", "201", "语文", "61"}});
}

// This line and the next are used to build the two summaries below. Objects of one source file are
// initialised from top to bottom, so both must stay above them.
const QString kRepeatedLine =
    QStringLiteral("学号 2005 在班级名单中有 2 条学籍记录，按一人统计，请在“修改学籍信息”中处理。");
const QString kDuplicateLine =
    QStringLiteral("学号 2004 的 数学 成绩有 2 个，未计入统计，请在“修改成绩信息”中处理。");
// The one score that is no number is 2005's 请假 in 英语. 缺考 is a mark the form knows and counts
// apart, so it is not part of that 1.
const QString kClassSummary = QStringLiteral("1 个成绩不是数字，未计入统计。缺考 1 人\n") +
                              kRepeatedLine + "\n" + kDuplicateLine;
// The line about scores that are no number is gone here: 请假 was entered in 英语, which is outside
// the plan of 初中一年级.
const QString kGradeSummary = QStringLiteral("缺考 1 人\n") + kRepeatedLine + "\n" + kDuplicateLine;

// 物理 holds no result and has no column; 2003 is absent in a plan course and not ranked.
// In the grade (201 and 202) only the plan's courses count: 2004's 英语 does not,
// and 2101 of 202 (147) comes between the 170s and 2004's 100.
const QStringList kClassTable = {
    "学号|姓名|语文|数学|英语|总分|平均分|名次|年级名次",
    "2001|张三|80|90||170|85.0|1|1",
    "2002|李四|85.5|84.5||170.0|85.0|1|1",
    "2004|赵六|100|重复|70|170|85.0|1|4",
    "2003|王五|缺考|100||100|100.0||",
    "2005|钱七／钱七乙|||请假||||",
    "|人数|3|3|1|3|||",
    "|平均分|88.5|91.5|70.0|170.0|||",
    "|最高分|100|100|70|170|||",
    "|最低分|80|84.5|70|170|||",
    "|及格率|100.0%|100.0%|100.0%||||",
    "|优秀率|66.7%|66.7%|0.0%||||",
};

// 201's rows are the class table's figures.
const QStringList kGradeTable = {
    "课程|班号|人数|平均分|最高分|最低分|及格率|优秀率",
    "语文|202|1|59.0|59|59|0.0%|0.0%",
    "语文|201|3|88.5|100|80|100.0%|66.7%",
    "语文|全年级|4|81.1|100|59|75.0%|50.0%",
    "数学|202|1|88.0|88|88|100.0%|100.0%",
    "数学|201|3|91.5|100|84.5|100.0%|66.7%",
    "数学|全年级|4|90.6|100|84.5|100.0%|75.0%",
};

ResultGrid* grid(const QWidget* form) { return Control<ResultGrid>(form, "gridStats"); }

// The titles and every row of the grid, each as its cells joined by "|".
QStringList gridRows(const QWidget* form) {
  // Row 1 of the grid gives the column titles, so the titles are entry 0 of the list and the first
  // line of data is entry 1. Tests that pick an entry by index rely on this.
  const ResultGrid* shown = grid(form);
  QStringList rows;
  // A grid without columns gives an empty list, not a list of empty strings, so a test can expect
  // QStringList() when nothing was found.
  if (shown->resultModel().columnCount() == 0) return rows;
  for (int row = 1; row < shown->Rows(); ++row) {
    QStringList cells;
    for (int column = 0; column < shown->resultModel().columnCount(); ++column)
      cells.append(shown->TextMatrix(row, column));
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

QString summary(const QWidget* form) { return Control<QLabel>(form, "lblSummary")->text(); }

void setLines(QWidget* form, int pass, int good) {
  Control<QSpinBox>(form, "spinPass")->setValue(pass);
  Control<QSpinBox>(form, "spinGood")->setValue(good);
}

// Presses "打印成绩单" and prints the preview that opens to a PDF file at `path`; the
// number of pages the preview showed, -1 when none opened.
int printCards(QWidget* form, const QString& path) {
  int pages = -1;
  // The preview is modal, so the click below does not return while it is open. The work on it is
  // queued first and runs inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    // Leaves pages at -1, which is how the caller learns that no preview opened.
    if (!preview) return;
    auto* widget = Control<QPrintPreviewWidget>(preview, {});
    pages = widget->pageCount();
    // Format and file name must be set before print(), which writes to whatever the preview's
    // printer is set to at that moment.
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(path);
    widget->print();
    // Closes the preview so that its event loop ends and the click returns; without it the test
    // would hang here.
    preview->reject();
  });
  Click(form, QStringLiteral("cmdReportCards"));
  return pages;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds a slot with the rows of the slot of the same
// name ending in _data. Each test stores its own school before it opens the form, because the form
// reads the database. Texts shown in message boxes are collected in boxes, so an empty list there
// means the user was not interrupted.
class ScoreStatsTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void listsExamsAndTheClassesOfThePickedGrade() {
    storeExam(*db);
    FormHandle form(new frmScoreStats);
    // Only three of these exams have results in storeExam; 2001期中 and 2001期末 are offered without
    // any.
    QCOMPARE(Items(form.get(), "comboExamNo"),
             (QStringList{"2000期中", "2000期末", "2001期中", "2001期末", "2002补考"}));
    // All six grades are offered, although the stored classes belong to only two of them.
    QCOMPARE(Items(form.get(), "comboGrade").size(), 6);
    // Three empty texts joined by "|": nothing is picked for the user when the form opens.
    QCOMPARE(Texts(form.get(), {"comboExamNo", "comboGrade", "comboClassNo"}), "||");
    Pick(form.get(), "comboGrade", "初中一年级");
    QCOMPARE(Items(form.get(), "comboClassNo"), (QStringList{"202", "201"}));
    Pick(form.get(), "comboGrade", "初中二年级");
    // Picking another grade replaces the list of classes; those of the first grade do not stay in
    // it.
    QCOMPARE(Items(form.get(), "comboClassNo"), QStringList{"301"});
    QCOMPARE(boxes->texts(), QStringList());
  }

  void figuresOfTheClassAndTheGrade_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("summary");
    // The blanks typed around the exam and the class must not matter. The 语文 average is (80 + 85.5
    // + 100) / 3 = 88.5. 2004's total is 100 + 70 = 170, without the repeated 数学, over two
    // courses. 2003's total of 100 is shown but left out of the figures under 总分, which therefore
    // count 3 students.
    QTest::newRow("class-table") << "cmdClassTable"
                                 << QStringList{"comboExamNo= 2000期中 ", "comboClassNo= 201"}
                                 << kClassTable << kClassSummary;
    // The line for the whole grade is worked out from the scores, not from the averages of the
    // classes: 语文 is (59 + 80 + 85.5 + 100) / 4 = 81.125, shown as 81.1, where the mean of 59.0
    // and 88.5 would be 73.8. Three of the four pass, 75.0%, and two are excellent, 50.0%.
    QTest::newRow("grade-figures")
        << "cmdGradeStats" << QStringList{"comboExamNo=2000期中", "comboGrade>初中一年级"}
        << kGradeTable << kGradeSummary;
    // Having no result is not a refusal: the grid is emptied and the label says so, with no
    // message box.
    QTest::newRow("class-without-results")
        << "cmdClassTable" << QStringList{"comboExamNo=2000期中", "comboClassNo=301"}
        << QStringList() << "没有找到成绩。";
    QTest::newRow("grade-without-results")
        << "cmdGradeStats" << QStringList{"comboExamNo=2000期中", "comboGrade>初中二年级"}
        << QStringList() << "没有找到成绩。";
    // Only 语文 gets a column, as this exam has no other result. Students without a score are still
    // listed, by number and without a rank. 2005 is reported again because the repeated record is
    // in the class list, whatever the exam.
    QTest::newRow("other-exam") << "cmdClassTable"
                                << QStringList{"comboExamNo=2002补考", "comboClassNo=201"}
                                << QStringList{"学号|姓名|语文|总分|平均分|名次|年级名次",
                                               "2001|张三|61|61|61.0|1|1",
                                               "2002|李四|||||",
                                               "2003|王五|||||",
                                               "2004|赵六|||||",
                                               "2005|钱七／钱七乙|||||",
                                               "|人数|1|1|||",
                                               "|平均分|61.0|61.0|||",
                                               "|最高分|61|61|||",
                                               "|最低分|61|61|||",
                                               "|及格率|100.0%||||",
                                               "|优秀率|0.0%||||"}
                                << kRepeatedLine;
  }
  void figuresOfTheClassAndTheGrade() {
    QFETCH(QString, button);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    storeExam(*db);
    FormHandle form(new frmScoreStats);
    // An earlier result is replaced whole, or emptied when there is none.
    Perform(form.get(), {"comboExamNo=2000期中", "comboClassNo=202", "cmdClassTable"});
    // Class 202 gives one line of titles, one student and six lines of figures, 8 in all. This
    // proves the grid was filled before the next step replaces it.
    QCOMPARE(gridRows(form.get()).size(), 8);
    Perform(form.get(), steps + QStringList{button});
    QCOMPARE(gridRows(form.get()), rows);
    // The leading :: is needed because the fetched variable summary hides the function of the same
    // name.
    QCOMPARE(::summary(form.get()), summary);
    QCOMPARE(boxes->texts(), QStringList());
  }

  // Sorted by a column (as a click on its header sorts), the students move and the five rows of
  // figures stay last; the figures' columns are numbers for a spreadsheet.
  void sortingKeepsTheFiguresLast() {
    storeExam(*db);
    FormHandle form(new frmScoreStats);
    Perform(form.get(), {"comboExamNo=2000期中", "comboClassNo=201", "cmdClassTable"});
    grid(form.get())->sortByColumn(0, Qt::AscendingOrder);
    QStringList byNumber = kClassTable;
    // Entry 0 is the titles, so 3 and 4 are 2004 and 2003. They are the only students the ranking
    // puts out of number order, and swapping them gives the order by number.
    std::swap(byNumber[3], byNumber[4]);
    QCOMPARE(gridRows(form.get()), byNumber);
    const velmora::ResultGridModel& model = grid(form.get())->resultModel();
    QCOMPARE(model.kind(0), velmora::ResultGridModel::Kind::Identifier);
    QCOMPARE(model.kind(1), velmora::ResultGridModel::Kind::Text);
    // Column 2 is 语文. It counts as a number column even though 2003's cell holds 缺考.
    QCOMPARE(model.kind(2), velmora::ResultGridModel::Kind::Number);
  }

  void linesMoveThePassAndExcellentRates() {
    storeExam(*db);
    FormHandle form(new frmScoreStats);
    // Equal lines are accepted; only a pass line above the excellent line is refused.
    setLines(form.get(), 85, 85);
    Perform(form.get(), {"comboExamNo=2000期中", "comboGrade>初中一年级", "cmdGradeStats"});
    // With the pass line at 85 the 80 no longer passes: 85.5 and 100 remain of four scores, so the
    // pass rate drops from 75.0% to 50.0% and meets the excellent rate. The average does not move.
    QCOMPARE(gridRows(form.get())[3], "语文|全年级|4|81.1|100|59|50.0%|50.0%");
    QCOMPARE(grid(form.get())->printHeading().caption, "2000期中 初中一年级成绩统计");
  }

  void refusesInOrderAndLeavesTheGridAsItWas_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("pass");
    QTest::addColumn<QString>("message");
    // With this input everything is wrong at once: a blank exam, no class or grade, and a pass
    // line of 90 over 85. The message about the exam shows that it is checked first.
    const QStringList nothing = {"comboExamNo= ", "comboClassNo="};
    QTest::newRow("table-exam-first") << "cmdClassTable" << nothing << 90 << "请输入考试编号！";
    QTest::newRow("cards-exam-first") << "cmdReportCards" << nothing << 90 << "请输入考试编号！";
    QTest::newRow("stats-exam-first") << "cmdGradeStats" << nothing << 90 << "请输入考试编号！";
    // The lines are wrong here too, so this row shows that the class is checked before them. A
    // class of blanks counts as none.
    QTest::newRow("table-class") << "cmdClassTable"
                                 << QStringList{"comboExamNo=2000期中", "comboClassNo=  "} << 90
                                 << "请选择班号！";
    // No step sets the class, because the test has already emptied it before these steps run.
    QTest::newRow("cards-class") << "cmdReportCards" << QStringList{"comboExamNo=2000期中"} << 90
                                 << "请选择班号！";
    // A class does not stand in for the grade: the figures per course need the grade itself.
    QTest::newRow("stats-grade-not-class")
        << "cmdGradeStats" << QStringList{"comboExamNo=2000期中", "comboClassNo=201"} << 90
        << "请选择年级！";
    QTest::newRow("table-lines") << "cmdClassTable"
                                 << QStringList{"comboExamNo=2000期中", "comboClassNo=201"} << 90
                                 << "及格线不能高于优秀线！";
    // 86 over 85 is the smallest gap that is refused.
    QTest::newRow("stats-lines") << "cmdGradeStats"
                                 << QStringList{"comboExamNo=2000期中", "comboGrade>初中一年级"}
                                 << 86 << "及格线不能高于优秀线！";
  }
  void refusesInOrderAndLeavesTheGridAsItWas() {
    QFETCH(QString, button);
    QFETCH(QStringList, steps);
    QFETCH(int, pass);
    QFETCH(QString, message);
    storeExam(*db);
    FormHandle form(new frmScoreStats);
    // Fills the grid first, so that a refusal which cleared or changed it would be noticed.
    Perform(form.get(), {"comboExamNo=2000期中", "comboClassNo=201", "cmdClassTable"});
    // The class typed for the first table has to go, or the rows that expect a missing class would
    // find 201 still there.
    Perform(form.get(), {"comboClassNo="});
    setLines(form.get(), pass, 85);
    Perform(form.get(), steps + QStringList{button});
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().front().caption, "警告");
    QCOMPARE(gridRows(form.get()), kClassTable);
    QCOMPARE(summary(form.get()), kClassSummary);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A refused button must not leave a dialog open, such as the print preview of the cards.
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* window) {
      return window->isVisible() && window->inherits("QDialog");
    }));
  }

  void printsOneWholeCardPerStudent_data() {
    QTest::addColumn<int>("fillers");  // students of the class without a result
    QTest::newRow("one-class") << 0;
    // Twelve more students make more cards than one page holds, which the test checks by the page
    // count.
    QTest::newRow("several-pages") << 12;
  }
  // 年级名次 ranks every student of the grade's classes by the plan's courses: the
  // totals of 701 and 702 tie across the classes (1, 2, 2, 4); a mark or no score
  // gives no rank; another grade's student does not count.
  void gradeRanksTieAcrossClasses() {
    StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
              {{"701", "高中一年级", "甲老师", "1"},
               {"702", "高中一年级", "乙老师", "2"},
               {"801", "高中二年级", "丙老师", "3"}});
    StoreRows(*db, "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
              {{"7001", "甲", "701"},
               {"7002", "乙", "701"},
               {"7101", "丙", "702"},
               {"7102", "丁", "702"},
               {"7103", "戊", "702"},
               {"7104", "己", "702"},
               {"8001", "庚", "801"}});
    // 8001's grade has its own plan with 语文, so its 300 is a valid score there and would take
    // first place if grades were mixed.
    StoreRows(*db, "insert into gradecourse_Info values (?, ?)",
              {{"高中一年级", "语文"}, {"高中一年级", "数学"}, {"高中二年级", "语文"}});
    // The totals are 195 for 7102, 170 for 7001, 170 for 7101 and 80 for 7002. The two 170s share
    // rank 2 and the next rank is 4. 7103 has 100 but is absent in 语文, so it gets no rank.
    StoreRows(*db, kInsertResult,
              {{"2001期中", "7001", "甲", "701", "语文", "90"},
               {"2001期中", "7001", "甲", "701", "数学", "80"},
               {"2001期中", "7002", "乙", "701", "语文", "80"},
               {"2001期中", "7101", "丙", "702", "语文", "85"},
               {"2001期中", "7101", "丙", "702", "数学", "85.0"},
               {"2001期中", "7102", "丁", "702", "语文", "100"},
               {"2001期中", "7102", "丁", "702", "数学", "95"},
               {"2001期中", "7103", "戊", "702", "语文", "缺考"},
               {"2001期中", "7103", "戊", "702", "数学", "100"},
               {"2001期中", "8001", "庚", "801", "语文", "300"}});
    FormHandle form(new frmScoreStats);
    Perform(form.get(), {"comboExamNo=2001期中", "comboClassNo=701", "cmdClassTable"});
    // 7001 is first in its class and second in the grade, so the two ranks cannot be mixed up
    // unnoticed. 7002's average is over the one course it has a score in.
    QCOMPARE(gridRows(form.get()).mid(0, 3),
             (QStringList{"学号|姓名|语文|数学|总分|平均分|名次|年级名次",
                          "7001|甲|90|80|170|85.0|1|2", "7002|乙|80||80|80.0|2|4"}));
    Perform(form.get(), {"comboClassNo=702", "cmdClassTable"});
    // 7101's total reads 170.0 because one of its scores was entered as 85.0; the tie with 7001's
    // 170 goes by value, not by text.
    QCOMPARE(gridRows(form.get()).mid(1, 4),
             (QStringList{"7102|丁|100|95|195|97.5|1|1", "7101|丙|85|85.0|170.0|85.0|2|2",
                          "7103|戊|缺考|100|100|100.0||", "7104|己||||||"}));
    QCOMPARE(boxes->texts(), QStringList());
  }

  void printsOneWholeCardPerStudent() {
    QFETCH(int, fillers);
    storeExam(*db);
    QList<QStringList> extra;
    for (int i = 0; i < fillers; ++i)
      extra.append({QString::number(2500 + i), QStringLiteral("学生%1").arg(i), "201"});
    if (!extra.isEmpty())
      StoreRows(*db,
                "insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
                extra);
    // Five numbers, not six records: the two records of 2005 make one student and one card.
    const int students = 5 + fillers;
    // The school heads every card when the configuration file names one.
    const QString school = fillers ? QStringLiteral("育才中学") : QString();
    if (fillers) {
      const auto config = db->folder() / "config" / "Velmora";
      std::filesystem::create_directories(config);
      // The stream is a temporary that closes at the end of this statement, so the file is
      // complete before the form is created below.
      std::ofstream(config / "connection.conf") << "school/name = " << school.toStdString() << "\n";
    }
    FormHandle form(new frmScoreStats);
    Perform(form.get(), {"comboExamNo=2000期中", "comboClassNo=201"});
    QTemporaryDir folder;
    const QString path = folder.filePath("cards.pdf");
    // A file printed over keeps no wider mode than a new one.
    if (fillers) {
      // Writing over an existing file keeps its permissions, so this one is given read rights for
      // group and others that must be gone after printing.
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const int previewPages = printCards(form.get(), path);
    QCOMPARE(boxes->texts(), QStringList());
    // Names and scores: readable by the owner only.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ReadOwner | QFileDevice::WriteOwner),
             QFileDevice::Permissions());
    // Printing the cards fills the grid with the class table as well, though its button was not
    // pressed: one line of titles, the students and six lines of figures.
    QCOMPARE(gridRows(form.get()).size(), students + 7);

    const QString info = ProgramOutput("pdfinfo", {path});
    const QRegularExpression pageCount("Pages:\\s+(\\d+)");
    const int pages = pageCount.match(info).captured(1).toInt();
    // The PDF must break into pages just as the preview showed it.
    QCOMPARE(pages, previewPages);
    if (fillers) QVERIFY2(pages > 1, qPrintable(info));
    QVERIFY2(ProgramOutput("pdffonts", {path})
                 .contains(QRegularExpression("^\\S*(WenQuanYi|CJK|Hei)\\S*\\s.* yes ",
                                              QRegularExpression::MultilineOption)),
             "the Chinese font is embedded");

    // Per student: what the card holds, its lines in order; all on one page. Only the
    // courses the student holds a result in.
    const QString heading =
        QStringLiteral("初中一年级\\s+班号：201\\s+班主任：王老师\\s+打印日期：%1\\s+")
            .arg(QDate::currentDate().toString("yyyy-MM-dd"));
    // In each pattern %1 stands for the students of the class and %2 for those of the grade.
    // 2001's pattern ends at the end of the card, so a student with nothing to report must have no
    // note under the ranks. 2004 and 2005 must have theirs.
    QMap<QString, QString> expected = {
        {"2001",
         "学号：2001\\s+姓名：张三\\s+课程\\s+分数\\s+课程\\s+分数\\s+语文\\s+80\\s+数学\\s+90\\s+"
         "总分：170\\s+平均分：85.0\\s+班级名次：第 1 名，共 %1 人\\s+年级名次：第 1 名，共 %2 "
         "人\\s*$"},
        {"2002",
         "学号：2002\\s+姓名：李四.*语文\\s+85.5\\s+数学\\s+84.5\\s+总分：170.0\\s+"
         "平均分：85.0\\s+班级名次：第 1 名，共 %1 人\\s+年级名次：第 1 名，共 %2 人"},
        {"2003",
         "学号：2003\\s+姓名：王五.*语文\\s+缺考\\s+数学\\s+100\\s+总分：100\\s+"
         "平均分：100.0\\s+班级名次：—\\s+年级名次：—"},
        {"2004",
         "学号：2004\\s+姓名：赵六.*语文\\s+100\\s+数学\\s+重复\\s+英语\\s+70\\s+总分：170\\s+"
         "平均分：85.0\\s+班级名次：第 1 名，共 %1 人\\s+年级名次：第 4 名，共 %2 人\\s+" +
             kDuplicateLine},
        {"2005",
         "学号：2005\\s+姓名：钱七／钱七乙.*英语\\s+请假\\s+总分：\\s+平均分：\\s+班级名次：—\\s+"
         "年级名次：—\\s+" +
             kRepeatedLine},
    };
    QStringList printed;
    for (int page = 1; page <= pages; ++page) {
      // Takes the text of one page at a time, so a card split over two pages would lack some of
      // its lines and fail.
      const QString text = ProgramOutput("pdftotext", {"-layout", "-f", QString::number(page), "-l",
                                                       QString::number(page), path, "-"});
      // Every card begins with this title, which makes it the mark to split the page at. The
      // school's name stands before it when one is set.
      const QString separator = school.isEmpty()
                                    ? QStringLiteral("2000期中\\s+成绩单\\s+")
                                    : school + QStringLiteral("\\s+2000期中\\s+成绩单\\s+");
      const QStringList cards = text.split(QRegularExpression(separator));
      // The part before the first title must hold no student number, or a card would have run over
      // from the page before.
      QVERIFY2(!cards.front().contains("学号"), qPrintable(text));
      for (qsizetype c = 1; c < cards.size(); ++c) {
        const QString card = cards[c].trimmed();
        const QString id = QRegularExpression("学号：(\\d+)").match(card).captured(1);
        printed.append(id);
        QVERIFY2(card.contains(QRegularExpression("^" + heading + "学号：")), qPrintable(card));
        QVERIFY2(!card.contains("物理"), qPrintable(card));
        if (expected.contains(id)) {
          QString pattern = expected[id];
          // Only patterns with a rank have placeholders; arg() on the others would warn. The grade
          // has one student more than the class, 2101 of 202, while 2999, on no list, is not
          // counted: 5 and 6 without fillers.
          if (pattern.contains("%1")) pattern = pattern.arg(students).arg(students + 1);
          QVERIFY2(card.contains(
                       QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)),
                   qPrintable(card));
        } else {
          // A filler has no result, so the card shows no course and a dash for both ranks, but it
          // is still printed.
          QVERIFY2(card.contains("班级名次：—") && card.contains("年级名次：—") &&
                       !card.contains("语文"),
                   qPrintable(card));
        }
      }
    }
    QStringList ids = {"2001", "2002", "2003", "2004", "2005"};
    for (int i = 0; i < fillers; ++i) ids.append(QString::number(2500 + i));
    // Cards come out by student number, not by rank as in the table: 2003 stands before 2004.
    // Comparing the whole list also shows that nobody is missing or printed twice.
    QCOMPARE(printed, ids);
  }
};

// The test class is declared in this source file, so its generated moc code has to be included
// below, after the class.
QTEST_MAIN(ScoreStatsTest)
#include "frm_scorestats_test.moc"
