// How the program and the admin tool meet a PostgreSQL server that speaks TLS only:
// which data sources and roles get in, what the user is told when one does not, and
// what velmora-admin check says of each.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/frm_login.h"
#include "data/password_hash.h"
#include "tests/admin/run_tool.h"
#include "tests/support/gui.h"
#include "tests/support/test_database.h"

namespace velmora {
namespace {

enum class Role { Office, Owner };

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The test's data source with its SSLmode and CA replaced, as a user might write it;
// without a CA (libpq would verify with one, even for "require").
std::string alteredDataSource(const test::TestDatabase& db, const std::string& sslMode,
                              const std::string& rootCert) {
  std::ifstream in(db.dsnPath());
  std::stringstream text;
  text << in.rdbuf();
  std::string dsn = text.str();
  const auto replace = [&dsn](const std::string& from, const std::string& to) {
    const auto at = dsn.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from + " in the data source");
    dsn.replace(at, from.size(), to);
  };
  replace("SSLmode=verify-full", "SSLmode=" + sslMode);
  replace(" sslrootcert=" + variable("VELMORA_TEST_PG_SSLROOTCERT"),
          rootCert.empty() ? std::string() : " sslrootcert=" + rootCert);
  return dsn;
}

}  // namespace

class ServerConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cases_data();
  void cases();
};

void ServerConnectionTest::initTestCase() {
  if (variable("VELMORA_TEST_PG_SSLROOTCERT").empty())
    QFAIL("the test server speaks no TLS: start it with tools/pg-test-server start DIR --tls");
}

void ServerConnectionTest::cases_data() {
  QTest::addColumn<QString>("sslMode");
  // The CA the data source names: the server's, another, or none.
  QTest::addColumn<QString>("ca");
  QTest::addColumn<Role>("role");
  // Refused: the driver's reason, after the presenter's sentence. Else the login goes
  // through, and check prints `checkOut` and warns with `checkErr` (both may be empty).
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("checkOut");
  QTest::addColumn<QString>("checkErr");

  QTest::newRow("office-role-verified-server")
      << "verify-full"
      << "server's" << Role::Office << QString()
      << "连接已加密（TLSv1.3），服务器证书已验证\n当前角色只有读写权限\n"
      << QString();
  QTest::newRow("superuser-as-daily-role-is-warned")
      << "verify-full"
      << "server's" << Role::Owner << QString() << "连接已加密（TLSv1.3），服务器证书已验证\n"
      << "警告：当前角色可以建表或是超级用户：日常使用请换成只有读写权限的角色（velmora-admin "
         "grant）\n";
  QTest::newRow("encrypted-but-unverified-on-loopback")
      << "require"
      << "none" << Role::Office << QString()
      << "连接已加密，但未验证服务器证书\n当前角色只有读写权限\n"
      << QString();
  QTest::newRow("certificate-from-another-ca-refused")
      << "verify-full"
      << "another" << Role::Office << "certificate verify failed" << QString() << QString();
  QTest::newRow("plain-connection-to-tls-only-server-refused")
      << "disable"
      << "server's" << Role::Office << "no encryption" << QString() << QString();
}

void ServerConnectionTest::cases() {
  QFETCH(QString, sslMode);
  QFETCH(QString, ca);
  QFETCH(Role, role);
  QFETCH(QString, refusal);
  QFETCH(QString, checkOut);
  QFETCH(QString, checkErr);

  test::TestDatabase db;
  db.execute("insert into user_Info values (?, ?)", {"admin", data::HashPassword("secret")});
  const std::string rootCert = ca == "none"
                                   ? std::string()
                                   : variable(ca == "another" ? "VELMORA_TEST_PG_WRONG_SSLROOTCERT"
                                                              : "VELMORA_TEST_PG_SSLROOTCERT");
  const auto dsn = db.folder() / "altered.dsn";
  std::ofstream(dsn) << alteredDataSource(db, sslMode.toStdString(), rootCert);
  setenv("VELMORA_FILEDSN", dsn.c_str(), 1);
  if (role == Role::Owner) db.connectAsOwner();

  test::MessageBoxRecorder recorder;
  frmLogin dialog;
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  test::ReplaceText(dialog.findChild<QLineEdit*>("txtUserName"), QStringLiteral("admin"));
  test::ReplaceText(dialog.findChild<QLineEdit*>("txtPassword"), QStringLiteral("secret"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);

  const test::Outcome check = test::RunAdminTool({"check"});
  if (!refusal.isEmpty()) {
    QVERIFY(!dialog.loginOK());
    QCOMPARE(recorder.boxes().size(), 1);
    const QString text = recorder.boxes().first().text;
    QVERIFY2(text.startsWith(test::kConnectionFailure + QLatin1Char('\n')), qPrintable(text));
    QVERIFY2(text.contains(refusal), qPrintable(text));
    QCOMPARE(check.code, 1);
    QVERIFY2(QString::fromStdString(check.err).contains(refusal), check.err.c_str());
    return;
  }
  QVERIFY2(dialog.loginOK(), qPrintable(recorder.texts().join(QLatin1Char('|'))));
  QCOMPARE(check.code, 0);
  QCOMPARE(QString::fromStdString(check.out), "九个表都在，列的顺序正确。\n" + checkOut);
  QCOMPARE(QString::fromStdString(check.err), checkErr);
}

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::Role)

QTEST_MAIN(velmora::ServerConnectionTest)
#include "server_connection_test.moc"
