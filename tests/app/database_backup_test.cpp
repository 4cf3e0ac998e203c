// 备份数据库… and 恢复数据库… of the 系统 menu, and the daily copy after the login,
// driven through the main window's menus.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/frm_login.h"
#include "app/frm_main.h"
#include "app/task_forms.h"
#include "data/backup.h"
#include "data/connection_setting.h"
#include "data/password_hash.h"
#include "forms/common/file_dialog.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/school_rows.h"
#include "tests/support/gui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Triggers a menu item by its object name. The check returns only from this helper, so after a
// missing item the calling test still runs on, already marked as failed. A disabled item would do
// nothing.
void choose(frmMain& window, const char* item) {
  QAction* action = window.findChild<QAction*>(QLatin1String(item));
  QVERIFY2(action, item);
  action->trigger();
}

QString statusText(frmMain& window) {
  return window.findChild<QLabel*>(QStringLiteral("sbStatusBar_1"))->text();
}

// Logs in on the login dialog once it is shown, from inside its modal loop.
void loginWhenShown(const QString& name, const QString& password, bool* shown, int tries = 500) {
  QTimer::singleShot(10, [=] {
    auto* dialog = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (tries > 0) loginWhenShown(name, password, shown, tries - 1);
      return;
    }
    *shown = true;
    test::ReplaceText(dialog->findChild<QLineEdit*>(QStringLiteral("txtUserName")), name);
    test::ReplaceText(dialog->findChild<QLineEdit*>(QStringLiteral("txtPassword")), password);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  });
}

// Counts the windows in the main window's MDI area; the cast gives QCOMPARE the same type on both
// sides.
int openForms(frmMain& window) {
  return static_cast<int>(qobject_cast<QMdiArea*>(window.centralWidget())->subWindowList().size());
}

}  // namespace

// Each slot is one test on the database and the message box recorder of the form fixture. The file
// dialogs are replaced by handlers that return a path at once, so what remains to be answered is
// the boxes and the login.
class DatabaseBackupTest : public test::FormTestCase {
  Q_OBJECT

 private slots:
  void backupGoesToTheChosenFile() {
    test::StoreSchool(*db);
    const fs::path file = db->folder() / "chosen.db";
    SetSaveFileHandler(
        [&](const SaveFileRequest&) { return QString::fromStdString(file.string()); });
    frmMain window(TaskForms(), [] {});
    choose(window, "backupMenu");
    // The figures come from the written file, not from the database, so the message is checked
    // against what the backup really holds.
    const data::BackupFigures figures = data::CheckBackup(file);
    QCOMPARE(boxes->texts(), QStringList{QStringLiteral("备份完成：%1（%2 个学生，%3 个成绩）")
                                             .arg(QString::fromStdString(file.string()))
                                             .arg(figures.students())
                                             .arg(figures.results())});
    // With no students stored, the comparison above would prove little.
    QVERIFY(figures.students() > 0);
    // The handler refers to the local `file`, so it is removed before that goes out of scope.
    SetSaveFileHandler({});
  }

  void restoreReplacesTheDatabaseAndAsksForTheLoginAgain() {
    test::StoreSchool(*db);
    // Stored before the backup is made, because the login after the restore is checked against the
    // restored users.
    db->execute("insert into user_Info values ('admin', ?)", {data::HashPassword("secret")});
    const fs::path file = db->folder() / "saved.db";
    data::BackUp(data::LoadConnectionValues(), file);
    const auto students = db->rows("select * from student_Info");
    // Now the backup has students and the current database has none, so their return shows that
    // the restore took place.
    db->execute("delete from student_Info");

    frmMain window(TaskForms(), [] {});
    window.show();
    // An open form gives the restore something to close.
    choose(window, "addsinfoMenu");
    QCOMPARE(openForms(window), 1);
    SetOpenFileHandler(
        [&](const OpenFileRequest&) { return QString::fromStdString(file.string()); });
    bool loginShown = false;
    // The answer and the login are arranged before the menu item is chosen, since that call
    // returns only when both are over. A server's database shows a single notice, so neither is
    // prepared there.
    if (db->engine() == test::Engine::SQLite)
      boxes->answerNext(true);  // the confirmation; the login comes after the box that follows
    if (db->engine() == test::Engine::SQLite) loginWhenShown("admin", "secret", &loginShown);
    choose(window, "restoreMenu");

    // On a server the item only explains itself: the students stay deleted and the form stays
    // open.
    if (db->engine() != test::Engine::SQLite) {
      QCOMPARE(boxes->texts(),
               QStringList{QStringLiteral(
                   "服务器上的数据库由数据库管理员恢复，本程序只恢复嵌入式数据库。")});
      QVERIFY(db->rows("select * from student_Info").empty());
      QCOMPARE(openForms(window), 1);
      return;
    }
    QCOMPARE(boxes->boxes().size(), 2);
    const test::RecordedBox& confirm = boxes->boxes().at(0);
    QCOMPARE(confirm.buttons, MessageBoxRequest::Buttons::OkCancelSafe);
    QVERIFY2(
        confirm.text.startsWith(QStringLiteral("将用 ")) &&
            confirm.text.endsWith(
                QStringLiteral(
                    "的备份替换当前数据库（%1 个学生，0 个成绩）。当前数据库会先备份。确定恢复吗？")
                    .arg(students.size())),
        qPrintable(confirm.text));
    QVERIFY2(boxes->texts().at(1).startsWith(QStringLiteral("恢复完成")),
             qPrintable(boxes->texts().at(1)));
    QVERIFY(loginShown);
    QVERIFY(window.isVisible());
    // Forms may go only once the event loop has run, so the count is tried repeatedly.
    QTRY_COMPARE(openForms(window), 0);
    // Read afresh: the fixture's own connection still has the file that was replaced.
    QCOMPARE(data::CheckBackup(db->folder() / "test.db").students(), students.size());
    SetOpenFileHandler({});
  }

  // Two ways for a restore to stop: the user declines, or the file is no database. The backup
  // holds students and the current database none, so a restore that went through in either case
  // would bring them back and fail the last check.
  void restoreCancelledOrRefusedChangesNothing() {
    if (db->engine() != test::Engine::SQLite) QSKIP("only the embedded database is restored");
    test::StoreSchool(*db);
    const fs::path file = db->folder() / "saved.db";
    data::BackUp(data::LoadConnectionValues(), file);
    db->execute("delete from student_Info");
    SetOpenFileHandler(
        [&](const OpenFileRequest&) { return QString::fromStdString(file.string()); });
    frmMain window(TaskForms(), [] {});
    boxes->answerNext(false);
    choose(window, "restoreMenu");
    QCOMPARE(boxes->boxes().size(), 1);

    // Overwrites the same path the handler returns. The single box that follows is the refusal, so
    // no confirmation was asked for this file.
    std::ofstream(file, std::ios::trunc) << "not a database";
    boxes->clear();
    choose(window, "restoreMenu");
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().at(0).contains(QStringLiteral("不是 SQLite 数据库文件")),
             qPrintable(boxes->texts().at(0)));
    QVERIFY(db->rows("select * from student_Info").empty());
    SetOpenFileHandler({});
  }

  void failedDailyBackupIsToldOnceAndChangesNothingElse() {
    if (db->engine() != test::Engine::SQLite) QSKIP("a server's database has no daily copy");
    // A file where the folder of the copies should be.
    fs::create_directories(data::BackupFolder().parent_path());
    // A plain file at this path keeps the folder from being created, which makes the backup fail
    // whatever the user's rights are.
    std::ofstream(data::BackupFolder()) << "in the way";
    frmMain window(TaskForms(), [] {});
    window.runDailyBackup();
    QCOMPARE(boxes->boxes().size(), 1);
    QVERIFY2(boxes->texts().at(0).startsWith(QStringLiteral("今天的自动备份没有完成：")),
             qPrintable(boxes->texts().at(0)));
    // The same text goes to the box and to the status bar, where it can still be read after the
    // box is closed.
    QCOMPARE(statusText(window), boxes->texts().at(0));
    // With the obstacle gone the next run can succeed.
    fs::remove(data::BackupFolder());

    boxes->clear();
    // Two runs on one day must leave one copy and show no box.
    window.runDailyBackup();
    window.runDailyBackup();
    QVERIFY(boxes->boxes().isEmpty());
    int copies = 0;
    // Only names that carry a daily backup's date are counted, so other files in the folder do not
    // matter.
    for (const auto& entry : fs::directory_iterator(data::BackupFolder()))
      copies += data::DailyBackupDate(entry.path().filename().string()) ? 1 : 0;
    QCOMPARE(copies, 1);
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::DatabaseBackupTest)
#include "database_backup_test.moc"
