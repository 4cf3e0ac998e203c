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

}  // namespace
}  // namespace velmora

// Declared before its first use in a test's data table.
Q_DECLARE_METATYPE(velmora::Role)

namespace velmora {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The test's data source with its SSLmode line replaced by `sslKeys` (lines of the
// driver's keys for the mode, as a user might write them) and its CA by `rootCert`;
// without a CA (libpq would verify with one, even for "require").
std::string alteredDataSource(const test::TestDatabase& db, const std::string& sslKeys,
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
  replace("SSLmode=verify-full", sslKeys);
  replace(" sslrootcert=" + variable("VELMORA_TEST_PG_SSLROOTCERT"),
          rootCert.empty() ? std::string() : " sslrootcert=" + rootCert);
  return dsn;
}

// Sets an environment variable (an empty value: leaves it unset) until it goes.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (!value.empty()) setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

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
  QTest::addColumn<QString>("sslKeys");
  // The CA the data source names: the server's, another, a missing file, or none.
  QTest::addColumn<QString>("ca");
  // PGSSLMODE for the login and check, when not empty.
  QTest::addColumn<QString>("pgSslMode");
  QTest::addColumn<Role>("role");
  // Refused: the driver's reason, after the presenter's sentence. Else the login goes
  // through, and check prints `checkOut` and warns with `checkErr` (both may be empty).
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("checkOut");
  QTest::addColumn<QString>("checkErr");

  QTest::newRow("office-role-verified-server")
      << "SSLmode=verify-full"
      << "server's" << QString() << Role::Office << QString()
      << "连接已加密（TLSv1.3），服务器证书已验证\n当前角色只有读写权限\n"
      << QString();
  QTest::newRow("superuser-as-daily-role-is-warned")
      << "SSLmode=verify-full"
      << "server's" << QString() << Role::Owner << QString()
      << "连接已加密（TLSv1.3），服务器证书已验证\n"
      << "警告：当前角色可以建表或是超级用户：日常使用请换成只有读写权限的角色（velmora-admin "
         "grant）\n";
  QTest::newRow("encrypted-but-unverified-on-loopback")
      << "SSLmode=require"
      << "none" << QString() << Role::Office << QString()
      << "连接已加密，但未验证服务器证书\n当前角色只有读写权限\n"
      << QString();
  QTest::newRow("certificate-from-another-ca-refused")
      << "SSLmode=verify-full"
      << "another" << QString() << Role::Office << "certificate verify failed" << QString()
      << QString();
  QTest::newRow("plain-connection-to-tls-only-server-refused")
      << "SSLmode=disable"
      << "server's" << QString() << Role::Office << "no encryption" << QString() << QString();

  // The driver's other spellings of the mode. With a root certificate file that does not
  // exist, a verifying mode cannot connect: whatever connects was not verified.
  const QString verified = "连接已加密（TLSv1.3），服务器证书已验证\n当前角色只有读写权限\n";
  const QString unverified = "连接已加密，但未验证服务器证书\n当前角色只有读写权限\n";
  const QString noRootCertificate = "root certificate file";
  QTest::newRow("short-key-after-sslmode-wins")
      << "SSLmode=verify-full\nCA=require"
      << "missing" << QString() << Role::Office << QString() << unverified << QString();
  QTest::newRow("short-key-in-lower-case-wins")
      << "SSLmode=verify-full\nca=prefer"
      << "missing" << QString() << Role::Office << QString() << unverified << QString();
  QTest::newRow("sslmode-twice-later-wins")
      << "SSLmode=verify-full\nSSLMODE=allow"
      << "missing" << QString() << Role::Office << QString() << unverified << QString();
  QTest::newRow("abbreviated-value-is-require")
      << "SSLmode=verify-full\nCA=r"
      << "missing" << QString() << Role::Office << QString() << unverified << QString();
  QTest::newRow("short-key-alone-verifies")
      << "CA=verify-full"
      << "server's" << QString() << Role::Office << QString() << verified << QString();
  QTest::newRow("sslmode-after-short-key-wins")
      << "CA=require\nsslmode=verify-ca"
      << "missing" << QString() << Role::Office << noRootCertificate << QString() << QString();
  QTest::newRow("verify-ca-verifies")
      << "SSLmode=verify-ca"
      << "server's" << QString() << Role::Office << QString() << verified << QString();
  QTest::newRow("pgsslmode-does-not-reach-the-driver")
      << "SSLmode=require"
      << "missing"
      << "verify-full" << Role::Office << QString() << unverified << QString();
}

void ServerConnectionTest::cases() {
  QFETCH(QString, sslKeys);
  QFETCH(QString, ca);
  QFETCH(QString, pgSslMode);
  QFETCH(Role, role);
  QFETCH(QString, refusal);
  QFETCH(QString, checkOut);
  QFETCH(QString, checkErr);

  test::TestDatabase db;
  db.execute("insert into user_Info values (?, ?)", {"admin", data::HashPassword("secret")});
  const std::string rootCert = ca == "none" ? std::string()
                               : ca == "missing"
                                   ? (db.folder() / "no-such-ca.crt").string()
                                   : variable(ca == "another" ? "VELMORA_TEST_PG_WRONG_SSLROOTCERT"
                                                              : "VELMORA_TEST_PG_SSLROOTCERT");
  const auto dsn = db.folder() / "altered.dsn";
  std::ofstream(dsn) << alteredDataSource(db, sslKeys.toStdString(), rootCert);
  setenv("VELMORA_FILEDSN", dsn.c_str(), 1);
  const ScopedVariable sslModeVariable("PGSSLMODE", pgSslMode.toStdString());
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
  // Last, on every server: which way the bulk commands move rows.
  const QString bulkPaths =
      "import 和 export 经 PostgreSQL 的 COPY（libpq）；copy 从这里读取经 ODBC，写入 PostgreSQL "
      "目标经 COPY\n";
  QCOMPARE(QString::fromStdString(check.out),
           "九个表都在，列的顺序正确。\n" + checkOut + bulkPaths);
  QCOMPARE(QString::fromStdString(check.err), checkErr);
}

}  // namespace velmora

QTEST_MAIN(velmora::ServerConnectionTest)
#include "server_connection_test.moc"
