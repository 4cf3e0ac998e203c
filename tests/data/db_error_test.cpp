// Error categories come from real failures of each engine, and agree across them.

#include "data/db_error.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/connection_setting.h"
#include "data/odbc.h"
#include "data/record_set.h"
#include "tests/support/test_database.h"

namespace velmora::data {

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace
// below. In there it would not be found, and a failed comparison would not show the category by
// name.
void PrintTo(DbError::Category category, std::ostream* out) {
  // Indexed by the enumerator's value, so the order must follow the enum's declaration. A new
  // enumerator needs its name at the same place, or the lookup gives a wrong name or reads past
  // the array.
  const char* names[] = {"Connection", "ConnectionLost", "Constraint", "Transaction",
                         "Conflict",   "Usage",          "Other"};
  *out << names[static_cast<int>(category)];
}

namespace {

using Category = DbError::Category;
using test::Engine;
using test::TestDatabase;

class ErrorCategoryTest : public ::testing::Test {
 protected:
  // The category of the error that running `sql` on a connection of its own gives.
  Category categoryOf(const std::string& sql) {
    // Connecting and executing both lie inside the try, so a failure of either gives its category.
    // An exception of another type passes through and fails the test.
    try {
      odbc::Connection connection(db.connectionString());
      odbc::Statement(connection).execute(sql, {});
    } catch (const DbError& error) {
      return error.category();
    }
    // This marks the test failed and goes on, so a statement that runs without error cannot pass
    // for an expected Other.
    ADD_FAILURE() << "no error from " << sql;
    return Category::Other;
  }

  TestDatabase db;
};

TEST_F(ErrorCategoryTest, StatementErrors) {
  db.createTable("checked", "a TEXT NOT NULL CHECK (a <> 'bad')");
  struct Case {
    const char* sql;
    Category category;
  };
  // A CHECK that comes out as NULL passes in SQL, so the second row fails on NOT NULL and not on
  // the CHECK: two kinds of constraint, one category.
  const Case cases[] = {
      {"insert into checked values ('bad')", Category::Constraint},
      {"insert into checked values (NULL)", Category::Constraint},
      {"select * from nosuch", Category::Other},
      {"selec 1", Category::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(categoryOf(c.sql), c.category) << c.sql;
}

// SQLite reports it as a general error with its own code (SQLITE_BUSY), PostgreSQL
// as lock_not_available.
TEST_F(ErrorCategoryTest, WriteBlockedByAnotherUserIsATransactionError) {
  db.execute("insert into class_Info values ('1', 'G', 'D', 'R')");
  odbc::Connection other(db.connectionString());
  // With autocommit off the update stays uncommitted and keeps its lock until endTransaction, so
  // the second connection's write runs into it.
  other.setAutoCommit(false);
  odbc::Statement(other).execute("update class_Info set director = 'x'", {});
  EXPECT_EQ(categoryOf("update class_Info set director = 'y'"), Category::Transaction);
  other.endTransaction(false);
}

// A server that refuses, a database file that cannot be opened.
TEST_F(ErrorCategoryTest, UnreachableDatabaseIsAConnectionError) {
  // SQLite gets two cases, a data source naming a folder as its database and the broken one;
  // PostgreSQL gets the broken one alone.
  std::vector<std::string> connectionStrings;
  if (db.engine() == Engine::SQLite) {
    std::ofstream(db.folder() / "folder.dsn")
        << "[ODBC]\nDRIVER=SQLite3\nDATABASE=" << db.folder().string() << "\n";
    connectionStrings.push_back("FileDSN=" + (db.folder() / "folder.dsn").string());
  }
  db.breakConnection();
  connectionStrings.push_back("FileDSN=" + std::string(std::getenv("VELMORA_FILEDSN")));
  for (const auto& connectionString : connectionStrings) {
    try {
      odbc::Connection connection(connectionString);
      ADD_FAILURE() << "connected: " << connectionString;
    } catch (const DbError& error) {
      EXPECT_EQ(error.category(), Category::Connection)
          << connectionString << ": " << error.sqlState() << " " << error.nativeCode() << " "
          << error.what();
    }
  }
}

TEST_F(ErrorCategoryTest, ConnectionBrokenByTheServerIsLost) {
  if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite has no server";
  auto connection = std::make_shared<odbc::Connection>(db.connectionString());
  // The process id is asked on the connection under test, so that the server ends this very
  // session and the next statement finds it gone.
  auto pid = RecordSet::Open(connection, "select pg_backend_pid()", {});
  db.execute("select pg_terminate_backend(" + *pid->Fields(0).Value() + ")");
  try {
    odbc::Statement(*connection).execute("select 1", {});
    FAIL() << "the statement ran";
  } catch (const DbError& error) {
    EXPECT_EQ(error.category(), Category::ConnectionLost)
        << error.sqlState() << " " << error.what();
  }
}

}  // namespace
}  // namespace velmora::data
