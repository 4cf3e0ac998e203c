// Statements and key locks inside a record set's transaction.

#include <gtest/gtest.h>

#include <chrono>

#include "data/module1.h"
#include "data/record_set.h"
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

TEST_F(TransactionTest, RefusedStatementLeavesTheDatabaseAsItWas) {
  db.refuse("DELETE", "class_Info", "OLD.director = 'KEEP'", "delete refused");
  db.execute("insert into class_Info values ('1', '初中一年级', 'KEEP', '101')");
  db.execute("insert into class_Info values ('2', '初中一年级', '王', '102')");
  auto records = open("select * from class_Info ");
  {
    Transaction transaction(*records);
    transaction.Execute("delete from class_Info where class_No = ?", {"2"});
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
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "ended by commit" : "ended by rollback");
    Transaction holding(*first);
    holding.LockKey("初中一年级");
    {
      Transaction waiting(*second);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(lockWaitsOut(waiting, "初中一年级"));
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
  EXPECT_EQ(lockWaitsOut(other, "初中二年级"), otherKeyWaits);
}

}  // namespace
}  // namespace velmora::data
