// The result grid: titles and a few thousand records read back through the view's
// model and its accessibility interface, replacement of an earlier result, and the
// cell texts of dates, other texts and NULL.

#include "forms/common/result_grid.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "data/date_text.h"
#include "data/module1.h"
#include "tests/forms/form_driver.h"

using velmora::ResultGrid;
using namespace velmora::test;

namespace {

// Filler students 200001 to 200000 + count, born on day 1 + i % 28 of September 2001.
std::string fillerInsert(int count) {
  return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         std::to_string(count) +
         ") insert into student_Info select cast(200000 + i as text), '学生' || cast(i as text), "
         "'男', '2001-9-' || cast(1 + i % 28 as text), '101', '138', '2007-09-01', "
         "'学院路' || cast(i as text) || '号', '' from n";
}

QString fillerId(int i) { return QString::number(200000 + i); }
QString fillerBorn(int i) {
  return QStringLiteral("2001-09-%1").arg(1 + i % 28, 2, 10, QChar('0'));
}

std::unique_ptr<ResultGrid> newGrid() {
  return std::make_unique<ResultGrid>(
      std::vector<velmora::ResultGridModel::Column>{
          {QStringLiteral("学号"), 0},
          {QStringLiteral("出生日期"), 3, velmora::data::ShowDate},
          {QStringLiteral("家庭住址"), 7},
      },
      nullptr);
}

// Fills the grid with the result of `sql`; fails the test when it does not open.
void show(ResultGrid& grid, const std::string& sql) {
  std::string message;
  auto records = velmora::data::RunSql(sql, {}, message);
  QVERIFY2(records, message.c_str());
  grid.showRecords(*records);
  QVERIFY(records->Eof());
}

QString cell(const ResultGrid& grid, int row, int column) {
  return grid.model()->index(row, column).data().toString();
}

}  // namespace

class ResultGridTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void showsTitlesThenEveryRecordInOrder() {
    db->execute(
        "insert into student_Info values ('100001', '甲', '女', '2001年9月1日', '101', '1', "
        "'2007/9/1', '东路1号', ''), ('100002', '乙', '男', '不详', '101', '1', '2007.9.1', "
        "'西路2号', ''), ('100003', '丙', '男', NULL, '101', '1', '2007-9-1', NULL, '')");
    constexpr int kFiller = 3000;
    db->execute(fillerInsert(kFiller));
    auto grid = newGrid();
    show(*grid, "select * from student_Info order by student_ID");

    const QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), 1 + 3 + kFiller);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(cell(*grid, 0, 0) + '|' + cell(*grid, 0, 1) + '|' + cell(*grid, 0, 2),
             QStringLiteral("学号|出生日期|家庭住址"));
    const QStringList firstRecords = {QStringLiteral("100001|2001-09-01|东路1号"),
                                      QStringLiteral("100002|不详|西路2号"),
                                      QStringLiteral("100003||")};
    for (int i = 0; i < firstRecords.size(); ++i)
      QCOMPARE(cell(*grid, 1 + i, 0) + '|' + cell(*grid, 1 + i, 1) + '|' + cell(*grid, 1 + i, 2),
               firstRecords[i]);
    for (int i = 1; i <= kFiller; ++i) {
      const int row = 3 + i;
      if (cell(*grid, row, 0) != fillerId(i) || cell(*grid, row, 1) != fillerBorn(i) ||
          cell(*grid, row, 2) != QStringLiteral("学院路%1号").arg(i))
        QFAIL(qPrintable(QStringLiteral("row %1 reads %2|%3|%4")
                             .arg(row)
                             .arg(cell(*grid, row, 0), cell(*grid, row, 1), cell(*grid, row, 2))));
    }

    // The fixed top row holds nothing; every cell, titles included, is centred.
    for (int column = 0; column < 3; ++column) {
      QVERIFY(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
      for (int row : {0, 1, model->rowCount() - 1})
        QCOMPARE(model->index(row, column).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
      QVERIFY(!(model->index(1, column).flags() & Qt::ItemIsEditable));
    }

    // The same grid as the forms count it: fixed row 0, titles in row 1.
    QCOMPARE(grid->Rows(), 2 + 3 + kFiller);
    QCOMPARE(grid->TextMatrix(0, 0), QString());
    QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("家庭住址"));
    QCOMPARE(grid->TextMatrix(2, 1), QStringLiteral("2001-09-01"));
    QCOMPARE(grid->TextMatrix(grid->Rows() - 1, 0), fillerId(kFiller));
    QCOMPARE(grid->TextMatrix(grid->Rows(), 0), QString());
  }

  void cellsAreReadableThroughTheTableInterface() {
    db->execute(fillerInsert(2));
    auto grid = newGrid();
    show(*grid, "select * from student_Info order by student_ID");
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid.get());
    QVERIFY(view);
    QAccessibleTableInterface* table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("出生日期"));
    QCOMPARE(table->cellAt(2, 0)->text(QAccessible::Name), fillerId(2));
  }

  void newResultReplacesTheEarlierWhole_data() {
    QTest::addColumn<int>("earlier");
    QTest::addColumn<int>("later");
    QTest::newRow("fewer-rows") << 50 << 3;
    QTest::newRow("no-row") << 50 << 0;
    QTest::newRow("more-rows") << 3 << 50;
    QTest::newRow("as-many-rows") << 50 << 50;
  }
  void newResultReplacesTheEarlierWhole() {
    QFETCH(int, earlier);
    QFETCH(int, later);
    db->execute(fillerInsert(50));
    auto grid = newGrid();
    const std::string upTo = "select * from student_Info where student_ID <= '";
    show(*grid, upTo + fillerId(earlier).toStdString() + "' order by student_ID");
    grid->resize(400, 200);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    show(*grid, upTo + fillerId(later).toStdString() + "' order by student_ID");
    QCOMPARE(grid->model()->rowCount(), 1 + later);
    QCOMPARE(grid->Rows(), 2 + later);
    QCOMPARE(cell(*grid, 0, 0), QStringLiteral("学号"));
    for (int i = 1; i <= later; ++i) QCOMPARE(cell(*grid, i, 0), fillerId(i));
    QCOMPARE(grid->TextMatrix(2 + later, 0), QString());
    // The new result is shown from its start.
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
  }

  void failedFillKeepsTheEarlierResult() {
    db->execute(fillerInsert(5));
    auto grid = newGrid();
    show(*grid, "select * from student_Info order by student_ID");
    std::string message;
    // Too few columns for the grid's third one.
    auto narrow = velmora::data::RunSql("select student_ID from student_Info", {}, message);
    QVERIFY(narrow);
    QVERIFY_THROWS_EXCEPTION(velmora::data::DbError, grid->showRecords(*narrow));
    QCOMPARE(grid->Rows(), 2 + 5);
    QCOMPARE(grid->TextMatrix(6, 0), fillerId(5));
  }

  void rowsShareOneHeightAndColumnsFitTheirTexts() {
    db->execute(
        "insert into student_Info values ('1', '甲', '女', '2001-9-1', '101', '1', '2007-9-1', "
        "'北京市海淀区学院路三十七号北京航空航天大学家属区', '')");
    db->execute(fillerInsert(1000));
    auto grid = newGrid();
    show(*grid, "select * from student_Info order by student_ID");
    QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(grid->rowHeight(grid->model()->rowCount() - 1), grid->rowHeight(0));
    QVERIFY(grid->rowHeight(0) >= grid->fontMetrics().height());
    const QFontMetrics metrics(grid->font());
    for (int column = 0; column < 3; ++column)
      for (int row : {0, 1})
        QVERIFY2(grid->columnWidth(column) > metrics.horizontalAdvance(cell(*grid, row, column)),
                 qPrintable(cell(*grid, row, column)));
  }
};

QTEST_MAIN(ResultGridTest)
#include "result_grid_test.moc"
