// 用户权限: every user with a role, the changed ones stored together with their log
// rows, and the last administrator kept.

#include "forms/users/frm_userroles.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "data/roles.h"
#include "tests/forms/form_driver.h"
#include "tests/users/user_driver.h"

namespace velmora::test {
namespace {

// "name|role" of every user as the form shows them, in its order.
QStringList shownRoles(QWidget* form) {
  QStringList shown;
  for (int row = 0;; ++row) {
    auto* name = form->findChild<QLabel*>(QStringLiteral("lblUser_%1").arg(row));
    if (!name) return shown;
    auto* combo = Control<QComboBox>(form, QStringLiteral("comboRole_%1").arg(row));
    // The combo box is named by its user's name for a screen reader.
    shown.append(name->text() + "|" + combo->currentText() +
                 (name->buddy() == combo ? "" : " (not the label's buddy)"));
  }
}

QStringList storedRoles(const TestDatabase& db) {
  QStringList rows;
  for (const auto& row : db.rows("select user_ID, role from user_Role"))
    rows.append(QString::fromStdString(row[0].value_or("") + "|" + row[1].value_or("")));
  rows.sort();
  return rows;
}

}  // namespace

class UserRolesTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // Picks per user, then 保存: what is stored, what the log says and what the
  // user is told.
  void save_data() {
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QStringList>("picks");  // "row>role"
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("logged");
    QTest::addColumn<QString>("box");
    const QString saved = QStringLiteral("用户权限已保存。");
    QTest::newRow("two-changed-one-kept") << "admin" << QStringList{"1>教务员", "2>教师"}
                                          << QStringList{"lee|教务员", "wang|教师"} << 2 << saved;
    QTest::newRow("nothing-changed") << "admin" << QStringList{} << QStringList{} << 0 << saved;
    QTest::newRow("the-last-administrator-stays")
        << "admin" << QStringList{"0>教师", "1>教师", "2>教师"} << QStringList{} << 0
        << QStringLiteral("至少要保留一个管理员。");
    QTest::newRow("an-administrator-may-hand-over")
        << "admin" << QStringList{"0>教务员", "1>管理员"} << QStringList{"admin|教务员"} << 1
        << saved;
    QTest::newRow("a-registrar-may-not") << "lee" << QStringList{"2>教师"} << QStringList{} << 0
                                         << QStringLiteral("当前用户没有这项权限。");
  }
  void save() {
    QFETCH(QString, actor);
    QFETCH(QStringList, picks);
    QFETCH(QStringList, stored);
    QFETCH(int, logged);
    QFETCH(QString, box);
    for (const char* name : {"admin", "lee", "wang"}) StoreUser(*db, name, "secret");
    data::SetActingUser({actor.toStdString(),
                         actor == "admin" ? data::Role::Administrator : data::Role::Registrar});
    FormHandle<QWidget> form(new frmUserRoles);
    QVERIFY(ShowActive(form.get()));
    QCOMPARE(shownRoles(form.get()), (QStringList{"admin|管理员", "lee|管理员", "wang|管理员"}));
    for (const QString& pick : picks) {
      const QStringList parts = pick.split('>');
      Pick(form.get(), QStringLiteral("comboRole_") + parts[0], parts[1]);
    }
    Click(form.get(), QStringLiteral("cmdSave"));
    data::SetActingUser({});

    QCOMPARE(boxes->texts(), QStringList{box});
    QCOMPARE(storedRoles(*db), stored);
    const auto rows =
        db->rows("select user_ID, table_Name, action, old_Values, new_Values from change_Log");
    QCOMPARE(static_cast<int>(rows.size()), logged);
    if (logged > 0 && picks.first() == "1>教务员") {
      QCOMPARE(rows[0],
               (Row{"admin", "user_Role", "修改", "role: 管理员", "role: 管理员 → 教务员"}));
    }
  }
};

}  // namespace velmora::test

QTEST_MAIN(velmora::test::UserRolesTest)
#include "frm_userroles_test.moc"
