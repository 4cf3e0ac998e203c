// 修改记录 as an administrator uses it: the criteria, the grid, and undoing one
// change with its refusals, the history made through the class store as the forms
// make it.

#include "forms/users/frm_changelog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QtTest>

#include "data/class_store.h"
#include "data/module1.h"
#include "data/roles.h"
#include "forms/common/result_grid.h"
#include "tests/forms/form_driver.h"

namespace velmora::test {
namespace {

// In order: the record was modified after this change, this kind of change cannot be undone here,
// the class number already exists.
const char* const kChangedSince = "这条记录之后又被修改过，不能撤销。";
const char* const kNotHere = "这类修改不能在这里撤销。";
const char* const kKeyTaken = "班号已经存在，请重新输入班号！";

// What the history is made of, by a registrar, through the store.
enum class Step { Add101, Director101, Delete101, Rekey101To102, Add101Again, RawEdit };

// Grade and classroom are fixed, so the classes differ just in number and director, and the
// expected rows read like "101|王|A".
data::ColumnValues classValues(const std::string& number, const std::string& director) {
  return {
      {"class_No", number}, {"Grade", "初中一年级"}, {"director", director}, {"classroom", "A"}};
}

// The class numbered `number`, current in a fresh record set.
std::unique_ptr<data::RecordSet> classRow(const std::string& number) {
  // The record set is returned while it stands on the matching row, because Change and Delete in
  // take() work on the current record. A missing class aborts the run, as it means the history
  // itself is wrong.
  auto rows = data::Query(data::ClassStore().AllRows(), {});
  for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
    if (rows->Fields("class_No").Value() == number) return rows;
  qFatal("no class %s", number.c_str());
}

// Plays one step of a history. The store's steps are logged under the acting user, so an
// AsAdministrator has to be alive.
void take(const TestDatabase& db, Step step) {
  const data::TableStore& store = data::ClassStore();
  switch (step) {
    case Step::Add101:
    case Step::Add101Again: {
      auto rows = data::Query(store.AllRows(), {});
      // The second class 101 gets another director, so the expected rows can tell it from the
      // first.
      store.Add(*rows, classValues("101", step == Step::Add101 ? "王" : "赵"));
      return;
    }
    case Step::Director101:
      store.Change(*classRow("101"), {{"director", "李"}}, false);
      return;
    case Step::Delete101:
      store.Delete(*classRow("101"));
      return;
    case Step::Rekey101To102:
      // The last argument is true here, where the key itself changes, and false for the plain edit
      // above.
      store.Change(*classRow("101"), {{"class_No", "102"}}, true);
      return;
    case Step::RawEdit:  // another program on the database, which leaves no log row
      // Has no condition and so changes the director of every class in the table.
      db.execute("update class_Info set director = '孙'");
      return;
  }
}

// Sorted here because the query names no order; expected lists must be written in sorted order
// too. NULL shows as an empty part.
QStringList classes(const TestDatabase& db) {
  QStringList rows;
  for (const auto& row : db.rows("select class_No, director, classroom from class_Info"))
    rows.append(QString::fromStdString(row[0].value_or("") + "|" + row[1].value_or("") + "|" +
                                       row[2].value_or("")));
  rows.sort();
  return rows;
}

ResultGrid* gridOf(QWidget* form) { return Control<ResultGrid>(form, QStringLiteral("gridLog")); }

// Selects the newest shown row of `action` in the grid.
void selectNewest(QWidget* form, const QString& action) {
  // The grid lists the newest change first, so the first row whose action (column 4) matches is
  // the newest. The view's model has one row ahead of the results: result row 0 is selected as
  // view row 1.
  ResultGrid* grid = gridOf(form);
  for (int row = 0; row < grid->resultModel().resultRows(); ++row)
    if (grid->resultModel().cellText(row, 4) == action) {
      grid->setCurrentIndex(grid->model()->index(row + 1, 0));
      return;
    }
  qFatal("no change %s on show", qPrintable(action));
}

// The acting user is global to the process. Resetting it in the destructor also covers a failed
// QCOMPARE, which returns from the test early, so the next test does not inherit an administrator.
class AsAdministrator {
 public:
  AsAdministrator() { data::SetActingUser({"admin", data::Role::Administrator}); }
  ~AsAdministrator() { data::SetActingUser({}); }
  AsAdministrator(const AsAdministrator&) = delete;
  AsAdministrator& operator=(const AsAdministrator&) = delete;
};

}  // namespace
}  // namespace velmora::test

// addColumn and QFETCH need the vector of steps to be a known metatype. The macro has to stand in
// the global namespace and before its first use, which is why velmora::test is closed here and
// opened again.
Q_DECLARE_METATYPE(velmora::test::Step)
Q_DECLARE_METATYPE(std::vector<velmora::test::Step>)

namespace velmora::test {

// Each test first builds a history in the database, then opens the form, runs the inquiry with
// cmdInquire and works on the rows shown. The message boxes are answered and recorded through the
// base class's boxes, and results are read back from the tables as well as from the grid.
class ChangeLogFormTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void undo_data() {
    // An empty refusal means the undo succeeds; "after" holds the class rows expected at the end,
    // in the format of classes().
    QTest::addColumn<std::vector<Step>>("history");
    QTest::addColumn<QString>("undone");  // the action of the row undone
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after");
    using S = Step;
    QTest::newRow("add-is-deleted") << std::vector{S::Add101} << "添加"
                                    << "" << QStringList{};
    QTest::newRow("edit-is-set-back") << std::vector{S::Add101, S::Director101} << "修改"
                                      << "" << QStringList{"101|王|A"};
    QTest::newRow("delete-is-added-again") << std::vector{S::Add101, S::Delete101} << "删除"
                                           << "" << QStringList{"101|王|A"};
    // The row is found under its new number 102 and gets 101 back, with the director untouched.
    QTest::newRow("key-change-is-set-back") << std::vector{S::Add101, S::Rekey101To102} << "修改"
                                            << "" << QStringList{"101|王|A"};
    // Undoes the older of two changes: the class no longer looks as the add left it, so it is not
    // deleted and keeps director 李.
    QTest::newRow("changed-since-through-velmora")
        << std::vector{S::Add101, S::Director101} << "添加" << kChangedSince
        << QStringList{"101|李|A"};
    // The raw update left no log row, so it can be noticed just by comparing the class itself with
    // the logged values.
    QTest::newRow("changed-since-by-another-program")
        << std::vector{S::Add101, S::Director101, S::RawEdit} << "修改" << kChangedSince
        << QStringList{"101|孙|A"};
    // The first class moved from 101 to 102 and a new one took 101. Setting the first back would
    // give two classes the number 101, so both stay as they are.
    QTest::newRow("undo-would-store-a-key-twice")
        << std::vector{S::Add101, S::Rekey101To102, S::Add101Again} << "修改" << kKeyTaken
        << QStringList{"101|赵|A", "102|王|A"};
  }
  void undo() {
    QFETCH(std::vector<Step>, history);
    QFETCH(QString, undone);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    // Set before the history is played, and alive until the undo is done, as both run under this
    // user.
    const AsAdministrator acting;
    for (Step step : history) take(*db, step);
    const std::size_t logged = db->rows("select * from change_Log").size();

    FormHandle<QWidget> form(new frmChangeLog);
    QVERIFY(ShowActive(form.get()));
    Click(form.get(), QStringLiteral("cmdInquire"));
    selectNewest(form.get(), undone);
    boxes->clear();
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    boxes->answerNext(true);
    Click(form.get(), QStringLiteral("cmdUndo"));

    QVERIFY(!boxes->boxes().isEmpty());
    const RecordedBox& confirmation = boxes->boxes().first();
    QCOMPARE(confirmation.text, QStringLiteral("确定撤销这次修改吗？"));
    QCOMPARE(confirmation.buttons, MessageBoxRequest::Buttons::OkCancelSafe);
    // The question and then the outcome: these refusals come after the confirmation, unlike the
    // one for an unsupported kind of change.
    QCOMPARE(boxes->boxes().size(), 2);
    QCOMPARE(boxes->texts().last(),
             refusal.isEmpty() ? QStringLiteral("已撤销这次修改。") : refusal);
    QCOMPARE(classes(*db), after);
    const auto rows = db->rows("select action, new_Values from change_Log order by change_No");
    // A refused undo must leave no trace in the log.
    if (!refusal.isEmpty()) {
      QCOMPARE(rows.size(), logged);
      return;
    }
    // The undo is logged too, naming the change it undid; the grid shows it first.
    QCOMPARE(rows.size(), logged + 1);
    QCOMPARE(rows.back()[0], std::optional<std::string>("撤销"));
    // The log entry names the undone action in full-width brackets, such as （添加）.
    QVERIFY(rows.back()[1]->find("（" + undone.toStdString() + "）") != std::string::npos);
    // The grid has reloaded by itself, as cmdInquire was not clicked again.
    QCOMPARE(gridOf(form.get())->resultModel().cellText(0, 4), QStringLiteral("撤销"));
    // Undone once, a change cannot be undone again.
    boxes->clear();
    boxes->answerNext(true);
    // The undo has an action of its own, so this search passes over it and finds the original
    // change again.
    selectNewest(form.get(), undone);
    Click(form.get(), QStringLiteral("cmdUndo"));
    QCOMPARE(boxes->texts().last(), QString::fromUtf8(kChangedSince));
  }

  // A change of many rows, or one made outside the forms, is refused before the
  // question; a 取消 changes nothing.
  void refusedKindsAndCancel() {
    const AsAdministrator acting;
    take(*db, Step::Add101);
    // Written straight into the table to stand for an import of a whole file; its row key is a
    // file name and not a class number.
    db->execute(
        "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, old_Values, "
        "new_Values) values ('2000-01-01 00:00:00', 'x', 'class_Info', 'f.csv', '导入', '', "
        "'1 条记录')");
    FormHandle<QWidget> form(new frmChangeLog);
    QVERIFY(ShowActive(form.get()));
    Click(form.get(), QStringLiteral("cmdInquire"));
    selectNewest(form.get(), QStringLiteral("导入"));
    boxes->clear();
    Click(form.get(), QStringLiteral("cmdUndo"));
    // Exactly one box, so no question came first.
    QCOMPARE(boxes->texts(), QStringList{QString::fromUtf8(kNotHere)});

    selectNewest(form.get(), QStringLiteral("添加"));
    boxes->clear();
    boxes->answerNext(false);
    Click(form.get(), QStringLiteral("cmdUndo"));
    // After a declined question no second box reports an outcome.
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("确定撤销这次修改吗？")});
    QCOMPARE(classes(*db), QStringList{"101|王|A"});
  }

  // Each criterion alone, and all of them together, against a log of four rows.
  void criteria_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");  // "action|key" newest first
    QTest::addColumn<QString>("refusal");
    // Mirrors the log that criteria() builds, newest first. The login dated 2000 is inserted
    // before the others and comes last; the four class changes above it are made during the test.
    const QStringList all = {"删除|102", "修改|101", "添加|102", "添加|101", "登录|admin"};
    QTest::newRow("none-ticked-lists-all") << QStringList{} << all << "";
    QTest::newRow("by-user") << QStringList{"Check1_1", "comboUser=someone"}
                             << QStringList{"登录|admin"} << "";
    QTest::newRow("by-table") << QStringList{"Check1_2", "comboTable>用户"}
                              << QStringList{"登录|admin"} << "";
    // "02" finds both changes of class 102, so part of a key is enough.
    QTest::newRow("by-keyword") << QStringList{"Check1_3", "txtKeyword=02"}
                                << QStringList{"删除|102", "添加|102"} << "";
    // Ticking the date without entering one selects today, which leaves out the login of the year
    // 2000 and keeps the first four.
    QTest::newRow("by-date-today") << QStringList{"Check1_0"} << QStringList{all.mid(0, 4)} << "";
    // The criteria narrow each other: date, user and table leave the four class changes, and the
    // keyword 101 cuts them to two.
    QTest::newRow("all-together") << QStringList{"Check1_0",        "Check1_1",
                                                 "comboUser=admin", "Check1_2",
                                                 "comboTable>班级", "Check1_3",
                                                 "txtKeyword=101"}
                                  << QStringList{"修改|101", "添加|101"} << "";
    // Blanks count as no user, so the inquiry is refused and does not search for them.
    QTest::newRow("blank-user") << QStringList{"Check1_1", "comboUser=  "} << QStringList{}
                                << "用户不能为空";
    QTest::newRow("empty-keyword") << QStringList{"Check1_3"} << QStringList{} << "关键字不能为空";
  }
  void criteria() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QString, refusal);
    // A login of long ago, by another name.
    db->execute(
        "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, old_Values, "
        "new_Values) values ('2000-01-01 08:00:00', 'someone', 'user_Info', 'admin', '登录', '', "
        "'')");
    {
      // The block ends the administrator's role before the form opens, so the inquiry runs with no
      // acting user set.
      const AsAdministrator acting;
      take(*db, Step::Add101);
      auto rows = data::Query(data::ClassStore().AllRows(), {});
      data::ClassStore().Add(*rows, classValues("102", "张"));
      take(*db, Step::Director101);
      data::ClassStore().Delete(*classRow("102"));
    }
    FormHandle<QWidget> form(new frmChangeLog);
    QVERIFY(ShowActive(form.get()));
    Perform(form.get(), steps);
    Click(form.get(), QStringLiteral("cmdInquire"));

    if (!refusal.isEmpty()) {
      QCOMPARE(boxes->texts(), QStringList{refusal});
      return;
    }
    QVERIFY(boxes->boxes().isEmpty());
    const ResultGridModel& model = gridOf(form.get())->resultModel();
    QStringList seen;
    // Column 4 is the action and column 3 the key, joined as in the expected "删除|102".
    for (int row = 0; row < model.resultRows(); ++row)
      seen.append(model.cellText(row, 4) + "|" + model.cellText(row, 3));
    QCOMPARE(seen, shown);
    QCOMPARE(Control<QLabel>(form.get(), QStringLiteral("lblRecordCount"))->text(),
             QStringLiteral("共 %1 条记录").arg(shown.size()));
    // Looks at the remaining columns once the deletion of 102 is on top. The user is the acting
    // one, the table appears under its label 班级 and not as class_Info, and the details list the
    // values the class had before it was deleted.
    if (!shown.isEmpty() && shown.first() == "删除|102") {
      QCOMPARE(model.cellText(0, 1), QStringLiteral("admin"));
      QCOMPARE(model.cellText(0, 2), QStringLiteral("班级"));
      QCOMPARE(model.cellText(0, 5),
               QStringLiteral("class_No: 102；Grade: 初中一年级；director: 张；classroom: A"));
    }
  }
};

}  // namespace velmora::test

QTEST_MAIN(velmora::test::ChangeLogFormTest)
#include "frm_changelog_test.moc"
