// The graduates query: the stored years offered newest first, each criterion alone
// and together (the name as contained text, % and _ standing for themselves), every
// graduate with no box ticked, and the checks of a ticked criterion.

#include "forms/students/frm_inquiregraduates.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"

using velmora::frmInquireGraduates;
using velmora::ResultGrid;
using namespace velmora::test;

namespace {

const QStringList kBoxes = {QStringLiteral("comboYear"), QStringLiteral("txtClassno"),
                            QStringLiteral("txtName")};
const QString kTitles =
    QStringLiteral("学号|姓名|性别|出生日期|班号|年级|毕业年份|联系电话|入校日期|家庭住址|备注");

void storeGraduates(const TestDatabase& db) {
  StoreRows(
      db, "insert into graduate_Info values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {{"3001", "王小明", "男", "2010-04-04", "301", "134", "2022-09-01", "南路1号", "班长",
        "初中三年级", "2024"},
       {"3002", "李明", "女", "2010-05-05", "302", "", "2022-09-01", "南路2号", "", "初中三年级",
        "2024"},
       {"6001", "周%一", "女", "2007-06-06", "601", "136", "2019-09-01", "北路1号", "",
        "高中三年级", "2025"},
       {"6002", "周_二", "男", "2007-07-07", "601", "137", "2019-09-01", "北路2号", "",
        "高中三年级", "2025"},
       {"301", "王明", "男", "2001-01-01", "301", "", "1998-09-01", "", "", "初中三年级", "2009"}});
}

// The student numbers of the rows shown, in their order.
QStringList shownNumbers(const QWidget* form) {
  auto* grid = Control<ResultGrid>(form, QStringLiteral("myflexgrid"));
  QStringList numbers;
  for (int row = 2; row < grid->Rows(); ++row) numbers.append(grid->TextMatrix(row, 0));
  return numbers;
}

QString shownRow(const QWidget* form, int row) {
  auto* grid = Control<ResultGrid>(form, QStringLiteral("myflexgrid"));
  QStringList cells;
  for (int column = 0; column < 11; ++column) cells.append(grid->TextMatrix(row, column));
  return cells.join(QLatin1Char('|'));
}

void setCriteria(QWidget* form, const QList<int>& ticked, const QString& texts) {
  for (int i = 0; i < 3; ++i)
    Control<QCheckBox>(form, QStringLiteral("Check1_%1").arg(i))->setChecked(ticked.contains(i));
  ReplaceTexts(form, kBoxes, texts);
}

}  // namespace

class GraduatesQueryTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void offersTheStoredYearsNewestFirst() {
    storeGraduates(*db);
    FormHandle form(new frmInquireGraduates);
    QCOMPARE(form->windowTitle(), QStringLiteral("查询毕业生"));
    QCOMPARE(Items(form.get(), "comboYear"), (QStringList{"2025", "2024", "2009"}));
    QCOMPARE(Control<QCheckBox>(form.get(), "Check1_0")->text(), QStringLiteral("按毕业年份："));
    QCOMPARE(Control<QCheckBox>(form.get(), "Check1_1")->text(), QStringLiteral("按班号："));
    QCOMPARE(Control<QCheckBox>(form.get(), "Check1_2")->text(), QStringLiteral("按姓名："));
    QCOMPARE(shownRow(form.get(), 1), kTitles);
  }

  void findsByTheTickedCriteria_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("none-ticked-every-graduate")
        << QList<int>{} << "|999|无" << QStringList{"6001", "6002", "3001", "3002", "301"};
    QTest::newRow("year") << QList<int>{0} << " 2024 ||" << QStringList{"3001", "3002"};
    QTest::newRow("class-of-two-years") << QList<int>{1} << "|301|" << QStringList{"3001", "301"};
    QTest::newRow("name-contains") << QList<int>{2} << "||明" << QStringList{"3001", "3002", "301"};
    QTest::newRow("year-and-name") << QList<int>{0, 2} << "2024||王" << QStringList{"3001"};
    QTest::newRow("percent-is-a-percent") << QList<int>{2} << "||%" << QStringList{"6001"};
    QTest::newRow("underscore-is-an-underscore") << QList<int>{2} << "||周_" << QStringList{"6002"};
    QTest::newRow("class-as-typed") << QList<int>{1} << "| 301|" << QStringList{};
  }
  void findsByTheTickedCriteria() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, texts);
    QFETCH(QStringList, numbers);
    storeGraduates(*db);
    FormHandle form(new frmInquireGraduates);
    setCriteria(form.get(), ticked, texts);
    Click(form.get(), "cmdInquire");
    QCOMPARE(boxes->texts(), QStringList());
    QCOMPARE(shownNumbers(form.get()), numbers);
    QCOMPARE(Control<QLabel>(form.get(), "lblRecordCount")->text(),
             QStringLiteral("共 %1 条记录").arg(numbers.size()));
  }

  void showsEveryColumnOfAGraduate() {
    storeGraduates(*db);
    FormHandle form(new frmInquireGraduates);
    setCriteria(form.get(), {1}, "|302|");
    Click(form.get(), "cmdInquire");
    QCOMPARE(shownRow(form.get(), 2),
             QStringLiteral("3002|李明|女|2010-05-05|302|初中三年级|2024||2022-09-01|南路2号|"));
  }

  void refused_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank-year") << QList<int>{0} << " ||"
                                << "毕业年份不能为空";
    QTest::newRow("year-not-a-number") << QList<int>{0} << "二〇二四||"
                                       << "请输入数字！";
    QTest::newRow("blank-class") << QList<int>{0, 1} << "2024| |"
                                 << "班号不能为空";
    QTest::newRow("blank-name") << QList<int>{2} << "|| "
                                << "姓名不能为空";
  }
  void refused() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, texts);
    QFETCH(QString, message);
    storeGraduates(*db);
    FormHandle form(new frmInquireGraduates);
    setCriteria(form.get(), ticked, texts);
    Click(form.get(), "cmdInquire");
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(shownNumbers(form.get()), QStringList());
  }
};

QTEST_MAIN(GraduatesQueryTest)
#include "frm_inquiregraduates_test.moc"
