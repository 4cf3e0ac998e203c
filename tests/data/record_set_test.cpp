/*
 * Checks how a record set moves over its rows and writes them back, mostly by comparing what it
 * shows with what the database holds afterwards. Field edits wait until Update sends them, AddNew
 * starts a row that is pending until then, and Delete acts at once. After a refused write both
 * sides must be as they were before it. A Transaction puts both sides back at the end of its scope
 * unless Commit succeeded. Rows have to be stored before a record set is opened, since it does not
 * see later ones.
 */
#include "data/record_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "data/module1.h"
#include "data/odbc.h"
#include "tests/support/failing_commits.h"
#include "tests/support/test_database.h"

namespace velmora::data {
namespace {

using test::Engine;
using test::Row;
using test::TestDatabase;

// The database is a member of the fixture, so it outlives the record sets and connections that are
// local to a test.
class RecordSetTest : public ::testing::Test {
 protected:
  // The rows differ in class_No alone. Later tests rely on the fixed values, above all on the
  // director 王 as the sign of an unchanged row.
  void addClasses(std::initializer_list<const char*> numbers) {
    std::vector<std::vector<std::string>> rows;
    for (const char* number : numbers) rows.push_back({number, "初中一年级", "王", "101"});
    db.executeEach("insert into class_Info values (?, ?, ?, ?)", rows);
  }

  // Turns RunSql's null result into an exception with its message, so tests can use the pointer
  // unchecked. A command gives null too and would throw here even when it succeeded.
  std::unique_ptr<RecordSet> open(const std::string& sql,
                                  const std::vector<std::string>& params = {}) {
    std::string message;
    auto records = RunSql(sql, params, message);
    if (!records) throw std::runtime_error(message);
    return records;
  }

  // A record set on a connection of its own, as a second user would have.
  std::unique_ptr<RecordSet> openElsewhere(const std::string& sql) {
    return RecordSet::Open(std::make_shared<odbc::Connection>(db.connectionString()), sql, {});
  }

  // The first column of the current row, with NULL shown as text. Without a current row Value
  // throws.
  static std::string key(RecordSet& records) { return records.Fields(0).Value().value_or("NULL"); }

  TestDatabase db;
};

TEST_F(RecordSetTest, MovesSetTheFlagsAtBothEnds) {
  addClasses({"1", "2", "3"});
  auto records = open("select * from class_Info ");
  EXPECT_FALSE(records->Eof());
  EXPECT_FALSE(records->Bof());
  EXPECT_EQ(records->RecordCount(), 3u);

  std::vector<std::string> forward;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext()) forward.push_back(key(*records));
  EXPECT_EQ(forward, (std::vector<std::string>{"1", "2", "3"}));

  records->MoveLast();
  EXPECT_EQ(key(*records), "3");
  // From row 3 two steps back reach row 1; a third goes before the first row, which sets Bof and
  // not Eof.
  records->MovePrevious();
  records->MovePrevious();
  EXPECT_EQ(key(*records), "1");
  records->MovePrevious();
  EXPECT_TRUE(records->Bof());
  EXPECT_FALSE(records->Eof());
  records->MoveLast();  // the browsers' wrap-around
  EXPECT_EQ(key(*records), "3");
  records->MoveNext();
  EXPECT_TRUE(records->Eof());
  records->MoveFirst();
  EXPECT_EQ(key(*records), "1");
}

TEST_F(RecordSetTest, EmptyResultIsAtBothEndsAndMovesAreHarmless) {
  auto records = open("select * from class_Info ");
  EXPECT_TRUE(records->Eof());
  EXPECT_TRUE(records->Bof());
  records->MoveFirst();
  records->MoveNext();
  records->MovePrevious();
  records->MoveLast();
  EXPECT_TRUE(records->Eof());
  EXPECT_THROW(records->Bookmark(), DbError);
  EXPECT_THROW(records->Fields(0).Value(), DbError);
  // class_Info has four columns, 0 to 3, so index 4 is the first one out of range. Column errors
  // are thrown with or without rows.
  EXPECT_THROW(records->Fields(4), DbError);
  EXPECT_THROW(records->Fields("nosuch"), DbError);
}

TEST_F(RecordSetTest, BookmarkReturnsToItsRow) {
  addClasses({"1", "2", "3"});
  auto records = open("select * from class_Info ");
  records->MoveNext();
  // The bookmark names row 2 and is used after moving on to row 3. It holds as long as its row
  // does: after a delete, SetBookmark throws.
  RecordBookmark second = records->Bookmark();
  records->MoveLast();
  records->SetBookmark(second);
  EXPECT_EQ(key(*records), "2");
}

TEST_F(RecordSetTest, ReadsNullApartFromEmptyText) {
  // The insert leaves out director and classroom, so they are NULL, while Grade is empty text.
  // Value tells them apart as nullopt and an empty string.
  db.execute("insert into class_Info (class_No, Grade) values ('1', '')");
  auto records = open("select * from class_Info ");
  EXPECT_EQ(records->Fields(1).Value(), std::optional<std::string>(""));
  EXPECT_EQ(records->Fields(2).Value(), std::nullopt);
}

TEST_F(RecordSetTest, RowsAddedElsewhereAfterOpeningAreNotSeen) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  // Stored after the opening, so the count stays 1 and one step forward already reaches the end.
  addClasses({"2"});
  EXPECT_EQ(records->RecordCount(), 1u);
  records->MoveNext();
  EXPECT_TRUE(records->Eof());
}

TEST_F(RecordSetTest, AddNewStoresTextVerbatimAndBecomesCurrent) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  // Holds quotes, comment marks, a semicolon, braces, a percent sign, a line break and outer
  // blanks, which must all arrive unchanged.
  const Row row{"2", "高中三年级", "O'Brien \"老师\"; --", "  a;b{c}%20\n二楼  "};
  records->AddNew();
  for (std::size_t i = 0; i < row.size(); ++i) records->Fields(i).SetValue(*row[i]);
  // Only now is the row stored. It becomes the current row and the last one, so the MoveNext below
  // ends at Eof.
  records->Update();
  EXPECT_EQ(records->RecordCount(), 2u);
  EXPECT_EQ(key(*records), "2");
  EXPECT_EQ(records->Fields("CLASSROOM").Value(), row[3]);
  EXPECT_EQ(db.rows("select * from class_Info where class_No = '2'"), std::vector<Row>{row});
  records->MoveNext();
  EXPECT_TRUE(records->Eof());
}

TEST_F(RecordSetTest, LongMultiLineTextRoundTrips) {
  // Grows piece by piece to at least 100,000 bytes, with the Windows line breaks that must be
  // kept.
  std::string description;
  for (int i = 0; description.size() < 100000; ++i)
    description += "第" + std::to_string(i) + "课：函数与方程\r\n";
  db.execute("insert into course_Info values ('1', '数学', '必修', ?)", {description});
  auto records = open("select * from course_Info ");
  EXPECT_EQ(records->Fields(3).Value(), description);
  // Writes the long text back one byte longer, so the way to the database is tested at this length
  // as well as the way from it.
  records->Fields(3).SetValue(description + "!");
  records->Update();
  EXPECT_EQ(db.rows("select course_Des from course_Info"), std::vector<Row>{{description + "!"}});
}

// Rows are read many at a time into buffers of a fixed width; a value longer than
// its buffer is read apart. Values of every length, NULL and empty among them, at
// the start, middle and end of a block and past the first, must come back byte for
// byte in their own rows.
TEST_F(RecordSetTest, ValuesOfEveryLengthRoundTripInTheirRows) {
  // Chinese text with tabs and line breaks, filled up with ASCII to exactly `size` bytes.
  auto text = [](std::size_t size, int seed) {
    // A piece is 3 bytes for the character, the digits of the seed, and 3 for the tab and line
    // break, so it stays under the 16 bytes kept free. The resize thus only adds filler and does
    // not cut a character in half.
    std::string value;
    while (value.size() + 16 < size) value += "课" + std::to_string(seed++) + "\t\r\n";
    value.resize(size, 'x');
    return value;
  };
  // Rows come in blocks of 512, and from the PostgreSQL driver in batches of 10,000,
  // which end inside a block.
  const std::map<int, std::optional<std::string>> descriptions = {
      {0, text(255, 1)},         {1, text(256, 2)},      {2, text(257, 3)},
      {3, std::nullopt},         {4, std::string()},     {300, text(16 << 20, 4)},
      {511, text(4000, 5)},      {512, text(70000, 6)},  {700, text(1000, 7)},
      {1199, text(16 << 20, 8)}, {9999, text(300, 9)},   {10000, text(70000, 10)},
      {10001, std::nullopt},     {10239, text(257, 11)}, {10240, text(4000, 12)},
  };
  // Keys run from 10000 to 20299, all with five digits, so sorting them as text keeps the order of
  // the rows. The picked rows lie on both sides of the borders: 511 and 512 for a block, 9999 and
  // 10000 for the driver's batch. The block from 9728 to 10239 is the one in which that batch
  // ends.
  std::vector<Row> expected;
  std::vector<std::vector<std::string>> inserted;
  for (int i = 0; i < 10300; ++i) {
    auto found = descriptions.find(i);
    expected.push_back({std::to_string(10000 + i),
                        found != descriptions.end() ? found->second : "短" + std::to_string(i)});
    // The bulk insert takes plain strings, so NULL goes in as empty text first.
    inserted.push_back({*expected.back()[0], expected.back()[1].value_or("")});
  }
  db.executeEach("insert into course_Info values (?, '数学', '必修', ?)", inserted);
  // Sets the two real NULLs afterwards: key 10003 is row 3 and key 20001 is row 10001. Row 4 keeps
  // its empty text, so both kinds are compared.
  db.execute("update course_Info set course_Des = NULL where course_No in ('10003', '20001')");
  auto records = open("select course_No, course_Des from course_Info order by course_No");
  std::vector<Row> read;
  for (records->MoveFirst(); !records->Eof(); records->MoveNext())
    read.push_back({records->Fields(0).Value(), records->Fields(1).Value()});
  ASSERT_EQ(read.size(), expected.size());
  // Compares inside EXPECT_TRUE so that a mismatch prints the row number and not values of 16 MB.
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(read[i] == expected[i]) << "row " << i;
}

TEST_F(RecordSetTest, AReadOnlyRecordSetReadsTheRowsAndRefusesEveryWrite) {
  addClasses({"1", "2"});
  auto records = Query("select * from class_Info order by class_No", {}, Access::ReadOnly);
  ASSERT_EQ(records->FieldCount(), 4u);
  ASSERT_EQ(records->RecordCount(), 2u);
  records->MoveLast();
  EXPECT_EQ(key(*records), "2");
  EXPECT_EQ(records->Fields("director").Value(), "王");
  // The edit itself is accepted. Update refuses it and drops it, so the field shows 王 again.
  records->Fields("director").SetValue("李");
  EXPECT_THROW(records->Update(), DbError);
  EXPECT_EQ(records->Fields("director").Value(), "王");
  EXPECT_THROW(records->Delete(), DbError);
  EXPECT_THROW(records->AddNew(), DbError);
  // The braces matter: with parentheses the statement would declare a pointer called records and
  // start no transaction.
  EXPECT_THROW(Transaction{*records}, DbError);
  EXPECT_EQ(db.rows("select class_No, director from class_Info order by class_No"),
            (std::vector<Row>{{"1", "王"}, {"2", "王"}}));
}

TEST_F(RecordSetTest, UpdateChangesTheCurrentRowInPlace) {
  addClasses({"1", "2"});
  auto records = open("select * from class_Info ");
  records->MoveNext();
  records->Fields("director").SetValue("李");
  records->Update();
  // The new value shows without reopening, and the row before it is untouched.
  EXPECT_EQ(records->Fields(2).Value(), "李");
  EXPECT_EQ(db.rows("select director from class_Info order by class_No"),
            (std::vector<Row>{{"王"}, {"李"}}));
}

TEST_F(RecordSetTest, DeleteRemovesAtOnceAndKeepsThePosition) {
  addClasses({"1", "2", "3"});
  auto records = open("select * from class_Info ");
  records->MoveNext();
  RecordBookmark deleted = records->Bookmark();
  records->Delete();
  EXPECT_EQ(db.rows("select class_No from class_Info order by class_No"),
            (std::vector<Row>{{"1"}, {"3"}}));
  EXPECT_EQ(records->RecordCount(), 2u);
  EXPECT_THROW(records->SetBookmark(deleted), DbError);
  // After the delete the position is the gap between rows 1 and 3. The next step forward lands on
  // 3 without skipping it, and the step back from there passes over the gap to 1.
  records->MoveNext();
  EXPECT_EQ(key(*records), "3");
  records->MovePrevious();
  EXPECT_EQ(key(*records), "1");
}

TEST_F(RecordSetTest, DeletingTheOnlyRowLeavesAnEmptySet) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  // With no row left, both end flags are set by the delete itself, without a move.
  records->Delete();
  EXPECT_TRUE(records->Eof());
  EXPECT_TRUE(records->Bof());
  EXPECT_EQ(records->RecordCount(), 0u);
  EXPECT_TRUE(db.rows("select * from class_Info").empty());
}

TEST_F(RecordSetTest, IdenticalRowsLoseOrChangeOnlyOne) {
  // Three rows equal in both columns. A write that looked for its row by these values alone would
  // hit all of them.
  db.executeEach("insert into gradecourse_Info values (?, ?)",
                 std::vector<std::vector<std::string>>(3, {"初中一年级", "语文"}));
  auto records = open("select * from gradecourse_Info where grade = ?", {"初中一年级"});
  records->Delete();
  EXPECT_EQ(db.rows("select * from gradecourse_Info").size(), 2u);
  // The position is still that of the deleted row, so a step is needed before there is a row to
  // edit. Of the two rows left, one changes.
  records->MoveNext();
  records->Fields(1).SetValue("数学");
  records->Update();
  EXPECT_EQ(db.rows("select course_Name from gradecourse_Info order by course_Name"),
            (std::vector<Row>{{"数学"}, {"语文"}}));
}

TEST_F(RecordSetTest, NullAwareMatchFindsRowsWithNulls) {
  // The other columns are NULL. In SQL a comparison with = NULL is not true, so finding the old
  // row by plain equality would miss it, for the update and for the delete.
  db.execute("insert into class_Info (class_No) values ('1')");
  auto records = open("select * from class_Info ");
  records->Fields(1).SetValue("初中二年级");
  records->Update();
  EXPECT_EQ(db.rows("select Grade, director from class_Info"),
            (std::vector<Row>{{"初中二年级", std::nullopt}}));
  records->Delete();
  EXPECT_TRUE(db.rows("select * from class_Info").empty());
}

TEST_F(RecordSetTest, ConflictingWritesAreRefusedAndLoseNothing) {
  addClasses({"1"});
  auto mine = open("select * from class_Info ");
  auto theirs = openElsewhere("select * from class_Info");

  // Both record sets have read the director 王. This write makes the stored row differ from what
  // the first one read.
  theirs->Fields(2).SetValue("赵");
  theirs->Update();

  mine->Fields(2).SetValue("钱");
  // A try block and not EXPECT_THROW, because the category must be Conflict and not just some
  // database error.
  try {
    mine->Update();
    FAIL() << "a stale update went through";
  } catch (const DbError& error) {
    EXPECT_EQ(error.category(), DbError::Category::Conflict);
  }
  EXPECT_EQ(mine->Fields(2).Value(), "王");  // what this record set read, not its refused edit
  // A stale delete is refused like a stale update, and the row stays in the record set.
  EXPECT_THROW(mine->Delete(), DbError);
  EXPECT_EQ(mine->RecordCount(), 1u);
  EXPECT_EQ(db.rows("select director from class_Info"), std::vector<Row>{{"赵"}});

  theirs->Delete();
  auto again = open("select * from class_Info ");
  EXPECT_EQ(again->RecordCount(), 0u);
  // The stored row is gone altogether now, and deleting it again is still an error.
  EXPECT_THROW(mine->Delete(), DbError);
}

TEST_F(RecordSetTest, FailedInsertLeavesBothSidesAsTheyWere) {
  db.createTable("checked", "a TEXT CHECK (a <> 'bad')");
  db.execute("insert into checked values ('good')");
  auto records = open("select * from checked");
  records->AddNew();
  records->Fields(0).SetValue("bad");
  // The CHECK refuses the row. The pending row is dropped with it, so the count is back at 1.
  EXPECT_THROW(records->Update(), DbError);
  EXPECT_EQ(records->RecordCount(), 1u);
  EXPECT_EQ(db.rows("select a from checked"), std::vector<Row>{{"good"}});
}

TEST_F(RecordSetTest, RefusedChangeAndDeleteLeaveBothSidesAsTheyWere) {
  addClasses({"1", "2"});
  // The condition picks out class 1, the current row after the ordered query, so the refusal hits
  // the row the test writes.
  db.refuse("UPDATE", "class_Info", "OLD.class_No = '1'", "update refused");
  db.refuse("DELETE", "class_Info", "OLD.class_No = '1'", "delete refused");
  auto records = open("select * from class_Info order by class_No");
  records->Fields(2).SetValue("李");
  EXPECT_THROW(records->Update(), DbError);
  EXPECT_THROW(records->Delete(), DbError);
  EXPECT_EQ(records->RecordCount(), 2u);
  // The refused edit is gone from the field, and the refused delete has left the row and the
  // position in place.
  EXPECT_EQ(records->Fields(2).Value(), "王");
  records->MoveNext();
  EXPECT_EQ(key(*records), "2");
  EXPECT_EQ(db.rows("select director from class_Info order by class_No"),
            (std::vector<Row>{{"王"}, {"王"}}));
}

TEST_F(RecordSetTest, DeleteIsRefusedWhileANewRowIsPending) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  records->AddNew();
  records->Fields(0).SetValue("2");
  // Delete throws as long as the new row is pending. It must neither take the stored row 1 in its
  // place nor store row 2.
  EXPECT_THROW(records->Delete(), DbError);
  EXPECT_EQ(db.rows("select class_No from class_Info"), std::vector<Row>{{"1"}});
}

TEST_F(RecordSetTest, TransactionRollsBackTheDatabaseAndTheRecordSet) {
  db.createTable("checked", "a TEXT CHECK (a <> 'bad')");
  db.execute("insert into checked values ('one')");
  db.execute("insert into checked values ('two')");
  auto records = open("select * from checked");
  {
    // This block ends without Commit, so leaving it undoes the delete that had already gone
    // through. The row \"one\" is back on both sides and current again.
    Transaction transaction(*records);
    records->Delete();
    records->AddNew();
    records->Fields(0).SetValue("bad");
    EXPECT_THROW(records->Update(), DbError);
  }
  EXPECT_EQ(records->RecordCount(), 2u);
  EXPECT_EQ(key(*records), "one");
  EXPECT_EQ(db.rows("select a from checked order by a").size(), 2u);

  {
    // The same steps with a value the CHECK accepts. Commit makes them last, so the end of the
    // block undoes nothing.
    Transaction transaction(*records);
    records->Delete();
    records->AddNew();
    records->Fields(0).SetValue("three");
    records->Update();
    transaction.Commit();
  }
  EXPECT_EQ(key(*records), "three");
  EXPECT_EQ(db.rows("select a from checked order by a"), (std::vector<Row>{{"three"}, {"two"}}));
  // Back in autocommit: a later write is stored without a transaction.
  records->Fields(0).SetValue("four");
  records->Update();
  EXPECT_EQ(db.rows("select a from checked order by a"), (std::vector<Row>{{"four"}, {"two"}}));
}

TEST_F(RecordSetTest, WriteBlockedByAnotherConnectionFailsWithinSeconds) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  odbc::Connection other(db.connectionString());
  // Keeps the other connection's update uncommitted, and with it the lock that the record set's
  // write runs into.
  other.setAutoCommit(false);
  odbc::Statement(other).execute("update class_Info set director = 'x'", {});

  auto start = std::chrono::steady_clock::now();
  records->Fields(2).SetValue("y");
  EXPECT_THROW(records->Update(), DbError);
  // PostgreSQL waits for a lock without limit by default, so this also shows that a limit is set
  // for the connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  other.endTransaction(false);
  EXPECT_EQ(records->Fields(2).Value(), "王");
}

// Rows that agree on every column read are still different rows: a write must touch
// the row it read, through every later write of the same row.
TEST_F(RecordSetTest, WritesThroughSomeOfTheColumnsTouchTheRowRead) {
  db.execute("insert into class_Info values ('C1', 'G1', 'D1', 'R1')");
  db.execute("insert into class_Info values ('C2', 'G1', 'D1', 'R2')");
  // class_No is not among the columns read, and both rows show G1 and D1. The descending order
  // makes C2 the current row, so a change to C1 would mean the wrong row was found.
  auto records = open("select Grade, director from class_Info order by class_No desc");
  records->Fields("director").SetValue("D2");
  records->Update();
  // The second write has to find the row as the first one left it, with D2 and no longer D1.
  records->Fields("director").SetValue("D3");
  records->Update();
  EXPECT_EQ(db.rows("select * from class_Info order by class_No"),
            (std::vector<Row>{{"C1", "G1", "D1", "R1"}, {"C2", "G1", "D3", "R2"}}));
  // Moves to C1, whose delete must leave C2 alone; MoveFirst then returns to C2.
  records->MoveNext();
  records->Delete();
  EXPECT_EQ(db.rows("select * from class_Info"), (std::vector<Row>{{"C2", "G1", "D3", "R2"}}));
  records->MoveFirst();
  records->Delete();
  EXPECT_TRUE(db.rows("select * from class_Info").empty());
}

// Rows that cannot be told apart in the table are read but not written.
TEST_F(RecordSetTest, ResultsThatAreNotRowsOfOneTableAreReadOnly) {
  addClasses({"1", "2"});
  // Duplicates removed, two tables joined, rows counted, two results merged: in none of them is a
  // result row simply one row of one table. Each gives at least one row, so the refusals below do
  // not come from an empty set.
  const char* statements[] = {
      "select distinct Grade from class_Info",
      "select a.class_No from class_Info a join class_Info b on a.class_No = b.class_No",
      "select count(*) from class_Info",
      "select class_No from class_Info union select class_No from class_Info",
  };
  for (const char* sql : statements) {
    auto records = open(sql);
    EXPECT_GE(records->RecordCount(), 1u) << sql;
    EXPECT_THROW(records->Delete(), DbError) << sql;
    EXPECT_THROW(records->AddNew(), DbError) << sql;
    // Setting the field is allowed here too; the refusal comes from Update.
    records->Fields(0).SetValue("9");
    EXPECT_THROW(records->Update(), DbError) << sql;
  }
  EXPECT_EQ(db.rows("select class_No from class_Info order by class_No"),
            (std::vector<Row>{{"1"}, {"2"}}));
}

// A failed COMMIT rolls back the database and the record set alike and leaves no
// lock: SQLite kept the transaction open after "database is locked", and turning
// autocommit back on committed it later or kept every other writer out.
TEST_F(RecordSetTest, FailedCommitLeavesBothSidesAsTheyWereAndTheDatabaseFree) {
  addClasses({"1", "2"});
  auto records = open("select * from class_Info order by class_No");
  {
    // Declared before the transaction and so destroyed after it: the transaction ends while
    // commits still fail.
    test::FailingCommits failing(db);
    Transaction transaction(*records);
    records->Delete();
    records->AddNew();
    // The new row takes the key of the deleted one, with 李 in the other columns. If any of it
    // stayed behind, the director read below would not be 王.
    for (std::size_t i = 0; i < 4; ++i) records->Fields(i).SetValue(i == 0 ? "1" : "李");
    records->Update();
    try {
      transaction.Commit();
      FAIL() << "the commit went through";
    } catch (const DbError& error) {
      // Makes sure that the error is the one from the commit and not from something else.
      EXPECT_NE(std::string(error.what()).find(failing.message()), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(records->RecordCount(), 2u);
  EXPECT_EQ(records->Fields(2).Value(), "王");
  EXPECT_EQ(db.rows("select class_No, director from class_Info order by class_No"),
            (std::vector<Row>{{"1", "王"}, {"2", "王"}}));
  // Comes from outside the record set and would fail if the lock were still held, as SQLite locks
  // the whole database and not single rows. It changes row 2, so the record set's copy of row 1
  // stays current for the update that follows.
  db.execute("update class_Info set classroom = '909' where class_No = '2'");
  records->Fields(2).SetValue("赵");
  records->Update();
  EXPECT_EQ(db.rows("select class_No, director from class_Info order by class_No"),
            (std::vector<Row>{{"1", "赵"}, {"2", "王"}}));
}

// When the transaction cannot even be rolled back, the connection goes: the rows
// stay readable, writes are refused, and no lock is left behind.
TEST_F(RecordSetTest, TransactionThatCannotBeEndedClosesTheConnection) {
  if (db.engine() != Engine::PostgreSQL) GTEST_SKIP() << "needs a server that drops the session";
  addClasses({"1", "2"});
  auto records = open("select * from class_Info order by class_No");
  {
    Transaction transaction(*records);
    // This has to come first, since it is what takes the lock by which the statement below finds
    // the session. The table name there is in lower case because PostgreSQL folds unquoted names.
    records->Delete();
    // The record set's session is the one holding a lock on the table.
    db.execute(
        "select pg_terminate_backend(pid) from pg_locks where relation = "
        "'class_info'::regclass and pid <> pg_backend_pid()");
    // The session has ended, so neither the commit nor a rollback can reach the server.
    EXPECT_THROW(transaction.Commit(), DbError);
  }
  // The deleted row is back and readable although the connection is gone, so these reads do not
  // need the server.
  EXPECT_EQ(records->RecordCount(), 2u);
  EXPECT_EQ(records->Fields(0).Value(), "1");
  records->Fields(2).SetValue("赵");
  try {
    records->Update();
    FAIL() << "a write went through a closed connection";
  } catch (const DbError& error) {
    EXPECT_EQ(error.category(), DbError::Category::ConnectionLost) << error.what();
  }
  EXPECT_THROW(records->Delete(), DbError);
  // Changes every row from another session, which a lock left behind would block.
  db.execute("update class_Info set director = '钱'");
  EXPECT_EQ(db.rows("select director from class_Info").size(), 2u);
}

TEST_F(RecordSetTest, ClosedRecordSetRefusesUse) {
  addClasses({"1"});
  auto records = open("select * from class_Info ");
  records->Close();
  EXPECT_FALSE(records->IsOpen());
  // A closed record set reports its end, so a loop that runs until Eof stops, while access to
  // fields or a new row throws.
  EXPECT_TRUE(records->Eof());
  EXPECT_THROW(records->Fields(0), DbError);
  EXPECT_THROW(records->AddNew(), DbError);
}

}  // namespace
}  // namespace velmora::data
