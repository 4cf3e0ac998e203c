// COPY through libpq reaches the server as the data source says, as the ODBC
// connections do (the server's certificate verified, the setting's role, the
// ConnSettings run), and hands every value over exactly as stored.

#include "data/pg_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/db_error.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

using test::Engine;
using test::Row;
using test::TestDatabase;

// Builds an owned Row from each view while the callback runs, so the result does not depend on the
// session's buffers.
std::vector<Row> copied(PgCopySession& session, const std::string& select) {
  std::vector<Row> rows;
  session.copyOut(select,
                  [&rows](const RowView& row) { rows.emplace_back(row.begin(), row.end()); });
  return rows;
}

// An unset variable reads as "", so callers can test the first character without a null check.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class PgCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests below may assume PostgreSQL.
    if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "COPY is PostgreSQL's";
  }
  TestDatabase db;
};

TEST_F(PgCopyTest, ConnectsAsTheDataSourceSays) {
  PgCopySession session(LoadConnectionValues());
  // The server is asked how it sees this very session, which shows what took effect and not merely
  // what was requested.
  const std::vector<Row> rows =
      copied(session,
             "select current_user, (select ssl from pg_stat_ssl where pid = pg_backend_pid()), "
             "current_setting('lock_timeout'), current_schema()");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], variable("VELMORA_TEST_PG_OFFICE_USER"));
  // COPY's text form writes booleans as t and f; TLS is expected exactly when a root certificate
  // is configured.
  EXPECT_EQ(rows[0][1], *variable("VELMORA_TEST_PG_SSLROOTCERT") ? "t" : "f");
  EXPECT_EQ(rows[0][2], "3s");
  EXPECT_EQ(rows[0][3], db.rows("select current_schema()").at(0).at(0));
}

// The text format's escapes and its NULL, and a value longer than any buffer.
TEST_F(PgCopyTest, HandsOverEveryValueAsStored) {
  // The second row holds a literal backslash and N, the text format's sign for NULL, which must
  // arrive as two characters. Its last value is 5003 bytes long: 5000 x and one three-byte
  // character.
  db.executeEach("insert into class_Info values (?, ?, ?, ?)",
                 {{"1", "初中\t一年级", "王\n老师\r", "a\\b"},
                  {"2", "\\N", "\\", std::string(5000, 'x') + "楼"},
                  {"3", "", " ", "\x01\b\f\v"}});
  // Puts a real NULL in the same row as an empty string, so mixing up the two shows.
  db.execute("update class_Info set classroom = NULL where class_No = '3'");
  const std::string select = "select * from class_Info order by class_No";
  PgCopySession session(LoadConnectionValues());
  // The fixed order lets both reads be compared row by row.
  EXPECT_EQ(copied(session, select), db.rows(select));
}

TEST_F(PgCopyTest, RefusesAServerItsCertificateAuthorityDidNotSign) {
  const std::string wrong = variable("VELMORA_TEST_PG_WRONG_SSLROOTCERT");
  if (wrong.empty()) GTEST_SKIP() << "the test server speaks no TLS";
  const auto dsn = db.folder() / "wrong-ca.dsn";
  std::vector<std::string> keys = test::TestServerKeys("");
  // The pqopt entries go first, so that the wrong authority is the only one named.
  std::erase_if(keys, [](const std::string& key) { return key.starts_with("pqopt="); });
  keys.push_back("pqopt=sslrootcert=" + wrong);
  test::WriteDataSource(dsn, Engine::PostgreSQL, keys);
  const ConnectionValues values = test::OfficeValues(dsn);
  try {
    PgCopySession session(values);
    FAIL() << "connected to a server whose certificate was not checked";
  } catch (const DbError& error) {
    EXPECT_EQ(error.category(), DbError::Category::Connection);
    EXPECT_NE(std::string(error.what()).find("certificate verify failed"), std::string::npos)
        << error.what();
    // Searching for an empty password would match at position 0 and fail the check for no reason.
    if (!values.pwd.empty()) {
      EXPECT_EQ(std::string(error.what()).find(values.pwd), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velmora::data
