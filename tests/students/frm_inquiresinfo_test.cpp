// The student query: its arrangement and accessible names, the criteria checks in
// order, what each combination of criteria finds and in which order, and a new
// result replacing the earlier one whole.

#include "forms/students/frm_inquiresinfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"
#include "tests/students/student_driver.h"
#include "tests/support/gui.h"

using velmora::frmInquiresinfo;
using velmora::ResultGrid;
using namespace velmora::test;

namespace {

// The index here is also the number in Check1_0 to Check1_2, so setCriteria and the arrangement
// test rely on this order.
const QStringList kBoxes = {QStringLiteral("txtSID"), QStringLiteral("txtName"),
                            QStringLiteral("txtClassno")};
const QString kTitles = QStringLiteral("学号|姓名|性别|出生日期|班号|联系电话|入校日期|家庭住址");

// Stored out of number order; two share a name, one name has a blank in front.
const QStringList kStudents = {
    QStringLiteral("300|张三|男|2001/3/3|102|133|2007.9.1|南路3号|转学"),
    QStringLiteral("100|张三|女|2001-1-1|101|131|2007年9月1日|东路1号|班长"),
    QStringLiteral("400| 李四|男|2001-04-04|101|134|2007-09-01|北路4号|"),
    QStringLiteral("200|王五|男|2001-02-02|101|132|2007-09-01|西路2号|"),
    QStringLiteral("500|赵六|女|不详|101 |135|2007-09-01|中路5号|"),
};

// What the grid shows of each student, by number.
QString shownRow(const QString& number) {
  // The remarks are left out, since the grid has eight columns. Dates appear as yyyy-mm-dd, so
  // 2001/3/3 becomes 2001-03-03, while 不详, which is no date, stays as stored. Blanks in " 李四" and
  // "101 " stay too. An unknown number yields an empty string, which matches no grid row.
  static const QHash<QString, QString> rows = {
      {"100", "100|张三|女|2001-01-01|101|131|2007-09-01|东路1号"},
      {"200", "200|王五|男|2001-02-02|101|132|2007-09-01|西路2号"},
      {"300", "300|张三|男|2001-03-03|102|133|2007-09-01|南路3号"},
      {"400", "400| 李四|男|2001-04-04|101|134|2007-09-01|北路4号"},
      {"500", "500|赵六|女|不详|101 |135|2007-09-01|中路5号"},
  };
  return rows.value(number);
}

// Every row of the grid as the forms count them, cells joined by "|".
QStringList gridRows(const QWidget* form) {
  auto* grid = Control<ResultGrid>(form, QStringLiteral("myflexgrid"));
  QStringList rows;
  // Rows() includes the empty fixed row and the titles, so students begin at row 2 and a grid
  // without results still gives two strings.
  for (int row = 0; row < grid->Rows(); ++row) {
    QStringList cells;
    for (int column = 0; column < 8; ++column) cells.append(grid->TextMatrix(row, column));
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

// The grid holding only the empty fixed row and the titles, then these students.
QStringList gridOf(const QStringList& numbers) {
  // Seven bars stand for eight empty cells. The order of the numbers passed in is the order
  // expected in the grid, so the comparison also checks sorting.
  QStringList rows = {QStringLiteral("|||||||"), kTitles};
  for (const QString& number : numbers) rows.append(shownRow(number));
  return rows;
}

// Ticks the boxes named by index ("0", "1", "2") and types the texts, "|"-separated.
void setCriteria(QWidget* form, const QList<int>& ticked, const QString& texts) {
  // Each box is set either way, not just ticked, so a second call clears what an earlier one left.
  // The texts work alike: "||102" empties number and name and fills the class.
  for (int i = 0; i < 3; ++i)
    Control<QCheckBox>(form, QStringLiteral("Check1_%1").arg(i))->setChecked(ticked.contains(i));
  ReplaceTexts(form, kBoxes, texts);
}

}  // namespace

class StudentQueryTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void startsWithTheTitlesOnly() {
    auto form = open();
    QCOMPARE(form->objectName(), QStringLiteral("frmInquiresinfo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("查询学籍信息"));
    QCOMPARE(gridRows(form.get()), gridOf({}));
    // Every cell centred, read through the view's own model.
    auto* grid = Control<ResultGrid>(form.get(), QStringLiteral("myflexgrid"));
    QCOMPARE(grid->model()->columnCount(), 8);
    // Column 7 is the last of the eight. Comparing the whole value with AlignCenter demands
    // vertical as well as horizontal centring.
    QCOMPARE(grid->model()->index(0, 7).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(boxes->boxes().isEmpty());
  }

  void arrangementAndAccessibleNames() {
    auto form = open();
    auto* grid = Control<ResultGrid>(form.get(), QStringLiteral("myflexgrid"));
    auto* frame = Control<QGroupBox>(form.get(), QStringLiteral("Frame1"));
    QCOMPARE(frame->title(), QStringLiteral("查询"));
    QVERIFY(frame->geometry().top() > grid->geometry().bottom());
    QVERIFY(grid->width() >= frame->width());
    const QStringList captions = {"按学号：", "按姓名：", "按班号："};
    QWidget* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
      auto* check = Control<QCheckBox>(frame, QStringLiteral("Check1_%1").arg(i));
      auto* box = Control<QLineEdit>(frame, kBoxes[i]);
      QCOMPARE(check->text(), captions[i]);
      QVERIFY(!check->isChecked());
      QCOMPARE(box->accessibleName(), captions[i]);
      // A check box and a line edit may differ in height, so their centres can round to slightly
      // different pixels; two are allowed.
      QVERIFY(qAbs(box->geometry().center().y() - check->geometry().center().y()) <= 2);
      QVERIFY(box->x() > check->geometry().right());
      // There is no left neighbour for the first pair. After the loop this pointer still holds the
      // class box, which the check on the query button's position uses.
      if (previous) QVERIFY(check->x() > previous->geometry().right());
      previous = box;
      QCOMPARE(FontFault(check, 10.8, true), QString());
    }
    auto* inquire = Control<QPushButton>(frame, QStringLiteral("cmdInquire"));
    auto* exit = Control<QPushButton>(frame, QStringLiteral("cmdExit"));
    QCOMPARE(inquire->text(), QStringLiteral("查询"));
    QCOMPARE(exit->text(), QStringLiteral("退出查询"));
    QVERIFY(inquire->y() > previous->geometry().bottom());
    QCOMPARE(exit->y(), inquire->y());
    QVERIFY(exit->x() > inquire->x());
  }

  void refused_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Typed text does not count without a tick, so three filled boxes are still refused.
    QTest::newRow("no-box-ticked-whatever-is-typed") << QList<int>{} << "100|张三|101"
                                                     << "请设置查询方式！"
                                                     << "cmdInquire";
    // Blanks alone count as empty, and the focus moves to the number box so it can be filled in.
    QTest::newRow("number-of-blanks") << QList<int>{0} << "   ||"
                                      << "学号不能为空"
                                      << "txtSID";
    // Unlike an empty number, a malformed one leaves the focus on the button just clicked.
    QTest::newRow("letters-in-number") << QList<int>{0} << "1a||"
                                       << "请输入数字！"
                                       << "cmdInquire";
    // Together with the next row this fixes the order: the number is checked completely, for
    // blanks and then for letters, before the name is looked at.
    QTest::newRow("letters-in-number-before-a-blank-name") << QList<int>{0, 1} << "1a| |"
                                                           << "请输入数字！"
                                                           << "cmdInquire";
    QTest::newRow("valid-number-then-blank-name") << QList<int>{0, 1} << "100|  |"
                                                  << "姓名不能为空"
                                                  << "txtName";
    // The number box is empty too but not ticked, so it raises nothing; the name is then reported
    // ahead of the class.
    QTest::newRow("blank-name-before-blank-class") << QList<int>{1, 2} << "||"
                                                   << "姓名不能为空"
                                                   << "txtName";
    QTest::newRow("blank-class") << QList<int>{2} << "100|张三| "
                                 << "班号不能为空"
                                 << "txtClassno";
  }
  void refused() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, texts);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    StoreStudents(*db, kStudents);
    auto form = open();
    // An earlier result, which a refused query must leave as it is.
    setCriteria(form.get(), {2}, QStringLiteral("||102"));
    Click(form.get(), QStringLiteral("cmdInquire"));
    // Only student 300 is in class 102, so this one-row result would visibly change if the refused
    // query below cleared or refilled the grid.
    QCOMPARE(gridRows(form.get()), gridOf({"300"}));

    setCriteria(form.get(), ticked, texts);
    Click(form.get(), QStringLiteral("cmdInquire"));
    // The list holds messages since the start of the test, so this also shows that the first,
    // accepted query raised none.
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(FocusName(), focus);
    QCOMPARE(gridRows(form.get()), gridOf({"300"}));
  }

  void finds_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QStringList>("found");
    // The students are stored as 300, 100, 400, 200, 500, so 100, 200, 400 can only come from
    // ordering by number. Student 500 is missing because its class is "101 " with a blank, which
    // is not equal to 101.
    QTest::newRow("class-in-number-order")
        << QList<int>{2} << "||101" << QStringList{"100", "200", "400"};
    QTest::newRow("number") << QList<int>{0} << "200||" << QStringList{"200"};
    QTest::newRow("number-compared-trimmed") << QList<int>{0} << "  300 ||" << QStringList{"300"};
    QTest::newRow("name-shared-by-two") << QList<int>{1} << "|张三|" << QStringList{"100", "300"};
    QTest::newRow("number-and-class") << QList<int>{0, 2} << "100||101" << QStringList{"100"};
    // Ticked criteria must all hold: 300 exists and class 101 has students, but 300 is in 102, so
    // nothing is found.
    QTest::newRow("number-and-class-of-another") << QList<int>{0, 2} << "300||101" << QStringList{};
    QTest::newRow("name-and-class") << QList<int>{1, 2} << "|张三|102" << QStringList{"300"};
    QTest::newRow("all-three") << QList<int>{0, 1, 2} << "100|张三|101" << QStringList{"100"};
    QTest::newRow("text-beside-unticked-boxes-ignored")
        << QList<int>{1} << "999|王五|999" << QStringList{"200"};
    // Only the number is trimmed before comparing. Name and class are compared as typed, so " 李四"
    // finds 400 here, 李四 finds nobody in the next row, and "101 " finds 500 alone.
    QTest::newRow("name-typed-with-a-blank-is-compared-with-it")
        << QList<int>{1} << "| 李四|" << QStringList{"400"};
    QTest::newRow("name-without-its-stored-blank-matches-nothing")
        << QList<int>{1} << "|李四|" << QStringList{};
    QTest::newRow("class-typed-with-a-blank-is-compared-with-it")
        << QList<int>{2} << "||101 " << QStringList{"500"};
    QTest::newRow("number-without-match") << QList<int>{0} << "999||" << QStringList{};
  }
  void finds() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, texts);
    QFETCH(QStringList, found);
    StoreStudents(*db, kStudents);
    auto form = open();
    setCriteria(form.get(), ticked, texts);
    Click(form.get(), QStringLiteral("cmdInquire"));
    // Finding nobody is a normal result and raises no message either; the grid then shows just its
    // titles.
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(gridRows(form.get()), gridOf(found));
    // Ticks and texts stay for the next query.
    QCOMPARE(Texts(form.get(), kBoxes), texts);
  }

  void eachResultReplacesTheEarlierWhole() {
    StoreStudents(*db, kStudents);
    auto form = open();
    // The results go from three students to none, to one and back to three, so the grid has 5, 2,
    // 3 and 5 rows. Rows left over from a longer result, or an incomplete refill after an empty
    // one, would show up.
    const QList<QPair<QString, QStringList>> queries = {
        {"||101", {"100", "200", "400"}},
        {"||999", {}},
        {"||102", {"300"}},
        {"||101", {"100", "200", "400"}},
    };
    for (const auto& [texts, found] : queries) {
      setCriteria(form.get(), {2}, texts);
      Click(form.get(), QStringLiteral("cmdInquire"));
      QCOMPARE(gridRows(form.get()), gridOf(found));
    }
    QVERIFY(boxes->boxes().isEmpty());
  }

  void failedQueryIsReportedAndLeavesTheGrid() {
    StoreStudents(*db, kStudents);
    auto form = open();
    setCriteria(form.get(), {2}, QStringLiteral("||102"));
    Click(form.get(), QStringLiteral("cmdInquire"));
    // The break comes after one successful query, so there is a result to preserve. The second
    // query asks for class 101, whose three students would replace 300 if anything reached the
    // grid.
    db->breakConnection();
    setCriteria(form.get(), {2}, QStringLiteral("||101"));
    Click(form.get(), QStringLiteral("cmdInquire"));
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().first().startsWith(kConnectionFailure),
             qPrintable(boxes->texts().first()));
    QCOMPARE(gridRows(form.get()), gridOf({"300"}));
  }

  void exitUnloadsTheForm() {
    // The exit button destroys the form itself, so no unique_ptr may own it here. QPointer reports
    // the deletion by turning null.
    QPointer<frmInquiresinfo> form = new frmInquiresinfo;
    QVERIFY(ShowActive(form));
    Click(form, QStringLiteral("cmdExit"));
    // Deletion may wait for the event loop, so this keeps processing events until the pointer is
    // null or the time limit passes.
    QTRY_VERIFY(form.isNull());
    QVERIFY(boxes->boxes().isEmpty());
  }

 private:
  // Focus checks need an active window, so a form that fails to activate ends the run at once
  // instead of causing misleading failures later.
  std::unique_ptr<frmInquiresinfo> open() {
    auto form = std::make_unique<frmInquiresinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }
};

QTEST_MAIN(StudentQueryTest)
#include "frm_inquiresinfo_test.moc"
