// What both user dialogs, 添加用户 and 修改密码, do when their write cannot be made
// (the database unreachable, the row refused) and on 取消: nothing stored, the
// entries kept or the dialog gone without a word.

#include <QtTest>

#include "forms/common/session.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/support/gui.h"
#include "tests/users/user_driver.h"

using namespace velmora::test;

namespace {

// One row of the table that lets the same test bodies drive either dialog. The parts of input,
// split at "|", fill boxes by position, so "lee|new pw|new pw" needs three boxes. write and
// writtenRow describe the trigger that refuses the write, so a new user name in input needs the
// same name in writtenRow.
struct UserDialogKind {
  QString form;
  QStringList boxes;
  QString input;  // entries that pass every check
  const char* write;
  std::string writtenRow;  // a trigger's condition on the row the entries write
};

// The list is a local static, so references into it, such as the one kindOf returns, stay valid
// after the call.
const QList<UserDialogKind>& userDialogKinds() {
  static const QList<UserDialogKind> kinds = {
      {"frmAdduser",
       {"Text1_0", "Text1_1", "Text1_2"},
       "lee|new pw|new pw",
       "INSERT",
       "NEW.user_ID = 'lee'"},
      {"frmModifyuserinfo",
       {"Text1_1", "Text1_2"},
       "new pw|new pw",
       "UPDATE",
       "OLD.user_ID = 'admin'"},
  };
  return kinds;
}

// qFatal ends the program, which is why no return follows the loop for an unknown form name.
const UserDialogKind& kindOf(const QString& form) {
  for (const UserDialogKind& kind : userDialogKinds())
    if (kind.form == form) return kind;
  qFatal("%s is not a user dialog", qPrintable(form));
}

}  // namespace

class UserDialogContractTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void writeFailureKeepsTheEntries_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("unreachable");
    for (const UserDialogKind& kind : userDialogKinds()) {
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/database-unreachable")))
          << kind.form << true;
      QTest::newRow(qPrintable(kind.form + QStringLiteral("/write-refused"))) << kind.form << false;
    }
  }
  void writeFailureKeepsTheEntries() {
    QFETCH(QString, form);
    QFETCH(bool, unreachable);
    const UserDialogKind& kind = kindOf(form);
    // The trigger is in place before open() stores its users, so its condition has to spare them:
    // for frmAdduser it matches 'lee', not "admin" or " zhang ".
    db->refuse(kind.write, "user_Info", kind.writtenRow, "write refused");
    auto dialog = open(kind);
    // Taken after open(), which itself adds rows.
    const QStringList before = UserRows(*db);
    ReplaceTexts(dialog.get(), kind.boxes, kind.input);
    // Broken only once the dialog is open and filled, so that the failure meets the click on
    // cmdOK.
    if (unreachable) db->breakConnection();
    Click(dialog.get(), QStringLiteral("cmdOK"));

    QCOMPARE(boxes->boxes().size(), 1);
    const QString text = boxes->texts().first();
    QVERIFY2(unreachable ? text.startsWith(kConnectionFailure)
                         : text.contains(QStringLiteral("write refused")),
             qPrintable(text));
    QVERIFY(dialog->isVisible());
    QCOMPARE(Texts(dialog.get(), kind.boxes), kind.input);
    QCOMPARE(UserRows(*db), before);
  }

  void cancelUnloadsWithoutStoring_data() {
    QTest::addColumn<QString>("form");
    for (const UserDialogKind& kind : userDialogKinds())
      QTest::newRow(qPrintable(kind.form)) << kind.form;
  }
  void cancelUnloadsWithoutStoring() {
    QFETCH(QString, form);
    const UserDialogKind& kind = kindOf(form);
    auto dialog = open(kind);
    const QStringList before = UserRows(*db);
    // These entries would pass the checks, so unchanged rows afterwards come from the cancel and
    // not from a refused input.
    ReplaceTexts(dialog.get(), kind.boxes, kind.input);
    Click(dialog.get(), QStringLiteral("cmdCancel"));
    // Retries while events are processed, so an unload that finishes after the click returns still
    // counts.
    QTRY_VERIFY(dialog.unloaded());
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(UserRows(*db), before);
  }

 private:
  // The dialog, with "admin" logged in beside a user whose name has blanks around it.
  FormHandle<QWidget> open(const UserDialogKind& kind) {
    StoreUser(*db, QStringLiteral("admin"), QStringLiteral("secret!"));
    StoreUser(*db, QStringLiteral(" zhang "), QStringLiteral("zhang pw"));
    // Must match the 'admin' in the writtenRow of frmModifyuserinfo, or its trigger would not
    // catch the update.
    velmora::CurrentUserName() = QStringLiteral("admin");
    return OpenRegisteredForm(kind.form);
  }
};

QTEST_MAIN(UserDialogContractTest)
#include "user_dialog_contract_test.moc"
