// The result query: its criteria checked in order, the rows matching every ticked
// one in the grid ordered by student number, and an earlier result replaced.

#include "forms/results/frm_inquireresult.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

using velmora::frmInquireresult;
using velmora::ResultGrid;
using namespace velmora::test;

namespace {

// Index i ties three things together: this field, the check box Check1_i beside it, and part i of
// a "number|name|course" text. Reordering the names would break setCriteria and the layout test.
const QStringList kTextBoxes = {QStringLiteral("txtSID"), QStringLiteral("txtName"),
                                QStringLiteral("txtCourse")};
// These are in grid column order, which is also the order of the parts in a kResults row. The size
// of the list sets how many columns gridRows and titleRow read.
const QStringList kTitles = {QStringLiteral("考试编号"), QStringLiteral("学号"),
                             QStringLiteral("姓名"),     QStringLiteral("班号"),
                             QStringLiteral("课程名称"), QStringLiteral("分数")};

// Stored in this order; 1003's second name and 1004's course carry a leading blank.
const QStringList kResults = {
    QStringLiteral("2000期中|1002|李四|101|数学|92"),
    QStringLiteral("2000期中|1001|张三|101|语文|80"),
    QStringLiteral("2001期末|1001|张三|101|数学|85"),
    QStringLiteral("2000期中|1003|王五|102|语文|88"),
    QStringLiteral("2000期末|1003| 王五|102|语文|70"),
    QStringLiteral("2000期中|1004|赵六|103| 语文|60"),
};

// Indexes count from 0 in kResults and must be within it, since operator[] makes no room for a
// missing entry. For example, results({1, 2}) gives the two rows of student 1001.
QStringList results(std::initializer_list<int> indexes) {
  QStringList rows;
  for (int index : indexes) rows.append(kResults[index]);
  return rows;
}

ResultGrid* grid(const QWidget* form) {
  return Control<ResultGrid>(form, QStringLiteral("myflexgrid"));
}

// The result rows of the grid, from row 2 on, each as its cells joined by "|".
QStringList gridRows(const QWidget* form) {
  const ResultGrid* shown = grid(form);
  QStringList rows;
  // Row 1 holds the titles, so data starts at row 2. With no result Rows() is 2, the loop does not
  // run and the list comes back empty.
  for (int row = 2; row < shown->Rows(); ++row) {
    QStringList cells;
    // Reading a fixed number of columns keeps the separators of empty cells. A row with a value in
    // its first three columns alone still ends in "|||", so it can be compared as text.
    for (int column = 0; column < kTitles.size(); ++column)
      cells.append(shown->TextMatrix(row, column));
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

QStringList titleRow(const QWidget* form) {
  QStringList titles;
  for (int column = 0; column < kTitles.size(); ++column)
    titles.append(grid(form)->TextMatrix(1, column));
  return titles;
}

QStringList studentNumbers(const QStringList& rows) {
  QStringList numbers;
  // Section 1 is the second part: "2000期中|1002|李四|101|数学|92" gives "1002". Duplicates stay, one
  // number per row.
  for (const QString& row : rows) numbers.append(row.section(QLatin1Char('|'), 1, 1));
  return numbers;
}

// The list is taken by value, so the caller's keeps its order. Comparing two sorted lists ignores
// order but still notices a missing, extra or doubled row.
QStringList sorted(QStringList rows) {
  rows.sort();
  return rows;
}

// Ticks the boxes marked "1" in `ticks` ("101": the first and the last) and types
// the texts of `texts` ("a|b|c") into the three text boxes.
void setCriteria(QWidget* form, const QString& ticks, const QString& texts) {
  // `ticks` needs at least three characters, one for each box.
  for (int i = 0; i < 3; ++i) {
    auto* box = Control<QCheckBox>(form, QStringLiteral("Check1_%1").arg(i));
    // A click toggles, so a box is clicked just when its state differs from the one wanted. That
    // lets a test call this again on the same form: going from "010" to "100" ticks the first box
    // and unticks the second.
    if (box->isChecked() != (ticks[i] == QLatin1Char('1'))) QTest::mouseClick(box, Qt::LeftButton);
  }
  ReplaceTexts(form, kTextBoxes, texts);
}

}  // namespace

// open() stores the same six rows in each test that calls it, so the exact comparisons below count
// on a result table that starts empty. The recorded message boxes must start empty as well.
class ResultQueryTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void loadShowsTheTitlesOnly() {
    auto form = open();
    QCOMPARE(form->objectName(), QStringLiteral("frmInquireresult"));
    QCOMPARE(form->windowTitle(), QStringLiteral("查询成绩信息"));
    // Two rows is the size of a grid without a result; the tests take any row beyond them as a
    // result row.
    QCOMPARE(grid(form.get())->Rows(), 2);
    QCOMPARE(titleRow(form.get()), kTitles);
    // The titles are ordinary cells of row 1, so the model must give no header text. Qt's default
    // headerData would return the section number instead of an invalid QVariant.
    QCOMPARE(grid(form.get())->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant());

    auto* frame = Control<QGroupBox>(form.get(), QStringLiteral("Frame1"));
    QCOMPARE(frame->title(), QStringLiteral("查询"));
    // QRect::bottom() is y + height - 1. A grid at y 0 with height 100 has its bottom at 99, so a
    // frame starting right below it at 100 passes.
    QVERIFY(frame->y() >= grid(form.get())->geometry().bottom());
    QCOMPARE(grid(form.get())->width(), frame->width());
    const QStringList captions = {QStringLiteral("按学号："), QStringLiteral("按姓名："),
                                  QStringLiteral("按课程：")};
    // Holds the text box of the round before, to check that the pairs run from left to right. It
    // is null in the first round, which has no left neighbour.
    QWidget* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
      auto* box = Control<QCheckBox>(frame, QStringLiteral("Check1_%1").arg(i));
      auto* text = Control<QLineEdit>(frame, kTextBoxes[i]);
      QCOMPARE(box->text(), captions[i]);
      QVERIFY(!box->isChecked());
      QCOMPARE(text->text(), QString());
      QCOMPARE(text->accessibleName(), captions[i]);
      // Centres are whole pixels, so widgets of different height may be one pixel apart even when
      // they are aligned.
      QVERIFY(qAbs(text->geometry().center().y() - box->geometry().center().y()) <= 1);
      QVERIFY(box->geometry().right() < text->x());
      if (previous) QVERIFY(previous->geometry().right() < box->x());
      previous = text;
      // The casts give the braced list a single element type; a QCheckBox* and a QLineEdit* side
      // by side would not compile here.
      for (QWidget* widget : {static_cast<QWidget*>(box), static_cast<QWidget*>(text)})
        QCOMPARE(FontFault(widget, 10.8, true), QString());
    }
    auto* inquire = Control<QPushButton>(frame, QStringLiteral("cmdInquire"));
    auto* exit = Control<QPushButton>(frame, QStringLiteral("cmdExit"));
    QCOMPARE(inquire->text(), QStringLiteral("查询"));
    QCOMPARE(exit->text(), QStringLiteral("退出查询"));
    // After the loop `previous` is the third text box, so this places the buttons below the row of
    // criteria.
    QVERIFY(inquire->y() > previous->geometry().bottom());
    QCOMPARE(exit->y(), inquire->y());
    QVERIFY(exit->x() > inquire->geometry().right());
    QCOMPARE(FontFault(inquire, 10.8, true), QString());
    QVERIFY(boxes->boxes().isEmpty());
  }

  // The `focus` column names the widget that has the focus once the message is gone. Where it is
  // cmdInquire, the focus has stayed on the button that was clicked.
  void refused_data() {
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Typed text does not count as a criterion by itself; without a tick the query is refused
    // although all three boxes are filled.
    QTest::newRow("nothing-ticked-whatever-is-typed") << "000"
                                                      << "1001|张三|语文"
                                                      << "请设置查询方式！"
                                                      << "cmdInquire";
    // Three blanks count as empty, and the focus moves to the field at fault.
    QTest::newRow("number-of-blanks") << "100"
                                      << "   ||"
                                      << "学号不能为空"
                                      << "txtSID";
    QTest::newRow("letters-in-the-number") << "100"
                                           << "10a1||"
                                           << "请输入数字！"
                                           << "cmdInquire";
    // The number passes, so the check goes on to the second ticked box. This shows that a valid
    // first criterion does not end the checking.
    QTest::newRow("valid-number-then-blank-name") << "110"
                                                  << "1001| |"
                                                  << "姓名不能为空"
                                                  << "txtName";
    QTest::newRow("blank-course") << "001"
                                  << "||  "
                                  << "课程不能为空"
                                  << "txtCourse";
    // The number box is empty but not ticked, so it draws no message; the first fault found is the
    // course.
    QTest::newRow("valid-name-then-blank-course") << "011"
                                                  << "|张三|"
                                                  << "课程不能为空"
                                                  << "txtCourse";
  }
  void refused() {
    QFETCH(QString, ticks);
    QFETCH(QString, texts);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = open();
    // An earlier result, which a refused query leaves on show.
    setCriteria(form.get(), QStringLiteral("010"), QStringLiteral("|张三|"));
    Click(form.get(), QStringLiteral("cmdInquire"));
    const QStringList before = gridRows(form.get());
    // Two rows make sure that the later comparison with `before` is not one of two empty lists.
    QCOMPARE(before.size(), 2);

    setCriteria(form.get(), ticks, texts);
    Click(form.get(), QStringLiteral("cmdInquire"));
    // Exactly one message: the earlier query gave none, and checking stops at the first fault.
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, velmora::MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(FocusName(), focus);
    // Compared without sorting, because a grid that was not touched also keeps the order of its
    // rows.
    QCOMPARE(gridRows(form.get()), before);
    QCOMPARE(Texts(form.get(), kTextBoxes), texts);
  }

  // `rows` lists the expected rows in any order, since matches() sorts both sides before comparing
  // them.
  void matches_data() {
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("number") << "100"
                            << "1001||" << results({1, 2});
    // The number is trimmed before it is compared, so " 1001 " finds the same rows as "1001".
    QTest::newRow("number-with-blanks-around-it") << "100"
                                                  << " 1001 ||" << results({1, 2});
    QTest::newRow("name") << "010"
                          << "|张三|" << results({1, 2});
    QTest::newRow("course-ordered-by-student-number") << "001"
                                                      << "||语文" << results({1, 3, 4});
    // Student 1003 has two rows for this course, but the second is stored as " 王五" with a leading
    // blank, so index 4 drops out.
    QTest::newRow("name-and-course") << "011"
                                     << "|王五|语文" << results({3});
    QTest::newRow("number-and-course") << "101"
                                       << "1001||数学" << results({2});
    QTest::newRow("all-three") << "111"
                               << "1003|王五|语文" << results({3});
    // Unlike the number, a name is compared with its blanks: " 王五" finds index 4 and not index 3.
    QTest::newRow("name-with-a-leading-blank-matches-only-that") << "010"
                                                                 << "| 王五|" << results({4});
    QTest::newRow("course-with-a-leading-blank-matches-only-that") << "001"
                                                                   << "|| 语文" << results({5});
    // Index 0 is student 1002 and index 2 is 1001, so stored order and student order differ. The
    // grid has to show 1001 first.
    QTest::newRow("text-beside-an-unticked-box-is-ignored") << "001"
                                                            << "9999|钱七|数学" << results({0, 2});
    QTest::newRow("no-match-leaves-the-titles-alone") << "010"
                                                      << "|钱七|" << QStringList();
    QTest::newRow("null-shown-empty") << "100"
                                      << "1005||" << QStringList{"2000期中|1005|孙八|||"};
  }
  void matches() {
    QFETCH(QString, ticks);
    QFETCH(QString, texts);
    QFETCH(QStringList, rows);
    auto form = open();
    // Class, course and score are left out and so are null. The row is added after the form has
    // opened, so it is found only if the query reads the table when the button is clicked.
    db->execute("insert into result_Info (exam_No, student_ID, student_Name) values (?, ?, ?)",
                {"2000期中", "1005", "孙八"});
    setCriteria(form.get(), ticks, texts);
    Click(form.get(), QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(titleRow(form.get()), kTitles);
    const QStringList shown = gridRows(form.get());
    QCOMPARE(sorted(shown), sorted(rows));
    // Rows of one student may come in any order; the students come in order.
    QCOMPARE(studentNumbers(shown), sorted(studentNumbers(shown)));
  }

  void newResultReplacesTheEarlierOne() {
    auto form = open();
    // The results have 3, 2, 0 and 1 rows in turn, so the grid must shrink, become empty and grow
    // again.
    const QList<QPair<QString, QStringList>> queries = {
        {QStringLiteral("||语文"), results({1, 3, 4})},
        {QStringLiteral("||数学"), results({0, 2})},
        {QStringLiteral("||英语"), {}},
        {QStringLiteral("|| 语文"), results({5})},
    };
    for (const auto& [texts, rows] : queries) {
      setCriteria(form.get(), QStringLiteral("001"), texts);
      Click(form.get(), QStringLiteral("cmdInquire"));
      // A row left over from a longer earlier result would show in this count.
      QCOMPARE(grid(form.get())->Rows(), 2 + rows.size());
      QCOMPARE(sorted(gridRows(form.get())), sorted(rows));
      QCOMPARE(titleRow(form.get()), kTitles);
    }
    QVERIFY(boxes->boxes().isEmpty());
  }

  void failedQueryLeavesTheGrid() {
    auto form = open();
    setCriteria(form.get(), QStringLiteral("100"), QStringLiteral("1001||"));
    Click(form.get(), QStringLiteral("cmdInquire"));
    // The connection breaks after a successful query, so the grid has rows that the failing one
    // could wrongly clear.
    db->breakConnection();
    Click(form.get(), QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    // The expected side needs no sorting: index 1 starts with "2000" and index 2 with "2001".
    QCOMPARE(sorted(gridRows(form.get())), results({1, 2}));
  }

  void exitUnloads() {
    auto form = open();
    Click(form.get(), QStringLiteral("cmdExit"));
    // QTRY_VERIFY keeps processing events until the condition holds or its timeout ends, so the
    // form need not be gone by the time the click returns.
    QTRY_VERIFY(form.unloaded());
    QVERIFY(boxes->boxes().isEmpty());
  }

 private:
  // The rows are stored before the form is created. The result is a FormHandle because exitUnloads
  // has to ask whether the form has gone.
  FormHandle<frmInquireresult> open() {
    QList<QStringList> rows;
    for (const QString& row : kResults) rows.append(row.split(QLatin1Char('|')));
    StoreRows(*db, kInsertResult, rows);
    auto* form = new frmInquireresult;
    // QVERIFY returns without a value and cannot be used in a function that returns one, so qFatal
    // ends the run. Going on would be pointless, as the focus checks need an active window.
    if (!ShowActive(form)) qFatal("the form did not become active");
    return FormHandle<frmInquireresult>(form);
  }
};

QTEST_MAIN(ResultQueryTest)
#include "frm_inquireresult_test.moc"
