// The add-user dialog: its checks in order, the insert of the trimmed name with the
// hash of the password, and the new user's login through the login dialog.

#include "forms/users/frm_adduser.h"

#include <QtTest>
#include <memory>

#include "data/password_hash.h"
#include "tests/forms/form_driver.h"
#include "tests/support/gui.h"
#include "tests/users/user_driver.h"

using velmora::frmAdduser;
using velmora::MessageBoxRequest;
using namespace velmora::test;

namespace {

// Name, password and confirmation, in the order of the "a|b|c" strings in the rows below.
const QStringList kBoxes = {QStringLiteral("Text1_0"), QStringLiteral("Text1_1"),
                            QStringLiteral("Text1_2")};
// In order: the user name is taken, the two passwords differ, the password is empty. The dialog
// checks them in this order, after the check for a blank name.
const QString kExists = QStringLiteral("用户已经存在，请重新输入用户名！");
const QString kDiffer = QStringLiteral("两次输入密码不一样，请确认！");
const QString kEmpty = QStringLiteral("密码不能为空！");

}  // namespace

// Both tests are data-driven: Qt Test runs refusals and adds once for each row of the function
// with the same name plus _data. Each run stores the two users in open(), fills the boxes, clicks
// cmdOK and compares user_Info with its state before the click. db and boxes come from the base
// class.
class AddUserTest : public FormTestCase {
  Q_OBJECT

 private slots:
  // Each row: the three entries, the refusal, where the focus ends, what the boxes hold.
  void refusals_data() {
    // QFETCH finds these columns by name and type, so a renamed column must change in both
    // functions.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("left");
    const QString blankName = QStringLiteral("请输入用户名称！");
    QTest::newRow("empty-name") << "||" << blankName << "cmdOK"
                                << "||";
    // A name of blanks counts as empty, yet nothing is cleared and the focus stays on the button.
    QTest::newRow("name-of-blanks-keeps-every-entry") << "   |new pw|other" << blankName << "cmdOK"
                                                      << "   |new pw|other";
    // A taken name clears all three boxes and sends the focus back to the name.
    QTest::newRow("stored-name") << "admin|new pw|new pw" << kExists << "Text1_0"
                                 << "||";
    QTest::newRow("stored-name-typed-with-blanks")
        << "  admin |new pw|new pw" << kExists << "Text1_0"
        << "||";
    // open() stores this user as " zhang ", so the comparison must ignore blanks around the stored
    // name too.
    QTest::newRow("name-stored-with-blanks") << "zhang|new pw|new pw" << kExists << "Text1_0"
                                             << "||";
    // Breaks two rules at once; the message shows that the name is checked before the passwords.
    QTest::newRow("stored-name-before-differing-passwords") << "admin|a|b" << kExists << "Text1_0"
                                                            << "||";
    // Here the name is kept, and just the two password boxes are emptied.
    QTest::newRow("passwords-differ") << "lee|new pw|new px" << kDiffer << "Text1_1"
                                      << "lee||";
    QTest::newRow("password-case-counts") << "lee|Secret|secret" << kDiffer << "Text1_1"
                                          << "lee||";
    QTest::newRow("differing-before-empty") << "lee||x" << kDiffer << "Text1_1"
                                            << "lee||";
    QTest::newRow("empty-password") << "lee||" << kEmpty << "Text1_1"
                                    << "lee||";
    // The confirmation of blanks equals the empty password once trimmed, so the complaint is about
    // emptiness and not about a difference.
    QTest::newRow("empty-password-against-blanks") << "lee||   " << kEmpty << "Text1_1"
                                                   << "lee||";
  }
  void refusals() {
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, left);
    auto form = open();
    // Taken after open() has stored its two users, so any row the refused click added or changed
    // would show.
    const QStringList before = UserRows(*db);
    ReplaceTexts(form.get(), kBoxes, input);
    Click(form.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(boxes->boxes().first().caption, QStringLiteral("警告"));
    QCOMPARE(boxes->boxes().first().icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(FocusName(), focus);
    QCOMPARE(Texts(form.get(), kBoxes), left);
    QVERIFY(form->isVisible());
    QCOMPARE(UserRows(*db), before);
  }

  // Each row: the three entries, the name stored, a password that then logs the new
  // user in and one that is refused. Every password holds a character that no hash
  // holds, so finding it in user_Info would mean it was stored as text.
  void adds_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("name-and-password-trimmed") << "  lee  | pass word |pass word  "
                                               << "lee"
                                               << "pass word"
                                               << "password";
    QTest::newRow("chinese-name-and-password") << "李老师|密码 一|密码 一"
                                               << "李老师"
                                               << "密码 一"
                                               << "密码一";
    // The refused password is the one stored for "admin", so the login also proves that "Admin" is
    // not matched to the other user's row.
    QTest::newRow("name-differing-from-a-stored-one-in-case") << "Admin|new pw|new pw"
                                                              << "Admin"
                                                              << "new pw"
                                                              << "secret!";
    // Three blanks pass, though an empty box is refused: the emptiness check sees the text as
    // typed, while the comparison and the hash use the trimmed text, here "".
    QTest::newRow("blanks-only-password-is-the-empty-one") << "lee|   |   "
                                                           << "lee"
                                                           << ""
                                                           << "x!";
    QTest::newRow("blanks-against-an-empty-confirmation") << "lee|  |"
                                                          << "lee"
                                                          << ""
                                                          << "x!";
  }
  void adds() {
    QFETCH(QString, input);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    auto form = open();
    // Lets the recorded box note whether the form was still visible when it appeared; the form
    // must be hidden by then.
    boxes->watch(form.get());
    const QStringList before = UserRows(*db);
    ReplaceTexts(form.get(), kBoxes, input);
    Click(form.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->boxes().size(), 1);
    const RecordedBox& box = boxes->boxes().first();
    QCOMPARE(box.text, QStringLiteral("添加用户成功！"));
    QCOMPARE(box.caption, QStringLiteral("添加用户"));
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QVERIFY(!box.watchedVisible);
    QVERIFY(form->isHidden());
    // Success leaves the entries as typed, untrimmed; the trimming shows just in the stored row.
    QCOMPARE(Texts(form.get(), kBoxes), input);

    const QStringList stored = PasswordsOf(*db, name);
    QCOMPARE(stored.size(), 1);
    const std::string hash = stored.first().toStdString();
    QVERIFY2(velmora::data::IsPasswordHash(hash), hash.c_str());
    QVERIFY(velmora::data::VerifyPassword(hash, password.toStdString()));
    // Left out for the empty password, since an empty text is found in any string.
    if (!password.isEmpty()) QVERIFY(!UsersHoldText(*db, password));
    QStringList others = UserRows(*db);
    // Without the new "name|hash" row the list must equal the earlier one, which proves the
    // existing users were left alone.
    QVERIFY(others.removeOne(name + QLatin1Char('|') + stored.first()));
    QCOMPARE(others, before);

    // Drops the success box, so that the last check sees just the single box of the refused login.
    boxes->clear();
    QVERIFY(LogsIn(name, password));
    QVERIFY(!LogsIn(name, wrong));
    QCOMPARE(boxes->texts(), QStringList{kWrongPassword});
  }

 private:
  // The dialog with two users stored, one of them with blanks around the name by
  // some other means.
  std::unique_ptr<frmAdduser> open() {
    StoreUser(*db, QStringLiteral("admin"), QStringLiteral("secret!"));
    StoreUser(*db, QStringLiteral(" zhang "), QStringLiteral("zhang pw"));
    auto form = std::make_unique<frmAdduser>();
    // QVERIFY returns without a value and cannot be used in a function that returns the form. The
    // focus checks need an active window, so going on would be pointless.
    if (!ShowActive(form.get())) qFatal("the form did not become active");
    return form;
  }
};

QTEST_MAIN(AddUserTest)
#include "frm_adduser_test.moc"
