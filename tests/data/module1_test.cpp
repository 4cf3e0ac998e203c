/*
 * Runs SQL text through RunSql, Query and QueryAll against a real test database on either engine,
 * and checks the records, the stored rows and the exact message. The first word of a statement
 * decides its path: a command word gives no record set and a "... query successful" message,
 * anything else opens a record set and reports its row count. Connection sharing is measured by
 * counting Connect steps through the fault hook, which stays set between calls and so has to be
 * cleared after each use.
 */
#include "data/module1.h"

#include <gtest/gtest.h>

#include "data/fault_injection.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

using test::Engine;
using test::TestDatabase;

// The one place where the engines' texts differ.
struct EngineTexts {
  Engine engine;
  // Compared as a prefix, so a driver may add more text after it.
  const char* missingTableError;
};
constexpr EngineTexts kEngineTexts[] = {
    {Engine::SQLite, "查询错误: [SQLite]no such table: nosuch (1)"},
    {Engine::PostgreSQL, "查询错误: ERROR: relation \"nosuch\" does not exist"},
};
// An engine without a row in the table throws, so its tests fail instead of comparing against
// another engine's text.
const EngineTexts& textsFor(Engine engine) {
  for (const auto& texts : kEngineTexts)
    if (texts.engine == engine) return texts;
  throw std::logic_error("no texts for engine");
}

class RunSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counts in the tests below start from these three users: 3 for a full read, 2 after one
    // delete.
    db.executeEach("insert into user_Info values (?, ?)",
                   {{"anna", "pw"}, {"bob", "pw"}, {"carl", "pw"}});
  }
  TestDatabase db;
  // Filled beforehand so that a call which leaves the message untouched fails the comparison.
  std::string message = "left over";
};

TEST_F(RunSqlTest, QueryIsTrimmedAndCountsItsRows) {
  auto records = RunSql("select * from user_Info ", {}, message);
  ASSERT_TRUE(records) << message;
  EXPECT_EQ(message, "查询到3 条记录 ");
  EXPECT_EQ(records->RecordCount(), 3u);
  EXPECT_EQ(records->Fields(0).Value(), "anna");
}

TEST_F(RunSqlTest, QueryWithoutRowsIsOpenAtEof) {
  auto records = RunSql("select * from user_Info where user_ID = ?", {"nobody"}, message);
  ASSERT_TRUE(records) << message;
  // With no rows the set stands at both ends at once: Eof and Bof are both true.
  EXPECT_TRUE(records->Eof());
  EXPECT_TRUE(records->Bof());
  EXPECT_EQ(message, "查询到0 条记录 ");
}

TEST_F(RunSqlTest, CommandRunsUntrimmedAndNamesItsFirstWord) {
  // The word ends at the first of the two blanks, so the message names "delete".
  auto records = RunSql("delete  from user_Info where user_ID = ?", {"bob"}, message);
  EXPECT_FALSE(records);
  EXPECT_EQ(message, "delete query successful");
  EXPECT_EQ(db.rows("select user_ID from user_Info").size(), 2u);
}

TEST_F(RunSqlTest, LeadingBlankMakesACommand) {
  // The text before the first blank is empty, and an empty word counts as a command (see
  // CommandWords). The select therefore runs without giving a record set, and the message has
  // nothing in front of " query successful".
  auto records = RunSql(" select * from user_Info", {}, message);
  EXPECT_FALSE(records);
  EXPECT_EQ(message, " query successful");
}

TEST_F(RunSqlTest, ZeroRowCommandIsStillASuccess) {
  EXPECT_FALSE(
      RunSql("UPDATE user_Info SET user_PWD = ? WHERE user_ID = ?", {"x", "nobody"}, message));
  // The word keeps the letter case of the statement, and matching no row is not an error.
  EXPECT_EQ(message, "UPDATE query successful");
}

// It opens as a query but writes, so it must run to its end although no row is
// ever fetched from it.
TEST_F(RunSqlTest, AWriteThatOpensAsAQueryStoresEveryRow) {
  // The recursion yields 1, 2 and 3 and stops when i < 3 fails, so exactly three classes must be
  // stored. The first word, "with", is no command word.
  auto records = RunSql(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) "
      "insert into class_Info select cast(i as varchar(10)), '初中一年级', '王', '101' from n",
      {}, message);
  EXPECT_TRUE(records) << message;
  EXPECT_EQ(db.rows("select class_No from class_Info").size(), 3u) << message;
}

TEST_F(RunSqlTest, CommandBindsItsValuesVerbatim) {
  // Quote, semicolon, comment dashes and braces would change the statement if the value were
  // pasted into it. The empty last value has to come back as an empty string, not as NULL.
  const std::string tricky = "初中一年级 '; DROP TABLE class_Info; --\"{}%2B+";
  RunSql("insert into class_Info values (?, ?, ?, ?)", {"1", tricky, " 张 三 ", ""}, message);
  ASSERT_EQ(message, "insert query successful");
  auto rows = db.rows("select * from class_Info");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (test::Row{"1", tricky, " 张 三 ", ""}));
}

TEST_F(RunSqlTest, FailuresGiveNoRecordSetAndTheDatabaseText) {
  EXPECT_FALSE(RunSql("select * from nosuch", {}, message));
  EXPECT_TRUE(message.starts_with(textsFor(db.engine()).missingTableError)) << message;

  // Reset before each call, or the text of the failure before could satisfy the next check.
  message = "left over";
  EXPECT_FALSE(RunSql("", {}, message));
  EXPECT_EQ(message, "查询错误: 语句为空");

  message = "left over";
  EXPECT_FALSE(RunSql("delete from nosuch", {}, message));
  EXPECT_TRUE(message.starts_with(textsFor(db.engine()).missingTableError)) << message;
}

TEST_F(RunSqlTest, UnreachableDataSourceIsReportedWithoutThePassword) {
  db.breakConnection();
  setenv("VELMORA_PWD", "Geheim;{pw}", 1);
  EXPECT_FALSE(RunSql("select * from user_Info ", {}, message));
  ASSERT_TRUE(message.starts_with("查询错误: ")) << message;
  EXPECT_GT(message.size(), std::string("查询错误: ").size());
  // The part before the first special character is searched for, so a password that was cut at the
  // semicolon or escaped would still be noticed.
  EXPECT_EQ(message.find("Geheim"), std::string::npos) << message;
}

TEST_F(RunSqlTest, MissingDataSourceFileIsAClearError) {
  setenv("VELMORA_FILEDSN", (db.folder() / "absent.dsn").c_str(), 1);
  EXPECT_FALSE(RunSql("select * from user_Info ", {}, message));
  EXPECT_NE(message.find("找不到数据源文件"), std::string::npos) << message;
  // A failed read must not leave a new data source file behind.
  EXPECT_FALSE(std::filesystem::exists(db.folder() / "absent.dsn"));
}

TEST_F(RunSqlTest, ColumnNamesIgnoreLetterCase) {
  db.execute("insert into student_Info (student_ID, class_No) values ('7', '301')");
  auto records = RunSql("select * from student_Info where class_NO = ?", {"301"}, message);
  ASSERT_TRUE(records) << message;
  ASSERT_EQ(records->RecordCount(), 1u);
  EXPECT_EQ(records->Fields("CLASS_no").Value(), "301");
  // Fields count from 0, so index 4 is the fifth column; the name lookup must land on the same
  // one.
  EXPECT_EQ(records->Fields("class_No").Name(), records->Fields(4).Name());
}

TEST_F(RunSqlTest, PasswordWithKeywordCharactersReachesTheServerIntact) {
  // Holds characters that delimit or quote values in a connection string. Only PostgreSQL logs in
  // with it; on SQLite the query runs with the usual setting.
  const std::string password = "p;w{d}%41+ 'x\"=";
  db.createLogin("velmora_tricky", password);
  if (db.engine() == Engine::PostgreSQL) {
    setenv("VELMORA_UID", "velmora_tricky", 1);
    setenv("VELMORA_PWD", password.c_str(), 1);
  }
  auto records = RunSql("select * from user_Info ", {}, message);
  EXPECT_TRUE(records) << message;
  EXPECT_EQ(message, "查询到3 条记录 ");
}

TEST_F(RunSqlTest, QueryAllReadsEachStatementOnOneConnectionReadOnly) {
  // Results come back in the order of the statements, and blanks around a statement do no harm.
  auto results = QueryAll({{" select user_ID from user_Info where user_ID <> ? ", {"bob"}},
                           {"select count(*) from user_Info", {}}});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->RecordCount(), 2u);
  EXPECT_EQ(results[0]->Fields(0).Value(), "anna");
  EXPECT_EQ(results[1]->Fields(0).Value(), "3");
  // The sets are read-only: Delete throws, and the count of 3 below shows that no row went.
  EXPECT_THROW(results[0]->Delete(), DbError);
  EXPECT_EQ(db.rows("select user_ID from user_Info").size(), 3u);

  // One failing statement fails the whole call, even after an earlier one succeeded.
  EXPECT_THROW(QueryAll({{"select * from user_Info", {}}, {"select * from nosuch", {}}}), DbError);
  EXPECT_TRUE(QueryAll({}).empty());
}

// Connections opened while `run` runs.
int connectsOf(const std::function<void()>& run) {
  int connects = 0;
  // Returning nullopt lets the step go ahead, so the hook only counts.
  fault::SetHook([&](fault::Step step, std::string_view) -> std::optional<std::string> {
    if (step == fault::Step::Connect) ++connects;
    return std::nullopt;
  });
  run();
  // The hook refers to the local counter, so it has to go before this function returns.
  fault::SetHook({});
  return connects;
}

// One user action's queries share a connection; what must stay apart does: a read
// while that connection is in a transaction, a statement that is no SELECT, RunSql.
TEST_F(RunSqlTest, AnActionsQueriesShareOneConnection) {
  // Declared outside the action so that it outlives it; it is written to at the end of the test.
  std::unique_ptr<RecordSet> kept;
  EXPECT_EQ(connectsOf([&] {
              const ActionConnection action;
              kept = Query("select * from user_Info where user_ID = ?", {"anna"});
              Query("select * from user_Info ", {}, Access::ReadOnly);
              // A nested action joins the outer one's connection, so the total stays 1.
              const ActionConnection inner;
              QueryAll({{"select * from class_Info", {}}, {"select count(*) from user_Info", {}}});
            }),
            1);
  // One connection for the first Query, one for RunSql and one for the statement that starts with
  // "with" make 3.
  EXPECT_EQ(connectsOf([&] {
              const ActionConnection action;
              Query("select * from user_Info ", {});
              EXPECT_TRUE(RunSql("select * from user_Info ", {}, message)) << message;
              Query("with names as (select user_ID from user_Info) select * from names", {});
            }),
            3);
  // The action's connection and the separate one for the read during the transaction make 2. After
  // Commit the last query is back on the shared connection.
  EXPECT_EQ(connectsOf([&] {
              const ActionConnection action;
              auto records = Query("select * from user_Info where user_ID = ?", {"bob"});
              Transaction transaction(*records);
              records->Fields(1).SetValue("changed");
              records->Update();
              // Apart from the transaction: another user's view, which has no change yet.
              auto other = Query("select user_PWD from user_Info where user_ID = ?", {"bob"});
              EXPECT_EQ(other->Fields(0).Value(), "pw");
              transaction.Commit();
              auto after = Query("select user_PWD from user_Info where user_ID = ?", {"bob"});
              EXPECT_EQ(after->Fields(0).Value(), "changed");
            }),
            2);
  // Outside an action every query connects; a record set kept from one still writes.
  EXPECT_EQ(connectsOf([&] {
              Query("select * from user_Info ", {});
              Query("select * from user_Info ", {});
            }),
            2);
  kept->Fields(1).SetValue("kept");
  kept->Update();
  EXPECT_EQ(db.rows("select user_PWD from user_Info where user_ID = 'anna'"),
            (std::vector<test::Row>{{"kept"}}));
}

// A connection the action's transaction could not end is closed: the next query of
// the action gets a fresh one rather than failing on it.
TEST_F(RunSqlTest, AnActionReplacesAConnectionThatWasClosed) {
  const ActionConnection action;
  auto records = Query("select * from user_Info where user_ID = ?", {"anna"});
  {
    Transaction transaction(*records);
    // Set inside the block because the uncommitted transaction rolls back at the closing brace;
    // the returned string makes that rollback fail.
    fault::SetHook([](fault::Step step, std::string_view) -> std::optional<std::string> {
      if (step == fault::Step::Rollback) return "08S01";
      return std::nullopt;
    });
  }
  fault::SetHook({});
  // The first query opens the replacement and the second reuses it. A count of 0 would mean the
  // broken connection was still in use.
  EXPECT_EQ(connectsOf([&] {
              EXPECT_EQ(Query("select * from user_Info ", {})->RecordCount(), 3u);
              Query("select * from user_Info ", {});
            }),
            1);
}

TEST(CommandWords, AreFoundAsSubstrings) {
  struct Case {
    const char* word;
    bool command;
  };
  // The results fit a search for the upper-cased word within a comma-joined list: "T,D" spans the
  // end of INSERT and the start of DELETE, "ATE" lies inside UPDATE, and the empty word is found
  // anywhere. "UPDATES" is longer than its entry and fails.
  const Case cases[] = {{"insert", true},   {"Update", true},  {"DEL", true},
                        {"ATE", true},      {"T,D", true},     {"", true},
                        {"select", false},  {"SELECT", false}, {"create", false},
                        {"UPDATES", false}, {"DELETE,", true}, {"insert;", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCommandWord(c.word), c.command) << '"' << c.word << '"';
}

TEST(IsFilledTest, OnlyBlanksAreEmpty) {
  EXPECT_FALSE(IsFilled(""));
  EXPECT_FALSE(IsFilled("   "));
  EXPECT_TRUE(IsFilled(" a "));
  // Only the space character counts as blank; a tab is content.
  EXPECT_TRUE(IsFilled("\t"));
}

}  // namespace
}  // namespace velmora::data
