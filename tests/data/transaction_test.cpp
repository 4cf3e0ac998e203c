// Statements and key locks inside a record set's transaction; how every kind of
// transaction ends, the read snapshot among them.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "data/connection_transaction.h"
#include "data/fault_injection.h"
#include "data/key_lock.h"
#include "data/module1.h"
#include "data/odbc.h"
#include "data/record_set.h"
#include "tests/support/scratch_database.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

using test::Engine;
using test::Row;
using test::TestDatabase;

class TransactionTest : public ::testing::Test {
 protected:
  // Each record set on a connection of its own, as each user has.
  static std::unique_ptr<RecordSet> open(const std::string& sql) { return Query(sql, {}); }

  // Whether taking `key` gives up waiting (the data source's lock timeout).
  static bool lockWaitsOut(Transaction& transaction, const std::string& key) {
    try {
      transaction.LockKey(key);
      return false;
    } catch (const DbError&) {
      return true;
    }
  }

  TestDatabase db;
};

TEST_F(TransactionTest, ExecuteIsUndoneWithTheTransaction) {
  db.createTable("checked", "a TEXT CHECK (a <> 'bad')");
  for (const char* value : {"one", "two"}) db.execute("insert into checked values (?)", {value});
  auto records = open("select * from checked where a = 'one'");
  {
    Transaction transaction(*records);
    transaction.Execute("delete from checked where a <> ?", {"none"});
    records->AddNew();
    records->Fields(0).SetValue("three");
    records->Update();
    records->AddNew();
    records->Fields(0).SetValue("bad");
    EXPECT_THROW(records->Update(), DbError);
  }
  EXPECT_EQ(db.rows("select a from checked order by a"), (std::vector<Row>{{"one"}, {"two"}}));

  {
    Transaction transaction(*records);
    transaction.Execute("delete from checked where a <> ?", {"none"});
    records->AddNew();
    records->Fields(0).SetValue("three");
    records->Update();
    transaction.Commit();
    EXPECT_THROW(transaction.Execute("delete from checked", {}), DbError);
  }
  EXPECT_EQ(db.rows("select a from checked order by a"), (std::vector<Row>{{"three"}}));
}

// A transaction of statements alone, on a connection with no record set: undone
// unless committed, over once ended, and its key locks meet those of a record set's
// transaction on the same table, whatever case each names the table in.
TEST_F(TransactionTest, StatementsAloneEndAndLockAsARecordSetsDo) {
  db.createTable("checked", "a TEXT");
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "left");
    Transaction transaction(Connect(), "checked");
    EXPECT_EQ(transaction.Records(), nullptr);
    transaction.Execute("insert into checked values (?)", {"one"});
    EXPECT_EQ(transaction.Query("select a from checked", {})->RecordCount(), 1u);
    if (!commit) continue;
    transaction.Commit();
    EXPECT_THROW(transaction.Execute("delete from checked", {}), DbError);
    EXPECT_THROW(transaction.LockKey("k"), DbError);
  }
  EXPECT_EQ(db.rows("select a from checked"), std::vector<Row>{{"one"}});

  auto records = open("select * from gradecourse_Info ");
  for (bool statementsFirst : {true, false}) {
    SCOPED_TRACE(statementsFirst ? "statements alone hold the key" : "a record set holds it");
    Transaction alone(Connect(), "gradecourse_Info");
    Transaction withRecords(*records);
    Transaction& holding = statementsFirst ? alone : withRecords;
    Transaction& waiting = statementsFirst ? withRecords : alone;
    holding.LockKeys({"初中一年级"});
    EXPECT_TRUE(lockWaitsOut(waiting, "初中一年级"));
  }
}

// A value longer than the read's buffers among many rows, which the SQLite driver
// cannot hand over inside a block: the rows are read again, and inside the
// transaction that read sees what the transaction wrote.
TEST_F(TransactionTest, QuerySeesTheTransactionsOwnLongValues) {
  db.createTable("notes", "n INTEGER, a TEXT");
  auto records = open("select * from notes");
  const std::string longText(5000, 'x');
  Transaction transaction(*records);
  for (int i = 0; i < 1200; ++i)
    transaction.Execute("insert into notes values (?, ?)",
                        {std::to_string(i), i == 700 ? longText : "短"});
  auto read = transaction.Query("select n, a from notes order by n", {});
  ASSERT_EQ(read->RecordCount(), 1200u);
  for (read->MoveFirst(); !read->Eof(); read->MoveNext()) {
    const int n = std::stoi(*read->Fields(0).Value());
    ASSERT_EQ(read->Fields(1).Value(), n == 700 ? longText : "短") << "row " << n;
  }
  transaction.Rollback();
  EXPECT_EQ(db.rows("select count(*) from notes"), std::vector<Row>{{"0"}});
}

TEST_F(TransactionTest, RefusedStatementLeavesTheDatabaseAsItWas) {
  // The condition matches class 1 only, so the first delete below succeeds and the second is
  // refused, which leaves real work to undo.
  db.refuse("DELETE", "class_Info", "OLD.director = 'KEEP'", "delete refused");
  db.execute("insert into class_Info values ('1', '初中一年级', 'KEEP', '101')");
  db.execute("insert into class_Info values ('2', '初中一年级', '王', '102')");
  auto records = open("select * from class_Info ");
  {
    Transaction transaction(*records);
    transaction.Execute("delete from class_Info where class_No = ?", {"2"});
    // Caught inside the transaction's scope to check that the database's own message reaches the
    // caller; the scope then ends without a commit and class 2 must come back.
    try {
      transaction.Execute("delete from class_Info where class_No = ?", {"1"});
      ADD_FAILURE() << "the refused delete went through";
    } catch (const DbError& error) {
      EXPECT_NE(std::string(error.what()).find("delete refused"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(db.rows("select class_No from class_Info order by class_No"),
            (std::vector<Row>{{"1"}, {"2"}}));
}

TEST_F(TransactionTest, KeyIsHeldUntilTheTransactionEnds) {
  auto first = open("select * from gradecourse_Info ");
  auto second = open("select * from gradecourse_Info ");
  // Both transactions of a round end with the loop's body, so the second round starts with the key
  // free again.
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "ended by commit" : "ended by rollback");
    Transaction holding(*first);
    holding.LockKey("初中一年级");
    {
      // Has a scope of its own, so that the failed attempt is over before the holder ends.
      Transaction waiting(*second);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(lockWaitsOut(waiting, "初中一年级"));
      // The wait must end by a timeout. The bound is generous, and is there to catch a lock that
      // waits far too long.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    commit ? holding.Commit() : holding.Rollback();
    Transaction after(*second);
    EXPECT_FALSE(lockWaitsOut(after, "初中一年级"));
  }
}

TEST_F(TransactionTest, OtherKeysWaitOnlyWhereTheDatabaseHasOneWriter) {
  // SQLite's write lock is one for the whole database.
  const bool otherKeyWaits = db.engine() == Engine::SQLite;
  auto first = open("select * from gradecourse_Info ");
  auto second = open("select * from gradecourse_Info ");
  Transaction holding(*first);
  holding.LockKey("初中一年级");
  Transaction other(*second);
  // The two keys differ, so on other engines the second lock is granted at once, while on SQLite
  // it waits out.
  EXPECT_EQ(lockWaitsOut(other, "初中二年级"), otherKeyWaits);
}

// Many keys taken in one go meet each key taken alone, both ways round, and a whole
// table's holder; a key outside them waits only where the database has one writer.
TEST_F(TransactionTest, ManyKeysAtOnceMeetEachKeyAlone) {
  const bool oneWriter = db.engine() == Engine::SQLite;
  const std::vector<std::string> many = {"初中二年级", "初中一年级", "初中一年级", "高中一年级"};
  struct Case {
    const char* name;
    std::function<void(Transaction&)> hold;
    std::function<void(Transaction&)> take;
    bool waits;
  };
  const std::vector<Case> cases = {
      {"one key held, many asked", [](Transaction& t) { t.LockKey("初中一年级"); },
       [&](Transaction& t) { t.LockKeys(many); }, true},
      {"many held, one of them asked", [&](Transaction& t) { t.LockKeys(many); },
       [](Transaction& t) { t.LockKey("高中一年级"); }, true},
      {"many held, another asked", [&](Transaction& t) { t.LockKeys(many); },
       [](Transaction& t) { t.LockKey("高中二年级"); }, oneWriter},
  };
  auto first = open("select * from gradecourse_Info ");
  auto second = open("select * from gradecourse_Info ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transaction holding(*first);
    c.hold(holding);
    Transaction waiting(*second);
    bool waitedOut = false;
    try {
      c.take(waiting);
    } catch (const DbError&) {
      waitedOut = true;
    }
    EXPECT_EQ(waitedOut, c.waits);
  }

  Transaction holding(*first);
  holding.LockKeys(many);
  odbc::Connection whole(db.connectionString());
  whole.setAutoCommit(false);
  EXPECT_THROW(LockTable(whole, "gradecourse_Info"), DbError);
}

// The same table of another database, or of another schema on a shared server, is
// locked apart: holding it whole in one holds up no writer of the other.
TEST_F(TransactionTest, TheSameTableElsewhereIsLockedApart) {
  test::ScratchDatabase elsewhere(db.engine(), test::ScratchDatabase::Tables::Created);
  odbc::Connection holding(db.connectionString());
  holding.setAutoCommit(false);
  LockTable(holding, "gradecourse_Info");
  odbc::Connection there(elsewhere.connectionString());
  there.setAutoCommit(false);
  EXPECT_NO_THROW(LockTable(there, "gradecourse_Info"));
  odbc::Connection here(db.connectionString());
  here.setAutoCommit(false);
  EXPECT_THROW(LockTable(here, "gradecourse_Info"), DbError);
}

// Holding writers off takes SQLite's write lock without writing: another connection's
// write waits it out (and gives up at its lock timeout), reads go on; PostgreSQL has no
// such lock and says so.
TEST_F(TransactionTest, WritersHeldOffKeepOthersFromWriting) {
  odbc::Connection holder(db.connectionString());
  if (db.engine() != Engine::SQLite) {
    try {
      ConnectionTransaction held(holder, ConnectionTransaction::Mode::WritersHeldOff);
      ADD_FAILURE() << "held writers off without a write lock";
    } catch (const DbError& error) {
      EXPECT_EQ(error.fact(), DbError::Fact::LockUnsupported);
    }
    return;
  }
  odbc::Connection writer(db.connectionString());
  {
    ConnectionTransaction held(holder, ConnectionTransaction::Mode::WritersHeldOff);
    EXPECT_THROW(writer.execute("insert into class_Info (class_No) values ('1')"), DbError);
    EXPECT_EQ(db.rows("select count(*) from class_Info"), (std::vector<Row>{{"0"}}));
  }
  writer.execute("insert into class_Info (class_No) values ('2')");
  EXPECT_EQ(db.rows("select class_No from class_Info"), (std::vector<Row>{{"2"}}));
}

// Both kinds of transaction end the same way when the database will not let them
// end cleanly: a commit refused is rolled back and the connection goes on in
// autocommit; a rollback that fails too closes the connection, so that nothing
// half-done holds a lock or can be committed later.
struct EndingCase {
  const char* name;
  bool recordSet;  // a record set's Transaction, else a ConnectionTransaction
  bool commit;     // Commit is called, else the transaction is abandoned
  // The steps that the fault hook reports as failed, whatever the database itself would do.
  std::set<fault::Step> failing;
  bool connectionStays;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EndingCase; a failure then shows the case's name instead of its bytes.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class TransactionEndingTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  // The hook is set through a free function and would outlast the test. Clearing it here covers a
  // body left early by an exception, and comes before `db` is destroyed.
  ~TransactionEndingTest() override { fault::SetHook({}); }

  void failSteps(std::set<fault::Step> steps) {
    // Returning an SQLSTATE makes the step fail with it, and nullopt lets it pass: 40001 is a
    // serialization failure, 08S01 a broken communication link. The steps are captured by value
    // because the hook outlives this call.
    fault::SetHook([steps](fault::Step step, std::string_view) -> std::optional<std::string> {
      if (!steps.count(step)) return std::nullopt;
      return step == fault::Step::Commit ? "40001" : "08S01";
    });
  }

  TestDatabase db;
};

TEST_P(TransactionEndingTest, EndsCleanlyOrClosesTheConnection) {
  const EndingCase& c = GetParam();
  auto connection = std::make_shared<odbc::Connection>(db.connectionString());
  auto records = RecordSet::Open(connection, "select * from class_Info", {});
  bool threw = false;
  {
    // Only one of the two is set. Both are declared inside the block so that an abandoned
    // transaction is rolled back at its closing brace, while the faults are still active.
    std::unique_ptr<Transaction> recordSetTransaction;
    std::unique_ptr<ConnectionTransaction> connectionTransaction;
    if (c.recordSet) {
      recordSetTransaction = std::make_unique<Transaction>(*records);
      records->AddNew();
      records->Fields(0).SetValue("1");
      records->Update();
    } else {
      connectionTransaction = std::make_unique<ConnectionTransaction>(*connection);
      connection->execute("insert into class_Info (class_No) values ('1')");
    }
    // Set only after the write, so that beginning and inserting succeed and there is something to
    // undo.
    failSteps(c.failing);
    if (c.commit) {
      try {
        if (recordSetTransaction) recordSetTransaction->Commit();
        if (connectionTransaction) connectionTransaction->Commit();
      } catch (const DbError&) {
        threw = true;
      }
    }
  }
  // Cleared before the checks, whose own statements must run without injected faults.
  fault::SetHook({});
  // Every case that commits also has the commit fail, so Commit must throw there. In the other
  // cases the failed rollback happens in a destructor and is seen only by the closed connection.
  EXPECT_EQ(threw, c.commit);
  EXPECT_EQ(connection->connected(), c.connectionStays);
  EXPECT_EQ(db.rows("select class_No from class_Info"), std::vector<Row>{});
  // The record set must drop the row it had added too, not just the database.
  EXPECT_EQ(records->RecordCount(), 0u);
  if (c.connectionStays) {
    // Back in autocommit: a write is there for others at once.
    connection->execute("insert into class_Info (class_No) values ('2')");
    EXPECT_EQ(db.rows("select class_No from class_Info"), (std::vector<Row>{{"2"}}));
  } else {
    // Opening a new row may still work on a closed connection, so the whole sequence is tried;
    // what counts is that the error is reported as a lost connection.
    try {
      records->AddNew();
      records->Fields(0).SetValue("3");
      records->Update();
      ADD_FAILURE() << "a write went through a closed connection";
    } catch (const DbError& error) {
      EXPECT_EQ(error.category(), DbError::Category::ConnectionLost) << error.what();
    }
  }
}

const fault::Step kCommit = fault::Step::Commit;
const fault::Step kRollback = fault::Step::Rollback;

INSTANTIATE_TEST_SUITE_P(
    BothKinds, TransactionEndingTest,
    ::testing::Values(
        EndingCase{"RecordSetCommitRefused", true, true, {kCommit}, true},
        EndingCase{"RecordSetCommitAndRollbackFail", true, true, {kCommit, kRollback}, false},
        EndingCase{"RecordSetRollbackFails", true, false, {kRollback}, false},
        EndingCase{"ConnectionCommitRefused", false, true, {kCommit}, true},
        EndingCase{"ConnectionCommitAndRollbackFail", false, true, {kCommit, kRollback}, false},
        EndingCase{"ConnectionRollbackFails", false, false, {kRollback}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A read snapshot begins and ends the dialect's way and follows the rule of every
// transaction: a failed end closes the connection, so that no read transaction stays
// open holding back writers (SQLite) or a server's old row versions (PostgreSQL).
struct SnapshotCase {
  const char* name;
  enum { None, Begin, End } failing;
  bool commit;  // Commit ends it, else it is abandoned
  bool threw;
  bool connectionStays;
};

void PrintTo(const SnapshotCase& c, std::ostream* out) { *out << c.name; }

class ReadSnapshotTest : public ::testing::TestWithParam<SnapshotCase> {
 protected:
  ~ReadSnapshotTest() override { fault::SetHook({}); }

  // Fails the snapshot's first statement, or its end, whichever way the engine ends it.
  void fail(const Dialect& dialect, bool begin) {
    const std::string first = dialect.readSnapshot.first ? dialect.readSnapshot.first : "";
    const std::string end = dialect.readSnapshot.end ? dialect.readSnapshot.end : "";
    fault::SetHook([=](fault::Step step, std::string_view sql) -> std::optional<std::string> {
      if (begin) {
        if (step == fault::Step::Execute && sql == first) return "08S01";
      } else if (step == fault::Step::Rollback || step == fault::Step::Commit ||
                 (step == fault::Step::Execute && sql == end)) {
        return "08S01";
      }
      return std::nullopt;
    });
  }

  TestDatabase db;
};

TEST_P(ReadSnapshotTest, EndsCleanlyOrClosesTheConnection) {
  const SnapshotCase& c = GetParam();
  odbc::Connection connection(db.connectionString());
  const Dialect& dialect = connection.dialect();
  if (c.failing == SnapshotCase::Begin && !dialect.readSnapshot.first) GTEST_SKIP();
  bool threw = false;
  try {
    if (c.failing == SnapshotCase::Begin) fail(dialect, true);
    ConnectionTransaction snapshot(connection, ConnectionTransaction::Mode::ReadSnapshot);
    connection.execute("select count(*) from class_Info");
    if (c.failing == SnapshotCase::End) fail(dialect, false);
    if (c.commit) snapshot.Commit();
  } catch (const DbError&) {
    threw = true;
  }
  fault::SetHook({});
  EXPECT_EQ(threw, c.threw);
  EXPECT_EQ(connection.connected(), c.connectionStays);
  if (c.connectionStays) {
    // In autocommit again, and nothing holds back another connection's write.
    connection.execute("insert into class_Info (class_No) values ('2')");
    db.execute("insert into class_Info (class_No) values ('3')");
    EXPECT_EQ(db.rows("select class_No from class_Info order by class_No"),
              (std::vector<Row>{{"2"}, {"3"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Snapshot, ReadSnapshotTest,
    ::testing::Values(SnapshotCase{"Abandoned", SnapshotCase::None, false, false, true},
                      SnapshotCase{"Committed", SnapshotCase::None, true, false, true},
                      SnapshotCase{"BeginFails", SnapshotCase::Begin, false, true, true},
                      SnapshotCase{"EndFails", SnapshotCase::End, false, false, false},
                      SnapshotCase{"CommitFails", SnapshotCase::End, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::data
