// Every write path of the add forms and the browsers, pressed as a user would: the
// write leaves its row in the change log, a log row that cannot be written leaves
// the write undone, and a role without the right stores nothing.

#include <QtTest>

#include "data/fault_injection.h"
#include "data/module1.h"
#include "data/plan_store.h"
#include "data/record_rules.h"
#include "data/roles.h"
#include "forms/common/session.h"
#include "tests/forms/form_kinds.h"

namespace velmora::test {
namespace {

// Runs the add forms and record browsers through three situations: a write that succeeds, one
// whose log insert is made to fail, and one by a teacher. The data functions give each form a row
// per situation; the test then sets the acting user, stores starting records, opens the form and
// clicks, and compares the whole table and the whole log with what it expects. The acting user and
// the fault hook outlive a single call, so scope guards set and reset them. User accounts and
// course plans have tests of their own, without data rows.
enum class Case { Logged, LogFails, Teacher };

const QString kNoRight = QStringLiteral("当前用户没有这项权限。");

struct LogRow {
  std::string user, table, key, action, oldValues, newValues;
};

std::vector<LogRow> logRows(const TestDatabase& db) {
  std::vector<LogRow> rows;
  // Ordering by change_No makes rows[0] the earliest write, which userPaths relies on when it
  // tells its two rows apart.
  for (const auto& row : db.rows("select user_ID, table_Name, row_Key, action, old_Values, "
                                 "new_Values from change_Log order by change_No")) {
    // A NULL column reads as an empty string, so comparisons with std::string() accept either.
    const auto text = [&](std::size_t i) { return row.at(i).value_or(""); };
    rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5)});
  }
  return rows;
}

// The key of a record of `table` with these values, as the log names it.
std::string keyOf(const std::string& table, const QStringList& values) {
  std::string key;
  // The parts follow the order of the rule's key positions: positions 0 and 2 of the values a, b,
  // c give "a/c". The table must be one that has add form rules.
  for (std::size_t position : data::AddFormRulesFor(table)->key)
    key += (key.empty() ? "" : "/") + values[static_cast<qsizetype>(position)].toStdString();
  return key;
}

// "column: value" lines of every column, a line break in a value written as \n so
// that each column keeps one line.
std::string everyColumn(const QStringList& columns, const QStringList& values) {
  std::string text;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    QString value = values[i];
    // Backslashes are doubled before line breaks are replaced; the other way round, the backslash
    // of each new \n would be doubled too. A typed backslash followed by n thus stays distinct
    // from a real line break.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text += (i ? "\n" : "") + columns[i].toStdString() + ": " + value.toStdString();
  }
  return text;
}

// Values are streamed in the order form, then given, so the calling data function must have added
// its columns in that order. Rows are named like "frmX/teacher".
void addCases(const QString& form) {
  for (const auto& [name, kind] :
       {std::pair{"logged", Case::Logged}, std::pair{"log-row-fails", Case::LogFails},
        std::pair{"teacher", Case::Teacher}})
    QTest::newRow(qPrintable(form + QLatin1Char('/') + QLatin1String(name))) << form << kind;
}

// Acts as a registrar, or as a teacher, for one test.
class ActingAs {
 public:
  explicit ActingAs(Case given) {
    // LogFails acts as the registrar, as Logged does, so the failing log row is the only
    // difference between those two cases.
    data::SetActingUser(given == Case::Teacher ? data::Actor{"teacher", data::Role::Teacher}
                                               : data::Actor{"staff", data::Role::Registrar});
  }
  ~ActingAs() { data::SetActingUser({}); }
  // A copy's destructor would reset the acting user while the first guard is still in use.
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
};

// The log row of every write fails, as a full disk or a missing table would.
class FailingLog {
 public:
  FailingLog() {
    // Returning a state makes the step fail, and nullopt lets it run. Only statements that begin
    // with exactly this text are hit, so the record's own insert, update or delete still runs and
    // has to be undone.
    data::fault::SetHook([](data::fault::Step step, std::string_view sql) {
      const bool log =
          step == data::fault::Step::Execute && sql.starts_with("insert into change_Log");
      return log ? std::optional<std::string>("HY000") : std::nullopt;
    });
  }
  ~FailingLog() { data::fault::SetHook({}); }
  FailingLog(const FailingLog&) = delete;
  FailingLog& operator=(const FailingLog&) = delete;
};

}  // namespace
}  // namespace velmora::test

// The macro must stand at global scope, so the namespace is closed before it and reopened after
// it.
Q_DECLARE_METATYPE(velmora::test::Case)

namespace velmora::test {

// Each test expects an exact number of rows in change_Log, so it must start with that table empty,
// and its setup must not add log rows.
class ChangeLogPathsTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void addForm_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<Case>("given");
    for (const AddFormKind& kind : AddFormKinds()) addCases(kind.form);
  }
  void addForm() {
    QFETCH(QString, form);
    QFETCH(Case, given);
    const AddFormKind& kind = *std::find_if(AddFormKinds().begin(), AddFormKinds().end(),
                                            [&](const AddFormKind& k) { return k.form == form; });
    // A teacher adds results, and nothing else.
    const bool allowed =
        given == Case::Logged || (given == Case::Teacher && kind.table == "result_Info");
    const ActingAs acting(given);
    StoreAddFormRows(*db, kind);
    auto added = OpenRegisteredForm(kind.form);
    ReplaceTexts(added.get(), kind.fields, Joined(kind.typed));
    {
      // The hook lives only for the click, so the reads that follow run without it.
      std::optional<FailingLog> failing;
      if (given == Case::LogFails) failing.emplace();
      Click(added.get(), kind.ok);
    }

    QCOMPARE(boxes->boxes().size(), 1);
    // The records stored beforehand stay in every case; the written one joins them only where the
    // write is allowed.
    QStringList stored = {Joined(kind.stored)};
    if (allowed) stored.append(Joined(kind.written));
    stored.sort();
    QCOMPARE(StoredRecords(*db, kind), stored);
    const std::vector<LogRow> rows = logRows(*db);
    if (!allowed) {
      QVERIFY(rows.empty());
      if (given == Case::Teacher)
        QVERIFY2(boxes->texts().first().startsWith(kNoRight), qPrintable(boxes->texts().first()));
      return;
    }
    QCOMPARE(rows.size(), std::size_t(1));
    // Compared with the acting user and not a fixed name, because the teacher also gets here for
    // result_Info.
    QCOMPARE(rows[0].user, data::ActingUser().user);
    QCOMPARE(rows[0].table, kind.table);
    // The key and the values come from the written record, not the typed texts, as the two are
    // listed separately for each form.
    QCOMPARE(rows[0].key, keyOf(kind.table, kind.written));
    QCOMPARE(rows[0].action, std::string("添加"));
    QCOMPARE(rows[0].oldValues, std::string());
    QCOMPARE(rows[0].newValues, everyColumn(kind.columns, kind.written));
  }

  void browserUpdate_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<Case>("given");
    for (const BrowserKind& kind : BrowserKinds()) addCases(kind.form);
  }
  // The free column of the first record changed: the log holds that column alone.
  void browserUpdate() {
    QFETCH(QString, form);
    QFETCH(Case, given);
    const BrowserKind& kind = BrowserKindOf(form);
    const ActingAs acting(given);
    StoreBrowserRows(*db, kind, 3);
    auto browser = OpenRegisteredForm(kind.form);
    const QString field = kind.fields[kind.freeColumn];
    Perform(browser.get(), {QStringLiteral("editCommand"), field + QStringLiteral("=改过")});
    {
      std::optional<FailingLog> failing;
      if (given == Case::LogFails) failing.emplace();
      Click(browser.get(), QStringLiteral("updateCommand"));
    }

    QStringList edited = kind.rows[0];
    edited[kind.freeColumn] = QStringLiteral("改过");
    const std::vector<LogRow> rows = logRows(*db);
    // No browser here lets a teacher update, so unlike in addForm the teacher case always expects
    // the records unchanged.
    if (given != Case::Logged) {
      QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
      QVERIFY(rows.empty());
      if (given == Case::Teacher)
        QVERIFY2(boxes->texts().first().startsWith(kNoRight), qPrintable(boxes->texts().first()));
      return;
    }
    QStringList stored = {Joined(edited), Joined(kind.rows[1]), Joined(kind.rows[2])};
    stored.sort();
    QCOMPARE(StoredRecords(*db, kind), stored);
    QCOMPARE(rows.size(), std::size_t(1));
    const std::string column = kind.columns[kind.freeColumn].toStdString();
    const std::string old = kind.rows[0][kind.freeColumn].toStdString();
    QCOMPARE(rows[0].table, kind.table);
    QCOMPARE(rows[0].key, keyOf(kind.table, edited));
    QCOMPARE(rows[0].action, std::string("修改"));
    // With an old value of 101 in column c, the old side reads "c: 101" and the new side "c: 101 →
    // 改过".
    QCOMPARE(rows[0].oldValues, column + ": " + old);
    QCOMPARE(rows[0].newValues, column + ": " + old + " → 改过");
  }

  void browserDelete_data() { browserUpdate_data(); }
  void browserDelete() {
    QFETCH(QString, form);
    QFETCH(Case, given);
    const BrowserKind& kind = BrowserKindOf(form);
    const ActingAs acting(given);
    StoreBrowserRows(*db, kind, 3);
    auto browser = OpenRegisteredForm(kind.form);
    // The answer is queued before the click because the question comes up while the click is being
    // handled.
    boxes->answerNext(true);
    {
      std::optional<FailingLog> failing;
      if (given == Case::LogFails) failing.emplace();
      Click(browser.get(), QStringLiteral("deleteCommand"));
    }

    const std::vector<LogRow> rows = logRows(*db);
    if (given != Case::Logged) {
      QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
      QVERIFY(rows.empty());
      // The last box is checked, since the question may have come before the refusal.
      if (given == Case::Teacher)
        QVERIFY2(boxes->texts().last().startsWith(kNoRight), qPrintable(boxes->texts().last()));
      return;
    }
    QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {1, 2}));
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].key, keyOf(kind.table, kind.rows[0]));
    QCOMPARE(rows[0].action, std::string("删除"));
    // A deletion logs the full record as old values, whereas an update logs one column.
    QCOMPARE(rows[0].oldValues, everyColumn(kind.columns, kind.rows[0]));
    QCOMPARE(rows[0].newValues, std::string());
  }

  // A new user and a changed password are logged without the password or its hash;
  // a teacher may change their own password, and add no user.
  void userPaths() {
    {
      const ActingAs acting(Case::Logged);
      // Replaces the guard's registrar with an administrator for adding a user; the guard still
      // resets the acting user at the end of the block.
      data::SetActingUser({"staff", data::Role::Administrator});
      auto added = OpenRegisteredForm(QStringLiteral("frmAdduser"));
      Perform(added.get(), {"Text1_0=teacher", "Text1_1=Geheim-42", "Text1_2=Geheim-42", "cmdOK"});
    }
    {
      const ActingAs acting(Case::Teacher);
      // The password form works on the user named here, who exists only because the block above
      // added it. The name is cleared after the block, as ActingAs does not touch it.
      CurrentUserName() = QStringLiteral("teacher");
      auto changed = OpenRegisteredForm(QStringLiteral("frmModifyuserinfo"));
      Perform(changed.get(), {"Text1_1=Neu-Geheim-43", "Text1_2=Neu-Geheim-43", "cmdOK"});
      auto refused = OpenRegisteredForm(QStringLiteral("frmAdduser"));
      Perform(refused.get(), {"Text1_0=other", "Text1_1=x", "Text1_2=x", "cmdOK"});
    }
    CurrentUserName().clear();
    // The refused form was used last, so its message is the last box; the count of two below shows
    // that it logged nothing.
    QVERIFY2(boxes->texts().last().startsWith(kNoRight), qPrintable(boxes->texts().join('/')));
    const std::vector<LogRow> rows = logRows(*db);
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].user + "|" + rows[0].action + "|" + rows[0].key + "|" + rows[0].newValues,
             std::string("staff|添加|teacher|user_ID: teacher\nuser_PWD: (已修改)"));
    QCOMPARE(
        rows[1].user + "|" + rows[1].action + "|" + rows[1].oldValues + "|" + rows[1].newValues,
        std::string("teacher|修改|user_PWD: (已修改)|user_PWD: (已修改)"));
    // "Geheim" occurs in both passwords, and "$argon" is how an Argon2 hash string starts.
    for (const LogRow& row : rows)
      QVERIFY(row.newValues.find("Geheim") == std::string::npos &&
              row.newValues.find("$argon") == std::string::npos);
  }

  // A grade's plan replaced: one row with the old and the new course lists; a
  // teacher may not.
  void planPath() {
    db->execute("insert into gradecourse_Info values ('初中一年级', '语文')");
    // The plan is queried anew on each call, so the second replacement starts from the courses the
    // first one stored.
    const auto replace = [](const std::vector<std::string>& courses) {
      auto plan = data::Query(data::PlanStore().KeyRows(), {"初中一年级"});
      data::ReplacePlan(*plan, "初中一年级", courses);
    };
    {
      const ActingAs acting(Case::Logged);
      replace({"语文", "数学"});
    }
    {
      const ActingAs acting(Case::Teacher);
      // The role is refused by an exception here, since no form stands between the test and the
      // data layer to show a box.
      QVERIFY_THROWS_EXCEPTION(data::DbError, replace({"英语"}));
    }
    const std::vector<LogRow> rows = logRows(*db);
    // Two courses were stored but one row is expected: the log counts replacements, not courses,
    // and its key is the grade alone.
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(
        rows[0].table + "|" + rows[0].key + "|" + rows[0].action + "|" + rows[0].oldValues + "|" +
            rows[0].newValues,
        std::string("gradecourse_Info|初中一年级|替换|course_Name: 语文|course_Name: 语文、数学"));
  }
};

}  // namespace velmora::test

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(velmora::test::ChangeLogPathsTest)
#include "change_log_paths_test.moc"
