// The PostgreSQL schema one test hands to the next: only one in which nothing but rows
// changed, and then as a new one would be, empty and numbering its changes from 1.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/support/test_database.h"

namespace velmora::test {
namespace {

std::string schemaOf(const TestDatabase& db) {
  return db.rows("select current_schema()").front()[0].value_or("");
}

struct Change {
  const char* name;
  bool handedOn;
  std::function<void(const TestDatabase&)> make;
};

const Change kChanges[] = {
    {"RowsOnly", true,
     [](const TestDatabase& db) {
       db.execute("insert into class_Info values ('101', '初中一年级', '王老师', '1')");
       db.execute("insert into change_Log (user_ID, action) values ('admin', '登录')");
     }},
    {"Trigger", false,
     [](const TestDatabase& db) {
       db.refuse("INSERT", "class_Info", "NEW.director = 'X'", "refused");
     }},
    {"ExtraTable", false, [](const TestDatabase& db) { db.createTable("extra", "a TEXT"); }},
    {"DroppedTable", false, [](const TestDatabase& db) { db.execute("drop table course_Info"); }},
    {"Analysed", false,
     [](const TestDatabase& db) {
       db.execute("insert into class_Info values ('101', '初中一年级', '王老师', '1')");
       db.execute("analyze class_Info");
     }},
    {"Granted", false,
     [](const TestDatabase& db) { db.execute("grant select on class_Info to public"); }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ReusedSchemaTest : public ::testing::TestWithParam<Change> {};

TEST_P(ReusedSchemaTest, TheNextTestFindsTheSchemaAsNew) {
  if (EngineUnderTest() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite makes a new file each time";
  std::string first;
  {
    TestDatabase db;
    first = schemaOf(db);
    GetParam().make(db);
  }
  TestDatabase db;
  EXPECT_EQ(schemaOf(db) == first, GetParam().handedOn) << first;
  EXPECT_EQ(db.rows("select count(*) from class_Info").front()[0], "0");
  // As made: every table there, none more, no trigger, no rights beyond the office's, no
  // statistics, and the change numbers start again.
  EXPECT_EQ(db.rows("select count(*) from pg_tables where schemaname = current_schema() and "
                    "tablename in ('course_info', 'extra')")
                .front()[0],
            "1");
  EXPECT_EQ(
      db.rows("select count(*) from pg_trigger where tgrelid = 'class_info'::regclass").front()[0],
      "0");
  EXPECT_EQ(db.rows("select count(*) from pg_class where oid = 'class_info'::regclass and "
                    "(reltuples >= 0 or relacl::text like '%=r/%')")
                .front()[0],
            "0");
  db.execute("insert into change_Log (user_ID, action) values ('admin', '登录')");
  EXPECT_EQ(db.rows("select change_No from change_Log").front()[0], "1");
}

INSTANTIATE_TEST_SUITE_P(Changes, ReusedSchemaTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
