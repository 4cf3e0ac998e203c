// 学年升级 as a user meets it: the grid of every class and its summary, the
// refusals in their order with nothing changed, a school of all six grades promoted
// (classes moved up, graduates and their classes moved with every column, results
// untouched, the backup holding the school as it was), a failure at any step of
// the backup or the transaction leaving everything as it was, and two promotions
// at once promoting once.

#include "forms/classes/frm_promote.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "data/connection_setting.h"
#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/roles.h"
#include "data/school_year.h"
#include "data/table_rows.h"
#include "forms/common/message_box.h"
#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"

using velmora::frmPromote;
using velmora::ResultGrid;
using namespace velmora::test;
namespace fs = std::filesystem;
namespace fault = velmora::data::fault;

namespace {

// All six grades; 9 sorts before 10; 301's grade has a blank after it and one of its
// students a blank before the class number; 9001's class is no class at all.
void storeSchool(const TestDatabase& db) {
  StoreRows(db, "insert into class_Info values (?, ?, ?, ?)",
            {{"601", "高中三年级", "周老师", "601室"},
             {"10", "初中一年级", "王老师", "110"},
             {"301", "初中三年级 ", "张老师", "301室"},
             {"9", "初中一年级", "李老师", "109"},
             {"501", "高中二年级", "吴老师", "501室"},
             {"201", "初中二年级", "赵老师", "201室"},
             {"401", "高中一年级", "钱老师", "401室"}});
  StoreRows(db, "insert into student_Info values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {{"1001", "张一", "男", "2012-01-01", "9", "131", "2024-09-01", "东路1号", ""},
             {"1002", "张二", "女", "2012-02-02", "10", "132", "2024-09-01", "东路2号", ""},
             {"2001", "李一", "男", "2011-03-03", "201", "133", "2023-09-01", "西路1号", ""},
             {"3001", "王一", "女", "2010-04-04", " 301", "134", "2022-09-01", "南路1号", "班长"},
             {"3002", "王二", "男", "2010-05-05", "301", "", "2022-09-01", "南路2号", ""},
             {"6001", "周一", "女", "2007-06-06", "601", "136", "2019-09-01", "北路1号", "转入"},
             {"9001", "孙一", "男", "2010-07-07", "999", "137", "2022-09-01", "中路1号", ""}});
  StoreRows(db, "insert into result_Info values (?, ?, ?, ?, ?, ?)",
            {{"2000期中", "3001", "王一", "301", "语文", "90"},
             {"2000期中", "6001", "周一", "601", "数学", "80"},
             {"2000期中", "1001", "张一", "9", "语文", "70"}});
}

const QStringList kGrid = {
    "班号|年级|升级后|学生人数",   "9|初中一年级|初中二年级|1", "10|初中一年级|初中二年级|1",
    "201|初中二年级|初中三年级|1", "301|初中三年级 |毕业|2",    "401|高中一年级|高中二年级|0",
    "501|高中二年级|高中三年级|0", "601|高中三年级|毕业|1",
};
const QString kSummary = QStringLiteral(
    "共 7 个班级：5 个升入下一年级，2 个毕业（3 名学生）。另有 1 "
    "名学生的班号不在班级表中，未处理。");

const char* const kTables[] = {"class_Info",      "student_Info",  "result_Info",
                               "schoolyear_Info", "graduate_Info", "graduateclass_Info"};

// Every row of the tables a promotion touches, for "nothing changed".
QStringList schoolState(const TestDatabase& db) {
  QStringList state;
  for (const char* table : kTables)
    for (const QString& row : StoredRows(db, std::string("select * from ") + table))
      state.append(QString::fromLatin1(table) + ": " + row);
  return state;
}

QStringList gridRows(const QWidget* form) {
  const auto* grid = Control<ResultGrid>(form, "gridClasses");
  QStringList rows;
  for (int row = 1; row < grid->Rows(); ++row) {
    QStringList cells;
    for (int column = 0; column < grid->resultModel().columnCount(); ++column)
      cells.append(grid->TextMatrix(row, column));
    rows.append(cells.join(QLatin1Char('|')));
  }
  return rows;
}

QString summary(const QWidget* form) { return Control<QLabel>(form, "lblSummary")->text(); }

fs::path backupFolder(const TestDatabase& db) {
  return db.folder() / "data" / "Velmora" / "backups";
}

QStringList filesIn(const fs::path& folder) {
  QStringList names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.append(QString::fromStdString(entry.path().filename().string()));
  names.sort();
  return names;
}

// The rows of `select` in a SQLite file, sorted, each joined by "|".
QStringList rowsInFile(const fs::path& file, const std::string& select) {
  velmora::data::odbc::Connection connection("DRIVER=SQLite3;DATABASE=" + file.string() +
                                             ";NoCreat=1");
  QStringList rows;
  velmora::data::ForEachRow(connection, select, [&](const velmora::data::Row& row) {
    QStringList cells;
    for (const auto& value : row) cells.append(QString::fromStdString(value.value_or("<null>")));
    rows.append(cells.join(QLatin1Char('|')));
  });
  rows.sort();
  return rows;
}

// The school without the time of its promotion, which differs from run to run.
QStringList withoutTimes(const QStringList& state) {
  QStringList kept;
  for (const QString& row : state)
    kept.append(row.startsWith("schoolyear_Info") ? row.section('|', 0, 0) : row);
  return kept;
}

// The first statement of the promotion's transaction: the lock of schoolyear_Info.
bool takesTheFirstLock(std::string_view sql) {
  return sql.starts_with("SELECT pg_advisory_xact_lock(") ||
         sql.starts_with("DELETE FROM \"schoolyear_Info\"");
}

std::unique_ptr<FormHandle<frmPromote>> openForm(int year) {
  auto form = std::make_unique<FormHandle<frmPromote>>(new frmPromote);
  Control<QSpinBox>(form->get(), "spinYear")->setValue(year);
  return form;
}

}  // namespace

class PromoteTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void showsEveryClassWithTheGradeItMovesTo() {
    storeSchool(*db);
    FormHandle form(new frmPromote);
    QCOMPARE(form->windowTitle(), QStringLiteral("学年升级"));
    QCOMPARE(Control<QSpinBox>(form.get(), "spinYear")->value(), QDate::currentDate().year());
    QCOMPARE(Control<QSpinBox>(form.get(), "spinYear")->minimum(), 2000);
    QCOMPARE(Control<QSpinBox>(form.get(), "spinYear")->maximum(), 2100);
    QCOMPARE(gridRows(form.get()), kGrid);
    QCOMPARE(summary(form.get()), kSummary);
    QCOMPARE(boxes->texts(), QStringList());
  }

  // Each refusal is a warning with nothing changed and no backup made; a class of a
  // grade that is none of the six is listed last, and the first by number is named.
  void refusalsInTheirOrder_data() {
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("message");
    QTest::newRow("no-class") << ""
                              << "没有班级。";
    QTest::newRow("odd-grade-before-promoted-year")
        << "odd+promoted"
        << "班号 12 的年级“初一”不是六个年级之一，请先在“修改班级信息”中改正。";
    QTest::newRow("promoted-year") << "promoted"
                                   << "2025 年已经升级过了。";
  }
  void refusalsInTheirOrder() {
    QFETCH(QString, school);
    QFETCH(QString, message);
    if (!school.isEmpty()) storeSchool(*db);
    if (school.contains("odd"))
      StoreRows(*db, "insert into class_Info values (?, ?, ?, ?)",
                {{"13", "七年级", "甲", "1"}, {"12", " 初一 ", "乙", "2"}});
    if (school.contains("promoted"))
      db->execute("insert into schoolyear_Info values ('2025', '2025-07-01 10:00:00', 'admin')");
    const QStringList before = schoolState(*db);
    auto form = openForm(2025);
    if (school.contains("odd"))
      QCOMPARE(gridRows(form->get()).mid(8), (QStringList{"12| 初一 ||0", "13|七年级||0"}));
    Click(form->get(), "cmdPromote");
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().front().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().front().icon, velmora::MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(schoolState(*db), before);
    QCOMPARE(filesIn(backupFolder(*db)), QStringList());
  }

  void cancelledAtTheQuestionChangesNothing() {
    storeSchool(*db);
    const QStringList before = schoolState(*db);
    auto form = openForm(2025);
    boxes->answerNext(false);
    Click(form->get(), "cmdPromote");
    QCOMPARE(boxes->texts(), QStringList{"将有 5 个班级升入下一年级，2 个班级的 3 "
                                         "名学生毕业。升级前先备份数据库。确定升级吗？"});
    const auto& question = boxes->boxes().front();
    QCOMPARE(question.caption, QStringLiteral("学年升级"));
    QCOMPARE(question.buttons, velmora::MessageBoxRequest::Buttons::OkCancelSafe);
    QCOMPARE(schoolState(*db), before);
    QCOMPARE(filesIn(backupFolder(*db)), QStringList());
  }

  void promotesASchoolOfAllSixGrades() {
    storeSchool(*db);
    velmora::data::SetActingUser({"admin", velmora::data::Role::Administrator});
    const QStringList studentsBefore = StoredRows(*db, "select * from student_Info");
    const QStringList classesBefore = StoredRows(*db, "select * from class_Info");
    const QStringList results = StoredRows(*db, "select * from result_Info");
    auto form = openForm(2025);
    Click(form->get(), "cmdPromote");
    QCOMPARE(boxes->texts().size(), 2);
    const QStringList files = filesIn(backupFolder(*db));
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^before-promotion-2025-\\d{8}-\\d{6}\\.db$")
                 .match(files.front())
                 .hasMatch(),
             qPrintable(files.front()));
    const fs::path backup = backupFolder(*db) / files.front().toStdString();
    QCOMPARE(boxes->texts().back(), "学年升级完成：5 个班级升入下一年级，3 名学生毕业。备份文件：" +
                                        QString::fromStdString(backup.string()));
    QCOMPARE(boxes->boxes().back().caption, QStringLiteral("学年升级"));
    QCOMPARE(boxes->boxes().back().icon, velmora::MessageBoxRequest::Icon::Information);

    QCOMPARE(StoredRows(*db, "select * from class_Info"),
             (QStringList{"10|初中二年级|王老师|110", "201|初中三年级|赵老师|201室",
                          "401|高中二年级|钱老师|401室", "501|高中三年级|吴老师|501室",
                          "9|初中二年级|李老师|109"}));
    QCOMPARE(
        StoredRows(*db, "select * from graduateclass_Info"),
        (QStringList{"301|初中三年级 |张老师|301室|2025", "601|高中三年级|周老师|601室|2025"}));
    QCOMPARE(
        StoredRows(*db, "select * from graduate_Info"),
        (QStringList{"3001|王一|女|2010-04-04| 301|134|2022-09-01|南路1号|班长|初中三年级|2025",
                     "3002|王二|男|2010-05-05|301||2022-09-01|南路2号||初中三年级|2025",
                     "6001|周一|女|2007-06-06|601|136|2019-09-01|北路1号|转入|高中三年级|2025"}));
    QCOMPARE(StoredRows(*db, "select student_ID from student_Info"),
             (QStringList{"1001", "1002", "2001", "9001"}));
    QCOMPARE(StoredRows(*db, "select * from result_Info"), results);
    const QStringList year = StoredRows(*db, "select * from schoolyear_Info");
    QCOMPARE(year.size(), 1);
    QVERIFY2(QRegularExpression("^2025\\|\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\|admin$")
                 .match(year.front())
                 .hasMatch(),
             qPrintable(year.front()));

    // The grid is read again.
    QCOMPARE(gridRows(form->get()).size(), 6);
    QCOMPARE(
        summary(form->get()),
        "共 5 个班级：3 个升入下一年级，2 个毕业（1 名学生）。另有 1 名学生的班号不在班级表中，"
        "未处理。");

    // The backup is the school before, readable by its owner only.
    QCOMPARE(fs::status(backup).permissions() & fs::perms::all,
             fs::perms::owner_read | fs::perms::owner_write);
    QCOMPARE(rowsInFile(backup, "select * from student_Info"), studentsBefore);
    QCOMPARE(rowsInFile(backup, "select * from class_Info"), classesBefore);
    QCOMPARE(rowsInFile(backup, "select * from graduate_Info"), QStringList());

    // The same year a second time is refused.
    boxes->clear();
    Click(form->get(), "cmdPromote");
    QCOMPARE(boxes->texts(), QStringList{"2025 年已经升级过了。"});
  }

  // Every step after the question is answered (connecting, each statement, each
  // fetch, the commit) fails in turn. From the promotion's first lock on, each
  // failure leaves the school as it was and says "没有升级。". Before it, in the
  // backup, a failure either does the same or is one the data layer answers by
  // design (a probe that finds a table missing creates it; the end of a read that
  // wrote nothing), and the promotion then goes through whole. No partial backup
  // is ever left.
  void aFailureAtAnyStepChangesNothing() {
    storeSchool(*db);
    const QStringList before = schoolState(*db);
    auto form = openForm(2025);
    std::atomic<bool> armed = false;
    std::atomic<int> steps = 0;
    std::atomic<int> failAt = -1;
    std::atomic<int> firstLock = 0;
    std::atomic<int> locked = 0;  // this press's first lock
    QStringList said;
    velmora::SetMessageBoxHandler([&](const velmora::MessageBoxRequest& box) {
      said.append(box.text);
      if (box.buttons == velmora::MessageBoxRequest::Buttons::OkCancelSafe) armed = true;
      return true;
    });
    struct Unhooked {
      ~Unhooked() { fault::SetHook({}); }
    } unhooked;
    fault::SetHook([&](fault::Step step, std::string_view sql) -> std::optional<std::string> {
      if (!armed || step == fault::Step::Rollback || step == fault::Step::Hash) return std::nullopt;
      ++steps;
      if (locked == 0 && step == fault::Step::Execute && takesTheFirstLock(sql))
        locked = steps.load();
      if (firstLock == 0 && locked) firstLock = locked.load();
      // The steps up to the promotion's commit: the test's own statements afterwards
      // are not counted.
      if (step == fault::Step::Commit && locked) armed = false;
      if (steps == failAt) return step == fault::Step::Connect ? "08001" : "HY000";
      return std::nullopt;
    });
    const auto press = [&](int at) {
      for (const char* table : kTables) db->execute(std::string("delete from ") + table);
      fs::remove_all(backupFolder(*db));
      storeSchool(*db);
      said.clear();
      armed = false;
      locked = 0;
      steps = 0;
      failAt = at;
      Click(form->get(), "cmdPromote");
      armed = false;
    };
    press(-1);
    const int total = steps;
    const QStringList promoted = withoutTimes(schoolState(*db));
    QVERIFY2(firstLock > 1 && total > firstLock, qPrintable(QString::number(firstLock)));
    QVERIFY2(said.back().startsWith(QStringLiteral("学年升级完成")), qPrintable(said.back()));
    for (int at = 1; at <= total; ++at) {
      press(at);
      const QString step =
          QStringLiteral("step %1 of %2: %3").arg(at).arg(total).arg(said.join(" / "));
      const bool stopped = said.size() == 2 && said.back().endsWith(QStringLiteral("\n没有升级。"));
      if (stopped) {
        QVERIFY2(schoolState(*db) == before, qPrintable(step));
      } else {
        QVERIFY2(at < firstLock && said.back().startsWith(QStringLiteral("学年升级完成")),
                 qPrintable(step));
        QVERIFY2(withoutTimes(schoolState(*db)) == promoted, qPrintable(step));
      }
      for (const QString& name : filesIn(backupFolder(*db)))
        QVERIFY2(!name.startsWith('.'), qPrintable(name));
    }
    press(-1);
    QVERIFY2(said.back().startsWith(QStringLiteral("学年升级完成")), qPrintable(said.back()));
  }

  // A failure once the question is answered ends with "没有升级。" after the reason.
  void aFailedTransactionSaysNothingWasPromoted() {
    storeSchool(*db);
    const QStringList before = schoolState(*db);
    auto form = openForm(2025);
    fault::SetHook([](fault::Step step, std::string_view sql) -> std::optional<std::string> {
      if (step == fault::Step::Execute && sql.starts_with("UPDATE class_Info")) return "HY000";
      return std::nullopt;
    });
    Click(form->get(), "cmdPromote");
    fault::SetHook({});
    QCOMPARE(boxes->texts().size(), 2);
    QVERIFY2(boxes->texts().back().endsWith(QStringLiteral("\n没有升级。")),
             qPrintable(boxes->texts().back()));
    QCOMPARE(schoolState(*db), before);
  }

  // Two stores on two connections promote the same year at once: the first holds its
  // transaction open just before storing the year while the second starts; the
  // second waits for it and then finds the year promoted.
  void twoPromotionsAtOncePromoteOnce() {
    storeSchool(*db);
    velmora::data::SetActingUser({"admin", velmora::data::Role::Administrator});
    const auto values = velmora::data::LoadConnectionValues();
    velmora::data::SchoolYearStore first(values);
    velmora::data::SchoolYearStore second(values);
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    const auto firstThread = std::this_thread::get_id();
    fault::SetHook([&](fault::Step step, std::string_view sql) -> std::optional<std::string> {
      if (std::this_thread::get_id() == firstThread && step == fault::Step::Execute &&
          sql.starts_with("INSERT INTO schoolyear_Info")) {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
      }
      return std::nullopt;
    });
    std::optional<velmora::data::PromotionRefusal> secondRefusal;
    std::thread releasing([&] {
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
      }
      // Time for the second to reach the locks the first holds.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::lock_guard lock(mutex);
      release = true;
      changed.notify_all();
    });
    {
      std::thread promoting([&] {
        // Started once the first holds its locks.
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return holding; });
        }
        try {
          second.Promote({2025, "2025-07-01 10:00:01"});
        } catch (const velmora::data::PromotionRefused& refused) {
          secondRefusal = refused.refusal();
        }
      });
      const auto plan = first.Promote({2025, "2025-07-01 10:00:00"});
      QCOMPARE(plan.graduates, std::size_t(3));
      promoting.join();
    }
    releasing.join();
    fault::SetHook({});
    QCOMPARE(secondRefusal, velmora::data::PromotionRefusal::YearPromoted);
    QCOMPARE(StoredRows(*db, "select * from schoolyear_Info"),
             QStringList{"2025|2025-07-01 10:00:00|admin"});
    QCOMPARE(StoredRows(*db, "select count(*) from graduate_Info"), QStringList{"3"});
    QCOMPARE(StoredRows(*db, "select Grade from class_Info where class_No = '9'"),
             QStringList{"初中二年级"});
  }
};

QTEST_MAIN(PromoteTest)
#include "frm_promote_test.moc"
