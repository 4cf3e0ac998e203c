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

using Kind = velmora::ResultGridModel::Kind;

// One column of each kind: 学号 an identifier, 姓名 text, 出生日期 a date, 联系电话
// taken as a number. Stored out of every order, one cell of each column that is not
// of its kind, and an empty number.
const char kSortRows[] =
    "insert into student_Info values "
    "('9', '张三', '男', '2001-9-1', '101', '90', '2007-09-01', '', ''), "
    "('10', '李四', '男', '2000-12-31', '101', '100', '2007-09-01', '', ''), "
    "('100', '王五', '男', '不详', '101', '85.5', '2007-09-01', '', ''), "
    "('2', '陈六', '女', '2001-10-2', '101', '', '2007-09-01', '', ''), "
    "('35', '赵七', '女', '1999-1-5', '101', '缺考', '2007-09-01', '', ''), "
    "('x1', 'Zoe', '女', '2001-10-2', '101', '-3', '2007-09-01', '', '')";

std::unique_ptr<ResultGrid> newSortGrid() {
  return std::make_unique<ResultGrid>(
      std::vector<velmora::ResultGridModel::Column>{
          {QStringLiteral("学号"), 0, nullptr, Kind::Identifier},
          {QStringLiteral("姓名"), 1, nullptr, Kind::Text},
          {QStringLiteral("出生日期"), 3, velmora::data::ShowDate, Kind::Date},
          {QStringLiteral("联系电话"), 5, nullptr, Kind::Number},
      },
      nullptr);
}

// Clicks the header above `column` as a user does.
void clickHeader(ResultGrid& grid, int column) {
  QHeaderView* header = grid.horizontalHeader();
  const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// The student numbers of the result rows as shown, in order.
QStringList shownIds(const ResultGrid& grid) {
  QStringList ids;
  for (int row = 2; row < grid.Rows(); ++row) ids.append(grid.TextMatrix(row, 0));
  return ids;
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

  // The grid holds the texts its record set read, not a copy: what the record set
  // does afterwards, and its closing, must not change what the grid shows.
  void keepsItsRowsWhateverTheRecordSetDoesAfter() {
    db->execute(fillerInsert(3));
    auto grid = newGrid();
    std::string message;
    auto records =
        velmora::data::RunSql("select * from student_Info order by student_ID", {}, message);
    QVERIFY2(records, message.c_str());
    grid->showRecords(*records);
    records->MoveFirst();
    records->Fields(7).SetValue("改过的住址");
    records->Update();
    records->MoveNext();
    records->Delete();
    records->Close();
    records.reset();
    for (int i = 1; i <= 3; ++i) {
      QCOMPARE(cell(*grid, i, 0), fillerId(i));
      QCOMPARE(cell(*grid, i, 1), fillerBorn(i));
      QCOMPARE(cell(*grid, i, 2), QStringLiteral("学院路%1号").arg(i));
    }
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

  void headerClickSortsByTheColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");
    // Numbers by value, then texts that are no number; empty cells last both ways.
    QTest::newRow("identifiers-as-numbers") << 0 << QStringList{"2", "9", "10", "35", "100", "x1"}
                                            << QStringList{"x1", "100", "35", "10", "9", "2"};
    // Chinese in pinyin order (chen, li, wang, zhang, zhao), not in code point order.
    QTest::newRow("chinese-by-pinyin") << 1 << QStringList{"2", "10", "100", "9", "35", "x1"}
                                       << QStringList{"x1", "35", "9", "100", "10", "2"};
    // Days in calendar order; the same day keeps the order of the result.
    QTest::newRow("dates-by-day") << 2 << QStringList{"35", "10", "9", "2", "x1", "100"}
                                  << QStringList{"100", "2", "x1", "9", "10", "35"};
    QTest::newRow("scores-as-numbers") << 3 << QStringList{"x1", "100", "9", "10", "35", "2"}
                                       << QStringList{"35", "10", "9", "100", "x1", "2"};
  }
  void headerClickSortsByTheColumn() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    db->execute(kSortRows);
    auto grid = newSortGrid();
    show(*grid, "select * from student_Info order by student_ID");
    const QStringList ofTheResult{"10", "100", "2", "35", "9", "x1"};
    QCOMPARE(shownIds(*grid), ofTheResult);
    grid->resize(600, 300);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));

    clickHeader(*grid, column);
    QCOMPARE(shownIds(*grid), ascending);
    // The titles stay first; the fixed row above them stays empty.
    QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("姓名"));
    QCOMPARE(grid->TextMatrix(0, 1), QString());
    clickHeader(*grid, column);
    QCOMPARE(shownIds(*grid), descending);

    // The row on show carries its own cells along.
    const int row = 2 + static_cast<int>(descending.indexOf(QStringLiteral("2")));
    QCOMPARE(
        grid->TextMatrix(row, 1) + '|' + grid->TextMatrix(row, 2) + '|' + grid->TextMatrix(row, 3),
        QStringLiteral("陈六|2001-10-02|"));
    // A new result comes in its own order.
    show(*grid, "select * from student_Info order by student_ID");
    QCOMPARE(shownIds(*grid), ofTheResult);
  }

  // Columns fit their titles and texts, a long text only up to a cap, so that one long
  // address does not push the other titles out of view.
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
    for (int column = 0; column < 2; ++column)
      for (int row : {0, 1})
        QVERIFY2(grid->columnWidth(column) > metrics.horizontalAdvance(cell(*grid, row, column)),
                 qPrintable(cell(*grid, row, column)));
    const int address = grid->columnWidth(2);
    // Row 0 holds the titles, row 1 the long address, row 2 a short one.
    QVERIFY(address > metrics.horizontalAdvance(cell(*grid, 2, 2)));
    QVERIFY(address > metrics.horizontalAdvance(cell(*grid, 0, 2)));
    QVERIFY2(address < metrics.horizontalAdvance(cell(*grid, 1, 2)) * 3 / 4,
             qPrintable(QString::number(address)));
  }
};

QTEST_MAIN(ResultGridTest)
#include "result_grid_test.moc"
