// The change-password dialog: the mismatch refusal, the hash written into the
// logged-in user's row only, the logins before and after, and the failures that
// must never end in the success message.

#include "forms/users/frm_modifyuserinfo.h"

#include <QtTest>
#include <memory>

#include "data/password_hash.h"
#include "forms/common/session.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/users/user_driver.h"

using velmora::CurrentUserName;
using velmora::frmModifyuserinfo;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

const QStringList kBoxes = {QStringLiteral("Text1_1"), QStringLiteral("Text1_2")};
// open() gives this password to all four users, so a login with it shows for each name whether
// that row was left alone.
const QString kOldPassword = QStringLiteral("secret!");
const QString kSuccess = QStringLiteral("密码修改成功！");

}  // namespace

class ChangePasswordTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void mismatch_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("left");
    // A mismatch empties the first box only; the second keeps its entry, here "new px". The
    // add-user dialog empties both of its password boxes.
    QTest::newRow("entries-differ") << "new pw|new px"
                                    << "|new px";
    QTest::newRow("letter-case-counts") << "New pw|new pw"
                                        << "|new pw";
    QTest::newRow("first-empty") << "|new pw"
                                 << "|new pw";
    QTest::newRow("second-empty") << "new pw|"
                                  << "|";
    QTest::newRow("inner-blank-counts") << "new pw|newpw"
                                        << "|newpw";
  }
  void mismatch() {
    QFETCH(QString, input);
    QFETCH(QString, left);
    auto form = open();
    const QStringList before = UserRows(*db);
    ReplaceTexts(form.get(), kBoxes, input);
    Click(form.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("密码输入不正确！")});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(FocusName(), QStringLiteral("Text1_1"));
    QCOMPARE(Texts(form.get(), kBoxes), left);
    QVERIFY(form->isVisible());
    QCOMPARE(UserRows(*db), before);
  }

  // Each row: the two entries, then passwords that log the user in afterwards. The
  // old password is refused after every change. Passwords hold a character that no
  // hash holds, so finding one in user_Info would mean it was stored as text.
  void changes_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("accepted");
    // The second accepted password has blanks around it: the login trims what is typed, so "  new
    // pw " matches the hash of "new pw".
    QTest::newRow("same-entries") << "new pw|new pw" << QStringList{"new pw", "  new pw "};
    // The entries differ as typed but agree once the first is trimmed, and the trimmed text is
    // what gets hashed.
    QTest::newRow("blanks-around-the-first-entry")
        << "  new pw  |new pw" << QStringList{"new pw", "  new pw  "};
    QTest::newRow("chinese-password") << "新 密码|新 密码" << QStringList{"新 密码"};
    // Unlike the add-user dialog, this one takes two empty entries and stores the hash of the
    // empty password. A login with nothing or with blanks only must then succeed.
    QTest::newRow("both-empty") << "|" << QStringList{"", "   "};
    QTest::newRow("blanks-against-empty") << "   |" << QStringList{"", " "};
  }
  void changes() {
    QFETCH(QString, input);
    QFETCH(QStringList, accepted);
    auto form = open();
    boxes->watch(form.get());
    // Holds the hashes as they were before the click, for comparing every row but that of "admin"
    // afterwards.
    const QStringList before = UserRows(*db);
    ReplaceTexts(form.get(), kBoxes, input);
    Click(form.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, kSuccess);
    QCOMPARE(box.caption, QStringLiteral("修改密码"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    // The form must still be visible while the success message is shown and be hidden only after
    // it, as the next check requires.
    QVERIFY(box.watchedVisible);
    QVERIFY(form->isHidden());
    QCOMPARE(Texts(form.get(), kBoxes), input);

    const QStringList stored = PasswordsOf(*db, QStringLiteral("admin"));
    QCOMPARE(stored.size(), 1);
    const std::string hash = stored.first().toStdString();
    QVERIFY2(velmora::data::IsPasswordHash(hash), hash.c_str());
    // Both entries are searched for in their trimmed form, the one that would have been stored.
    // Entries that trim to nothing are skipped, since an empty text is found in any string.
    for (const QString& entry : input.split(QLatin1Char('|')))
      if (!entry.trimmed().isEmpty()) QVERIFY(!UsersHoldText(*db, entry.trimmed()));
    // Every other row, the look-alike names included, is as it was.
    QCOMPARE(othersThanAdmin(UserRows(*db)), othersThanAdmin(before));

    boxes->clear();
    for (const QString& password : accepted)
      QVERIFY2(LogsIn(QStringLiteral("admin"), password), qPrintable(password));
    QVERIFY(!LogsIn(QStringLiteral("admin"), kOldPassword));
    // "Admin" must still log in with the old password, which would fail if the update had matched
    // names without regard to letter case. The only box left is therefore the refusal of "admin"
    // just above.
    QVERIFY(LogsIn(QStringLiteral("Admin"), kOldPassword));
    QCOMPARE(boxes->texts(), QStringList{kWrongPassword});
  }

  // Each row: what goes wrong between the entry and the write, and what the box shows.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("shown");  // what the box holds
    QTest::newRow("row-deleted-elsewhere")
        << "deleted"
        << QStringLiteral("找不到用户“admin”的记录，它可能已在别处被删除。\n密码没有修改。");
    QTest::newRow("row-changed-elsewhere")
        << "changed"
        << QStringLiteral("该记录已被其他用户修改或删除，操作未执行。\n密码没有修改。");
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QString, shown);
    auto form = open();
    const QString input = QStringLiteral("new pw|new pw");
    ReplaceTexts(form.get(), kBoxes, input);
    if (fault == QLatin1String("deleted"))
      db->execute("delete from user_Info where user_ID = 'admin'");
    else if (fault == QLatin1String("changed"))
      db->skip("UPDATE", "user_Info", "OLD.user_ID = 'admin'");
    const QStringList before = UserRows(*db);
    Click(form.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.caption, QStringLiteral("警告"));
    QVERIFY2(box.text.contains(shown), qPrintable(box.text));
    QVERIFY(!box.text.contains(kSuccess));
    QVERIFY(form->isVisible());
    QCOMPARE(Texts(form.get(), kBoxes), input);
    QCOMPARE(UserRows(*db), before);
  }

 private:
  // The dialog for "admin", logged in, beside users whose names differ from it only
  // in letter case or blanks.
  std::unique_ptr<frmModifyuserinfo> open() {
    // "Admin" would be hit by an update that ignores letter case and " admin" by one that trims
    // stored names; "guest" stands for any unrelated user.
    for (const char* name : {"admin", "Admin", " admin", "guest"})
      StoreUser(*db, QString::fromUtf8(name), kOldPassword);
    CurrentUserName() = QStringLiteral("admin");
    auto form = std::make_unique<frmModifyuserinfo>();
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }

  // The rows of UserRows but the one of "admin".
  static QStringList othersThanAdmin(QStringList rows) {
    // The "|" in the prefix ends the name, and the comparison heeds case and blanks, so
    // "admin|..." goes while "Admin|..." and " admin|..." stay to be compared. The list is taken
    // by value, so the caller's copy keeps all its rows.
    rows.removeIf([](const QString& row) { return row.startsWith(QStringLiteral("admin|")); });
    return rows;
  }
};

QTEST_MAIN(ChangePasswordTest)
#include "frm_modifyuserinfo_test.moc"
