// A record browser whose connection was lost while the user edited: the server
// stopped and started again (PostgreSQL, a private server of the test's own), or
// the database file moved away and back (SQLite). The next 更新数据 stores what
// was typed; on PostgreSQL it reads the table on a new connection first and says
// so when the record changed or went meanwhile, keeping what was typed.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/connection_setting.h"
#include "tests/forms/form_driver.h"
#include "tests/forms/form_kinds.h"
#include "tests/support/gui.h"

using namespace velmora::test;

namespace {

const QString kEdited = QStringLiteral("改过");
const QString kOthers = QStringLiteral("他人改过");
const QString kLost = QStringLiteral("与数据库的连接已断开");
const QString kChangedMeanwhile = QStringLiteral(
    "已重新连接数据库。这条记录在连接断开期间已被修改，您输入的内容仍在窗口中：请核对后再按“更新数"
    "据”"
    "。");
const QString kGoneMeanwhile =
    QStringLiteral("已重新连接数据库。这条记录在连接断开期间已被删除，已重新读取全部记录。");

void runServerTool(const QString& command, const QString& folder, const QStringList& more = {}) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedChannels);
  tool.start(QStringLiteral("bash"),
             QStringList{QStringLiteral(VELMORA_PG_TEST_SERVER), command, folder} + more);
  if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
    qFatal("pg-test-server %s failed", qPrintable(command));
}

}  // namespace

class BrowserReconnectTest : public FormTestCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void comesBack_data();
  void comesBack();

 private:
  void loseConnection();
  void restoreConnection();
  std::filesystem::path databaseFile() const;

  QTemporaryDir serverFolder;
  bool ownServer = false;
};

// PostgreSQL: a server of this test's own, since it is stopped and started again;
// the test databases are made on it.
void BrowserReconnectTest::initTestCase() {
  if (QByteArray(std::getenv("VELMORA_TEST_ENGINE")) != "postgresql") return;
  const QString folder = serverFolder.filePath(QStringLiteral("server"));
  runServerTool(QStringLiteral("start"), folder, {QStringLiteral("--tls")});
  ownServer = true;
  std::ifstream env((folder + QStringLiteral("/env")).toStdString());
  for (std::string line; std::getline(env, line);) {
    const std::string exported = "export ";
    const auto equals = line.find('=');
    if (line.rfind(exported, 0) != 0 || equals == std::string::npos) continue;
    const std::string name = line.substr(exported.size(), equals - exported.size());
    setenv(name.c_str(), line.substr(equals + 1).c_str(), 1);
  }
}

void BrowserReconnectTest::cleanupTestCase() {
  if (ownServer) runServerTool(QStringLiteral("stop"), serverFolder.filePath("server"));
}

std::filesystem::path BrowserReconnectTest::databaseFile() const {
  return velmora::data::SqliteDatabaseOf(db->dsnPath()).value();
}

void BrowserReconnectTest::loseConnection() {
  if (db->engine() == Engine::PostgreSQL)
    runServerTool(QStringLiteral("pause"), serverFolder.filePath("server"));
  else
    std::filesystem::rename(databaseFile(), databaseFile().string() + ".away");
}

void BrowserReconnectTest::restoreConnection() {
  if (db->engine() == Engine::PostgreSQL) {
    runServerTool(QStringLiteral("resume"), serverFolder.filePath("server"));
    db->reconnect();
  } else {
    std::filesystem::rename(databaseFile().string() + ".away", databaseFile());
  }
}

void BrowserReconnectTest::comesBack_data() {
  QTest::addColumn<QString>("form");
  // What another user does to the record while the connection is away.
  QTest::addColumn<QString>("meanwhile");
  for (const BrowserKind& kind : BrowserKinds())
    for (const char* meanwhile : {"nothing", "changed", "deleted"})
      QTest::newRow(qPrintable(kind.form + QLatin1Char('/') + QLatin1String(meanwhile)))
          << kind.form << QString::fromLatin1(meanwhile);
}

void BrowserReconnectTest::comesBack() {
  QFETCH(QString, form);
  QFETCH(QString, meanwhile);
  const BrowserKind& kind = BrowserKindOf(form);
  StoreBrowserRows(*db, kind, 3);
  auto browser = OpenRegisteredForm(kind.form);
  const QString free = kind.fields[kind.freeColumn];
  Perform(browser.get(), {QStringLiteral("editCommand"), free + QLatin1Char('=') + kEdited});
  QStringList typed = kind.rows[0];
  typed[kind.freeColumn] = kEdited;

  loseConnection();
  Click(browser.get(), QStringLiteral("updateCommand"));
  restoreConnection();
  QCOMPARE(boxes->texts().size(), 1);
  if (db->engine() == Engine::PostgreSQL)
    QVERIFY2(boxes->texts().first().startsWith(kLost), qPrintable(boxes->texts().first()));
  QVERIFY(boxes->texts().first() != kind.updated);
  QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {0, 1, 2}));
  QCOMPARE(ShownRecord(browser.get(), kind), Joined(typed));
  boxes->clear();

  const std::string column = kind.columns[kind.freeColumn].toStdString();
  const std::string before = kind.rows[0][kind.freeColumn].toStdString();
  if (meanwhile == QLatin1String("changed"))
    db->execute("update " + kind.table + " set " + column + " = ? where " + column + " = ?",
                {kOthers.toStdString(), before});
  if (meanwhile == QLatin1String("deleted"))
    db->execute("delete from " + kind.table + " where " + column + " = ?", {before});

  Click(browser.get(), QStringLiteral("updateCommand"));
  // SQLite's connection outlives the move (its writes fail while the file is away):
  // another user's change is then met as on any live connection.
  if (db->engine() == Engine::SQLite && meanwhile != QLatin1String("nothing")) {
    QCOMPARE(boxes->texts(), QStringList{kWriteConflict});
    return;
  }
  if (meanwhile == QLatin1String("deleted")) {
    QCOMPARE(boxes->texts(), QStringList{kGoneMeanwhile});
    QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, false));
    QCOMPARE(StoredRecords(*db, kind), BrowserRows(kind, {1, 2}));
    return;
  }
  if (meanwhile == QLatin1String("changed")) {
    QCOMPARE(boxes->texts(), QStringList{kChangedMeanwhile});
    QCOMPARE(ShownRecord(browser.get(), kind), Joined(typed));
    QCOMPARE(BrowserStates(browser.get(), kind), BrowserModeStates(kind, true));
    boxes->clear();
    Click(browser.get(), QStringLiteral("updateCommand"));
  }
  QCOMPARE(boxes->texts(), QStringList{kind.updated});
  QStringList stored = BrowserRows(kind, {1, 2}) << Joined(typed);
  stored.sort();
  QCOMPARE(StoredRecords(*db, kind), stored);
}

QTEST_MAIN(BrowserReconnectTest)
#include "browser_reconnect_test.moc"
