// The login dialog pressed as a user would, and the start-up around it.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "app/app_main.h"
#include "app/frm_login.h"
#include "data/fault_injection.h"
#include "data/password_hash.h"
#include "data/roles.h"
#include "data/text.h"
#include "tests/support/gb18030_locale.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace velmora {
namespace {

// Differs from kUnknownName only in its last character, a full-width mark here and an ASCII one
// there. An exact comparison therefore tells which of the two refusals the dialog took, so don't
// unify them.
const QString kBlankName = QStringLiteral("没有这个用户，请重新输入用户名！");
const QString kUnknownName = QStringLiteral("没有这个用户，请重新输入用户名!");
const QString kWrongPassword = QStringLiteral("输入密码不正确，请重新输入！");
// RunSql's message on failure; the description after it is the engine's.
// The database password while the database cannot be reached: no box may show it.
constexpr char kConnectionPassword[] = "Geheim-4711";

// Plain writes the text as given, Hashed writes what HashPassword makes of it, and Null leaves the
// password column out of the insert.
enum StoredAs { Plain, Hashed, Null };

// One case of the presses table: the one user row stored, the name and password typed
// before each press of 确定, then what the user sees and what the database holds.
struct PressCase {
  // The defaults describe a reachable database with a hashed "secret" for admin, and one press
  // that does not log in. A row of presses_data names only what differs from that.
  QString storedName = QStringLiteral("admin");
  QString storedPassword = QStringLiteral("secret");
  StoredAs storedAs = Hashed;
  bool unreachable = false;  // the database cannot be reached
  // names and passwords run in parallel, one entry for each press. They need the same length and
  // at least one entry, because presses() indexes both with one counter and reads last() of names.
  QStringList names{};
  QStringList passwords{};
  QStringList boxes{};     // the warning boxes' texts, in order
  QString focus{};         // the control that has the focus at the end; empty: not checked
  QString passwordLeft{};  // what the password box holds at the end
  bool loginOK = false;
  // What attemptCount() must return at the end. A value of 3 also means that the dialog must be
  // hidden, even without a login.
  int attempts = 1;
  QString currentUser{};
  bool rehashed = false;  // the stored password is now the hash of the last entry, trimmed
};

// Writes the one user row of a case; returns the stored password as written.
std::optional<std::string> addUser(const test::TestDatabase& db, const QString& name,
                                   const QString& password, StoredAs storedAs) {
  const std::string user = name.toStdString();
  // The null is reported as nullopt, the same form passwordOf gives it, so a caller can compare
  // before and after without a special case.
  if (storedAs == Null) {
    db.execute("insert into user_Info (user_ID) values (?)", {user});
    return std::nullopt;
  }
  // The caller gets the exact text written. After a login that must leave the row alone, the same
  // hash has to be there, not merely one that fits the same password.
  const std::string stored =
      storedAs == Hashed ? data::HashPassword(password.toStdString()) : password.toStdString();
  db.execute("insert into user_Info values (?, ?)", {user, stored});
  return stored;
}

// Expects a row for the name, since it takes the first row and its single column. A null password
// comes back as nullopt, which is distinct from an empty one.
std::optional<std::string> passwordOf(const test::TestDatabase& db, const QString& name) {
  return db.rows("select user_PWD from user_Info where user_ID = ?", {name.toStdString()})
      .at(0)
      .at(0);
}

// Finds a child by object name and type together. The result is null when no child has both, so
// renaming a control in the form breaks these tests.
template <class Widget>
Widget* control(QWidget& form, const char* name) {
  return form.findChild<Widget*>(QLatin1String(name));
}

// Both boxes are overwritten, so a press does not depend on what the previous one left in them.
// The click is delivered before mouseClick returns, so the outcome can be checked right after this
// call.
void login(frmLogin& dialog, const QString& name, const QString& password) {
  test::ReplaceText(control<QLineEdit>(dialog, "txtUserName"), name);
  test::ReplaceText(control<QLineEdit>(dialog, "txtPassword"), password);
  QTest::mouseClick(control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
}

// Runs `steps` on the login dialog once AppMain has shown it, from inside its modal loop.
void whenLoginShown(std::function<void(frmLogin&)> steps) {
  // Must be called before AppMain, which returns only when the dialog is done. The zero timer
  // waits until an event loop runs, and that is the dialog's own. The steps are moved into the
  // lambda because they run after this function has returned.
  QTimer::singleShot(0, [steps = std::move(steps)] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<frmLogin*>(window);
      // topLevelWidgets also lists hidden windows and windows of other classes, which are passed
      // over.
      if (!dialog || !dialog->isVisible()) continue;
      // On failure QVERIFY returns from the lambda only. The steps are then skipped, but the test
      // function itself goes on.
      QVERIFY(dialog->isModal());
      steps(*dialog);
      return;
    }
    QFAIL("AppMain showed no login dialog");
  });
}

// The text contains the user's name, so it fits only cases that log in as admin.
const QString kLockedOut = QStringLiteral("用户 admin 登录失败次数过多，请 15 分钟后再试。");

// The log's local time `minutes` ago, as the program writes it.
std::string minutesAgo(int minutes) {
  // time_t counts seconds here, so 14 minutes ago is 840 seconds before now.
  const std::time_t then = std::time(nullptr) - minutes * 60;
  std::tm local{};
  localtime_r(&then, &local);
  // The formatted time takes 19 characters and a terminating null, well within the buffer.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Gives each log row as "user:action", for example "admin:登录失败", oldest first by change_No. A null
// column becomes empty text.
std::vector<std::string> loginRows(const test::TestDatabase& db) {
  std::vector<std::string> actions;
  for (const auto& row : db.rows("select user_ID, action from change_Log order by change_No"))
    actions.push_back(row.at(0).value_or("") + ":" + row.at(1).value_or(""));
  return actions;
}

// Hidden top-level widgets may still exist after a dialog has closed, so being visible is what
// counts, not being listed.
bool anyWindowShown() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(),
                     [](const QWidget* window) { return window->isVisible(); });
}

}  // namespace
}  // namespace velmora

// The macro has to stand outside any namespace, which is why velmora is closed here and opened
// again below. It lets the type travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(velmora::PressCase)
Q_DECLARE_METATYPE(std::vector<QStringList>)

namespace velmora {

// Qt Test runs each private slot as a test, once for every row that the matching _data slot adds.
// init() and cleanup() run around each of those rows, so every row starts with a fresh settings
// directory and no current user.
class LoginTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void dialogOpensEmpty();
  void presses_data();
  void presses();
  void enterPressesOk();
  void refusedRewriteStillLogsIn();
  void passwordThatCannotBeVerifiedIsReported();
  void chineseNameLogsInUnderAGb18030Locale();
  void programEndsWithoutLogin_data();
  void programEndsWithoutLogin();
  void loginOpensMainWindow();
  void lockoutAcrossStarts_data();
  void lockoutAcrossStarts();
  void lockoutLastsAQuarterHour_data();
  void lockoutLastsAQuarterHour();
  void roleHoldsAfterLogin();

 private:
  // The main window's placement store, away from the user's own.
  std::unique_ptr<QTemporaryDir> settings_;
};

// A password stored in the clear logs in by the trimmed comparison even when the
// database refuses to store its hash; the user is told, and the row keeps its text.
void LoginTest::refusedRewriteStillLogsIn() {
  test::TestDatabase db;
  // The blanks around the stored text serve two checks: the login must trim them to match
  // "secret", and they must still be there at the end.
  addUser(db, QStringLiteral("admin"), QStringLiteral(" secret "), Plain);
  // Only an UPDATE of admin's row is refused. The lookup still works, so the login gets as far as
  // storing the hash before it meets the error.
  db.refuse("UPDATE", "user_Info", "OLD.user_ID = 'admin'", "update refused");

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  login(dialog, QStringLiteral("admin"), QStringLiteral("secret"));

  QVERIFY(dialog.loginOK());
  QVERIFY(dialog.isHidden());
  QCOMPARE(CurrentUserName(), QStringLiteral("admin"));
  // A failed QCOMPARE returns from the test, so this count also guards the boxes()[0] accesses
  // that follow.
  QCOMPARE(recorder.boxes().size(), 1);
  QVERIFY2(recorder.boxes()[0].text.endsWith(QStringLiteral("密码未能改存为散列。")),
           qPrintable(recorder.boxes()[0].text));
  QVERIFY2(recorder.boxes()[0].text.contains(QStringLiteral("update refused")),
           qPrintable(recorder.boxes()[0].text));
  // The blanks show that the row was not rewritten in any form, not even with the trimmed
  // password.
  QCOMPARE(passwordOf(db, QStringLiteral("admin")), std::optional<std::string>(" secret "));
}

// The password module failing (libsodium out of memory) is told like a database
// failure; the press counts and nobody is logged in.
void LoginTest::passwordThatCannotBeVerifiedIsReported() {
  test::TestDatabase db;
  // The row is written before the hook is set, so that the hashing done in addUser is not hit by
  // the fault.
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);
  // A returned value makes the step fail with that state, and nullopt lets it go on. Only the hash
  // step fails, so the user is still looked up normally.
  data::fault::SetHook([](data::fault::Step step, std::string_view) -> std::optional<std::string> {
    if (step == data::fault::Step::Hash) return "HY001";
    return std::nullopt;
  });
  // A scope guard that removes the hook even when a check returns early; otherwise the fault would
  // reach the tests that follow. The deleter ignores its pointer, but &db must be there because
  // unique_ptr runs no deleter for null.
  const std::unique_ptr<void, void (*)(void*)> unhook(&db, [](void*) { data::fault::SetHook({}); });

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  login(dialog, QStringLiteral("admin"), QStringLiteral("secret"));

  QCOMPARE(recorder.boxes().size(), 1);
  QCOMPARE(recorder.boxes()[0].icon, MessageBoxRequest::Icon::Exclamation);
  // A failure to check must not be told as a wrong password, since the password typed here is the
  // right one.
  QVERIFY2(!recorder.boxes()[0].text.contains(kWrongPassword),
           qPrintable(recorder.boxes()[0].text));
  QVERIFY2(recorder.boxes()[0].text.contains(QStringLiteral("hash")),
           qPrintable(recorder.boxes()[0].text));
  QVERIFY(!dialog.loginOK());
  QCOMPARE(dialog.attemptCount(), 1);
  // After one failed press the dialog stays open for another try.
  QVERIFY(dialog.isVisible());
  QVERIFY(CurrentUserName().isEmpty());
}

// On a desktop set to zh_CN.GB18030 a Chinese name and password are found and
// checked, and the password stored in the clear is rehashed in place.
void LoginTest::chineseNameLogsInUnderAGb18030Locale() {
  test::TestDatabase db;
  addUser(db, QStringLiteral("张三"), QStringLiteral("王老师"), Plain);
  // Set after the row is written and before the dialog exists, so the whole login runs under this
  // locale.
  test::Gb18030Locale locale;

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  login(dialog, QStringLiteral("张三"), QStringLiteral("王老师"));

  // No box at all means that the name was found, the password matched and storing the hash raised
  // no complaint.
  QCOMPARE(recorder.texts(), QStringList());
  QVERIFY(dialog.loginOK());
  QCOMPARE(CurrentUserName(), QStringLiteral("张三"));
  const std::optional<std::string> stored = passwordOf(db, QStringLiteral("张三"));
  // The stored text comes first and the entry second. Success shows that the new hash was made
  // from the same bytes as this literal, not from a GB18030 form of the name.
  QVERIFY(stored && data::VerifyPassword(*stored, "王老师"));
}

void LoginTest::init() {
  settings_ = std::make_unique<QTemporaryDir>();
  QVERIFY(settings_->isValid());
  // The path applies to QSettings objects made afterwards, so it has to be set before a test opens
  // a window that reads its placement.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
  // The current user is shared by the whole process and would otherwise carry over from the
  // previous test.
  CurrentUserName().clear();
}

// Destroying the QTemporaryDir deletes the directory with the settings written in it.
void LoginTest::cleanup() { settings_.reset(); }

void LoginTest::dialogOpensEmpty() {
  frmLogin dialog;
  dialog.show();
  // The focus check below asks the application, which reports a focus widget only while one of its
  // windows is active.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));

  QCOMPARE(dialog.windowTitle(), QStringLiteral("登录"));
  QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QCOMPARE(dialog.loginOK(), false);
  QCOMPARE(dialog.attemptCount(), 0);
  auto* userName = control<QLineEdit>(dialog, "txtUserName");
  auto* password = control<QLineEdit>(dialog, "txtPassword");
  QVERIFY(userName && password);
  QVERIFY(userName->text().isEmpty());
  QVERIFY(password->text().isEmpty());
  QCOMPARE(QApplication::focusWidget(), userName);
  QCOMPARE(password->echoMode(), QLineEdit::Password);
  // The hint is the character code that the style draws for hidden text, hence the comparison with
  // an int.
  QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
           int('*'));

  auto* title = control<QLabel>(dialog, "Label1");
  QVERIFY(title);
  QCOMPARE(title->text(), QStringLiteral("Velmora"));
  QCOMPARE(test::FontFault(title, 22, true), QString());

  // Screen readers find each box by its label and each button by its caption.
  const auto accessibleName = [](QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  };
  QCOMPARE(accessibleName(userName), QStringLiteral("用户名"));
  QCOMPARE(accessibleName(password), QStringLiteral("用户密码"));
  auto* ok = control<QPushButton>(dialog, "cmdOK");
  auto* cancel = control<QPushButton>(dialog, "cmdCancel");
  QVERIFY(ok && cancel);
  QCOMPARE(accessibleName(ok), QStringLiteral("确定"));
  QCOMPARE(accessibleName(cancel), QStringLiteral("取消"));
  // The default button is the one Enter presses from a text box; enterPressesOk depends on this.
  QVERIFY(ok->isDefault());
  QVERIFY(ok->x() < cancel->x());
  // The casts give all the elements one type; a braced list of QPushButton and QLabel pointers
  // could not be looped over.
  for (QWidget* widget : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel),
                          static_cast<QWidget*>(control<QLabel>(dialog, "lblLabels_0")),
                          static_cast<QWidget*>(control<QLabel>(dialog, "lblLabels_1"))}) {
    QCOMPARE(test::FontFault(widget, 10.8, true), QString());
  }
}

void LoginTest::presses_data() {
  QTest::addColumn<PressCase>("given");
  // Designated initializers must follow the order in which PressCase declares its fields, so a new
  // field has to be named at its own place in the rows.
  const auto row = [](const char* tag, PressCase given) { QTest::newRow(tag) << given; };
  const QString admin = QStringLiteral("admin");
  const QString secret = QStringLiteral("secret");

  // The database is down, yet the blank-name message appears instead of a connection failure. That
  // proves the name is checked before any query is made.
  row("blank-name-makes-no-lookup", {.unreachable = true,
                                     .names = {"   "},
                                     .passwords = {secret},
                                     .boxes = {kBlankName},
                                     .focus = "txtUserName",
                                     .passwordLeft = secret});
  row("unknown-name", {.names = {"nobody"},
                       .passwords = {secret},
                       .boxes = {kUnknownName},
                       .focus = "txtUserName",
                       .passwordLeft = secret});
  // The name is looked up as typed, without trimming, so " admin" does not find "admin". Passwords
  // are treated differently, as the rows below show.
  row("name-with-leading-blank-not-found", {.names = {" admin"},
                                            .passwords = {secret},
                                            .boxes = {kUnknownName},
                                            .focus = "txtUserName",
                                            .passwordLeft = secret});
  row("name-case-counts", {.names = {"ADMIN"},
                           .passwords = {secret},
                           .boxes = {kUnknownName},
                           .focus = "txtUserName",
                           .passwordLeft = secret});
  // A wrong password puts the focus in the password box, while an unknown name puts it in the name
  // box.
  row("wrong-password", {.names = {admin},
                         .passwords = {"wrong"},
                         .boxes = {kWrongPassword},
                         .focus = "txtPassword",
                         .passwordLeft = ""});
  row("password-case-counts", {.storedAs = Plain,
                               .names = {admin},
                               .passwords = {"Secret"},
                               .boxes = {kWrongPassword},
                               .focus = "txtPassword",
                               .passwordLeft = ""});
  // The entry is trimmed for the comparison only, and the box keeps the blanks. The stored
  // password is a hash already, so the row must stay exactly as it was.
  row("typed-password-trimmed", {.names = {admin},
                                 .passwords = {"  secret  "},
                                 .passwordLeft = "  secret  ",
                                 .loginOK = true,
                                 .currentUser = admin});
  // "  secret " is trimmed to "secret" and matches. The row then holds a hash of the trimmed text.
  row("stored-plain-password-trimmed-and-rehashed", {.storedPassword = "  secret ",
                                                     .storedAs = Plain,
                                                     .names = {admin},
                                                     .passwords = {secret},
                                                     .passwordLeft = secret,
                                                     .loginOK = true,
                                                     .currentUser = admin,
                                                     .rehashed = true});
  // Trimming takes off blanks but not tabs, so the stored text keeps its seventh character and
  // differs from "secret".
  row("tab-is-not-a-blank", {.storedPassword = "secret\t",
                             .storedAs = Plain,
                             .names = {admin},
                             .passwords = {secret},
                             .boxes = {kWrongPassword},
                             .focus = "txtPassword",
                             .passwordLeft = ""});
  row("stored-empty-matches-blank-entry", {.storedPassword = "",
                                           .storedAs = Plain,
                                           .names = {admin},
                                           .passwords = {"   "},
                                           .passwordLeft = "   ",
                                           .loginOK = true,
                                           .currentUser = admin,
                                           .rehashed = true});
  row("hashed-empty-matches-empty-entry", {.storedPassword = "",
                                           .names = {admin},
                                           .passwords = {""},
                                           .passwordLeft = "",
                                           .loginOK = true,
                                           .currentUser = admin});
  // Nothing matches a null password. The press is told as a wrong password, and the row must still
  // be null afterwards.
  row("null-password-matches-nothing", {.storedAs = Null,
                                        .names = {admin},
                                        .passwords = {""},
                                        .boxes = {kWrongPassword},
                                        .focus = "txtPassword",
                                        .passwordLeft = ""});
  // The name has to match the row with its blanks, but the name kept for the session is trimmed to
  // "admin".
  row("current-user-trimmed", {.storedName = " admin ",
                               .names = {" admin "},
                               .passwords = {secret},
                               .passwordLeft = secret,
                               .loginOK = true,
                               .currentUser = admin});
  row("chinese-name-and-password", {.storedName = "张老师",
                                    .storedPassword = "密码一",
                                    .names = {"张老师"},
                                    .passwords = {"密码一"},
                                    .passwordLeft = "密码一",
                                    .loginOK = true,
                                    .currentUser = "张老师"});
  // Three different kinds of failure add up in one count, including the blank name that never
  // reaches the database. The third one hides the dialog.
  row("third-failure-ends", {.names = {admin, "   ", "nobody"},
                             .passwords = {"wrong", "", "x"},
                             .boxes = {kWrongPassword, kBlankName, kUnknownName},
                             .focus = "txtUserName",
                             .passwordLeft = "x",
                             .attempts = 3});
  // The third press is still judged on its merits: two failures followed by the right password log
  // in, with a count of 3.
  row("success-on-third-press", {.storedAs = Plain,
                                 .names = {"nobody", admin, admin},
                                 .passwords = {secret, "wrong", secret},
                                 .boxes = {kUnknownName, kWrongPassword},
                                 .passwordLeft = secret,
                                 .loginOK = true,
                                 .attempts = 3,
                                 .currentUser = admin,
                                 .rehashed = true});
  // The box starts with the given text and goes on with the engine's description, so presses()
  // compares only the beginning. No focus is named, so none is checked.
  row("failed-lookup-counts-as-press", {.unreachable = true,
                                        .names = {admin},
                                        .passwords = {secret},
                                        .boxes = {test::kConnectionFailure},
                                        .passwordLeft = secret});
}

void LoginTest::presses() {
  QFETCH(PressCase, given);

  test::TestDatabase db;
  const auto stored = addUser(db, given.storedName, given.storedPassword, given.storedAs);
  if (given.unreachable) {
    // The connection is broken only after addUser, which needs it to write the row.
    db.breakConnection();
    // Puts the password into the environment, so that a message quoting the connection settings
    // would be caught by the check on the box's text.
    setenv("VELMORA_PWD", kConnectionPassword, 1);
  }
  // Rows that end without a login expect an empty name, so this one must be cleared by the login,
  // not just left unset.
  CurrentUserName() = QStringLiteral("someone before");

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  for (qsizetype press = 0; press < given.names.size(); ++press)
    login(dialog, given.names[press], given.passwords[press]);

  QCOMPARE(recorder.boxes().size(), given.boxes.size());
  for (qsizetype i = 0; i < given.boxes.size(); ++i) {
    const test::RecordedBox& box = recorder.boxes()[i];
    if (given.boxes[i] == test::kConnectionFailure) {
      QVERIFY2(box.text.startsWith(test::kConnectionFailure), qPrintable(box.text));
      QVERIFY(!box.text.contains(QLatin1String(kConnectionPassword)));
    } else {
      QCOMPARE(box.text, given.boxes[i]);
    }
    QCOMPARE(box.icon, MessageBoxRequest::Icon::Exclamation);
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(box.caption, QStringLiteral("警告"));
  }
  QCOMPARE(dialog.loginOK(), given.loginOK);
  QCOMPARE(dialog.attemptCount(), given.attempts);
  // Hidden after a success and after the third press, whatever its outcome.
  QCOMPARE(dialog.isHidden(), given.loginOK || given.attempts == 3);
  QCOMPARE(CurrentUserName(), given.currentUser);
  // Asks the dialog rather than the application, because the dialog remembers its focus child even
  // when it is hidden, as it is after the third failure.
  if (!given.focus.isEmpty()) QCOMPARE(dialog.focusWidget()->objectName(), given.focus);
  QCOMPARE(control<QLineEdit>(dialog, "txtUserName")->text(), given.names.last());
  QCOMPARE(control<QLineEdit>(dialog, "txtPassword")->text(), given.passwordLeft);

  // With the connection broken, the row cannot be read back.
  if (given.unreachable) return;
  const auto after = passwordOf(db, given.storedName);
  if (given.rehashed) {
    // Only the last entry matters, since that press is the one that logged in. It is trimmed
    // before the check because the hash is made from the trimmed text.
    const std::string entry = given.passwords.last().toStdString();
    QVERIFY(after && data::IsPasswordHash(*after));
    QVERIFY(data::VerifyPassword(*after, std::string(data::TrimBlanks(entry))));
  } else {
    // Compares the whole stored value, so replacing a hash with a new hash of the same password
    // would fail here too. Two nulls compare equal.
    QCOMPARE(after, stored);
  }
}

void LoginTest::enterPressesOk() {
  test::TestDatabase db;
  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  test::TypeText(control<QLineEdit>(dialog, "txtUserName"), QStringLiteral("nobody"));
  test::TypeText(control<QLineEdit>(dialog, "txtPassword"), QStringLiteral("x"));
  // No user is stored, so a press gives the unknown-name message. One box and one attempt show
  // that Enter pressed the button exactly once.
  QTest::keyClick(control<QLineEdit>(dialog, "txtPassword"), Qt::Key_Return);
  QCOMPARE(recorder.texts(), QStringList{kUnknownName});
  QCOMPARE(dialog.attemptCount(), 1);
}

void LoginTest::programEndsWithoutLogin_data() {
  // The rows wrap each lambda in std::function explicitly, because the type streamed into a row
  // must be the column's type and a bare lambda has its own.
  QTest::addColumn<std::function<void(frmLogin&)>>("steps");
  QTest::addColumn<int>("boxes");

  QTest::newRow("cancel-button") << std::function<void(frmLogin&)>([](frmLogin& dialog) {
    QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
  }) << 0;
  QTest::newRow("escape-key") << std::function<void(frmLogin&)>([](frmLogin& dialog) {
    QTest::keyClick(control<QLineEdit>(dialog, "txtUserName"), Qt::Key_Escape);
  }) << 0;
  QTest::newRow("dialog-closed") << std::function<void(frmLogin&)>([](frmLogin& dialog) {
    dialog.close();
  }) << 0;
  // One failed press shows one box. Cancelling afterwards must still end the program and add no
  // second box.
  QTest::newRow("cancel-after-a-failure") << std::function<void(frmLogin&)>([](frmLogin& dialog) {
    login(dialog, QStringLiteral("admin"), QStringLiteral("wrong"));
    QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
  }) << 1;
  // Nothing closes the dialog here: the third failure has to end it, or AppMain would not return.
  QTest::newRow("three-failed-presses") << std::function<void(frmLogin&)>([](frmLogin& dialog) {
    for (int press = 0; press < 3; ++press)
      login(dialog, QStringLiteral("admin"), QStringLiteral("wrong"));
  }) << 3;
}

void LoginTest::programEndsWithoutLogin() {
  QFETCH(std::function<void(frmLogin&)>, steps);
  QFETCH(int, boxes);
  test::TestDatabase db;
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);
  test::MessageBoxRecorder recorder;

  // Only queues the steps; they run inside the AppMain call on the next line.
  whenLoginShown(steps);
  std::unique_ptr<frmMain> mainWindow = AppMain();

  // A null main window is how AppMain says that nobody logged in.
  QVERIFY(!mainWindow);
  QCOMPARE(recorder.boxes().size(), boxes);
  QVERIFY(!anyWindowShown());
  QVERIFY(CurrentUserName().isEmpty());
}

void LoginTest::loginOpensMainWindow() {
  test::TestDatabase db;
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);
  test::MessageBoxRecorder recorder;

  // All three presses go to one dialog, so the success comes on the last press it allows.
  whenLoginShown([](frmLogin& dialog) {
    login(dialog, QStringLiteral("admin"), QStringLiteral("wrong"));
    login(dialog, QStringLiteral("nobody"), QStringLiteral("secret"));
    login(dialog, QStringLiteral("admin"), QStringLiteral("secret"));
  });
  std::unique_ptr<frmMain> mainWindow = AppMain();

  QVERIFY(mainWindow);
  // The inner parentheses keep the comma in the braces from being read as another argument of the
  // macro.
  QCOMPARE(recorder.texts(), (QStringList{kWrongPassword, kUnknownName}));
  QCOMPARE(CurrentUserName(), QStringLiteral("admin"));
  QVERIFY(mainWindow->isVisible());
  QVERIFY(mainWindow->isMaximized());
  QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Velmora"));
  const QWidgetList windows = QApplication::topLevelWidgets();
  // Visibility is not considered here: the login dialog must be destroyed by now, not just hidden.
  QVERIFY(std::none_of(windows.begin(), windows.end(), [](const QWidget* window) {
    return qobject_cast<const frmLogin*>(window);
  }));
}

// Each start is a dialog of its own, as a new run of the program shows: only what
// the database holds goes from one to the next. Every start but the last presses
// with its passwords; the last start's one press gives `last`.
void LoginTest::lockoutAcrossStarts_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<std::vector<QStringList>>("starts");
  QTest::addColumn<QString>("last");
  QTest::addColumn<int>("failuresLogged");
  const QString w = QStringLiteral("wrong");
  const QString ok = QStringLiteral("secret");
  // 3 + 2 failures make five, so the third start is refused although it types the right password.
  QTest::newRow("five-failures-over-two-starts")
      << "admin" << std::vector<QStringList>{{w, w, w}, {w, w}, {ok}} << kLockedOut << 5;
  // The sixth wrong password is refused before it counts, so the log still holds five failures.
  QTest::newRow("refused-whatever-the-password")
      << "admin" << std::vector<QStringList>{{w, w, w}, {w, w}, {w}} << kLockedOut << 5;
  // 3 + 1 failures stay one below the limit. An empty `last` stands for a login without any box.
  QTest::newRow("four-failures-still-let-in")
      << "admin" << std::vector<QStringList>{{w, w, w}, {w}, {ok}} << QString() << 4;
  // Four failures, a success, then four more: eight are logged, but only the four since the
  // success count, so the last start logs in.
  QTest::newRow("a-success-clears-the-count")
      << "admin" << std::vector<QStringList>{{w, w, w}, {w, ok}, {w, w, w}, {w}, {ok}} << QString()
      << 8;
  // Six failed presses under a name that is not stored leave no log rows and lead to no lockout.
  // The message stays the one for an unknown name.
  QTest::newRow("unknown-name-keeps-its-message")
      << "nobody" << std::vector<QStringList>{{w, w, w}, {w, w, w}, {ok}} << kUnknownName << 0;
}

void LoginTest::lockoutAcrossStarts() {
  QFETCH(QString, name);
  QFETCH(std::vector<QStringList>, starts);
  QFETCH(QString, last);
  QFETCH(int, failuresLogged);
  test::TestDatabase db;
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);

  for (std::size_t start = 0; start < starts.size(); ++start) {
    // The recorder belongs to one start, so the texts compared below are those of the last start
    // alone.
    test::MessageBoxRecorder recorder;
    frmLogin dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (const QString& password : starts[start]) login(dialog, name, password);
    // Earlier starts only build up the log; the checks below are for the last one.
    if (start + 1 < starts.size()) continue;
    QCOMPARE(recorder.texts(), last.isEmpty() ? QStringList() : QStringList{last});
    QCOMPARE(dialog.loginOK(), last.isEmpty());
    // The new dialog counts from zero, whatever the log holds, and a refused press counts as an
    // attempt.
    QCOMPARE(dialog.attemptCount(), 1);
    if (last == kLockedOut) QVERIFY(control<QLineEdit>(dialog, "txtPassword")->text().isEmpty());
  }
  const std::vector<std::string> rows = loginRows(db);
  // Matches the failure action exactly, so the rows that record a login are not counted.
  QCOMPARE(std::count(rows.begin(), rows.end(), "admin:登录失败"), failuresLogged);
  // A refused press is no failure of its own: the quarter hour runs from the last one.
  if (last == kLockedOut) QCOMPARE(rows.size(), std::size_t(failuresLogged));
  // The successful login is itself logged, after all the failures. It is this row that ends the
  // run of failures for later starts.
  if (last.isEmpty()) QCOMPARE(rows.back(), std::string("admin:登录"));
  if (name == QStringLiteral("nobody")) QVERIFY(rows.empty());
}

// Five failures stored earlier, the oldest and the newest this many minutes ago.
void LoginTest::lockoutLastsAQuarterHour_data() {
  QTest::addColumn<int>("oldest");
  QTest::addColumn<int>("newest");
  QTest::addColumn<bool>("lockedOut");
  // Four failures lie 20 minutes back and one 14. They fall within 6 minutes of each other and the
  // last is under 15 minutes old, so the lockout holds, although the oldest are past the quarter
  // hour.
  QTest::newRow("last-failure-14-minutes-ago") << 20 << 14 << true;
  // The five are close together, but 16 minutes have passed since the last one, so the lockout is
  // over.
  QTest::newRow("last-failure-16-minutes-ago") << 20 << 16 << false;
  // From 17 minutes ago to 1 minute ago is 16 minutes, too long a span for the five to count
  // together.
  QTest::newRow("five-failures-over-16-minutes") << 17 << 1 << false;
  // The span is 15 - 1 = 14 minutes, just short enough to lock the user out.
  QTest::newRow("five-failures-over-14-minutes") << 15 << 1 << true;
}

void LoginTest::lockoutLastsAQuarterHour() {
  QFETCH(int, oldest);
  QFETCH(int, newest);
  QFETCH(bool, lockedOut);
  test::TestDatabase db;
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);
  // The first four rows get the older time and the fifth the newer one, so change_No and
  // changed_At run in the same order.
  for (int i = 0; i < 5; ++i)
    db.execute(
        "insert into change_Log (changed_At, user_ID, table_Name, row_Key, action, old_Values, "
        "new_Values) values (?, 'admin', 'user_Info', 'admin', '登录失败', '', '')",
        {minutesAgo(i == 4 ? newest : oldest)});

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  // The password is the right one, so only the lockout can refuse it.
  login(dialog, QStringLiteral("admin"), QStringLiteral("secret"));
  QCOMPARE(recorder.texts(), lockedOut ? QStringList{kLockedOut} : QStringList());
  QCOMPARE(dialog.loginOK(), !lockedOut);
}

// The role stored for the user is the one the program then acts with; a user
// without a row is an administrator.
void LoginTest::roleHoldsAfterLogin() {
  test::TestDatabase db;
  addUser(db, QStringLiteral("admin"), QStringLiteral("secret"), Hashed);
  addUser(db, QStringLiteral("teacher"), QStringLiteral("secret"), Hashed);
  // Only teacher gets a role row. admin has none and so tests the default.
  db.execute("insert into user_Role values ('teacher', '教师')");
  for (const auto& [name, role] :
       {std::pair{"admin", data::Role::Administrator}, std::pair{"teacher", data::Role::Teacher}}) {
    // Each user logs in through a new dialog in the same process, so the second login must replace
    // the acting user set by the first.
    frmLogin dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    login(dialog, QString::fromUtf8(name), QStringLiteral("secret"));
    QVERIFY(dialog.loginOK());
    QCOMPARE(data::ActingUser().user, std::string(name));
    QVERIFY(data::ActingUser().role == role);
  }
  // The acting user is shared by the process and init() does not reset it, so the teacher's role
  // is dropped here before other tests run.
  data::SetActingUser({});
}

}  // namespace velmora

// Generates main() with the application object the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(velmora::LoginTest)
#include "login_test.moc"
