// The copy into PostgreSQL through COPY on a libpq session: every value arrives as
// stored, and a row the server refuses or a failure half-way leaves the target as it
// was.

#include <gtest/gtest.h>

#include "data/copy_tables.h"
#include "data/fault_injection.h"
#include "data/odbc.h"
#include "data/pg_copy_tables.h"
#include "data/schema.h"
#include "sample_rows.h"
#include "tests/support/scratch_database.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

using test::ScratchDatabase;
using test::TestDatabase;

class CopyIntoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::InsertRows(db.connectionString(), test::SampleRows());
    // Values that COPY's text format escapes, or that look like its escapes.
    const char* const awkward[] = {"\\N", "\r\n", "\\.", "ends with \\", "\\t\t", "\x01\x7f"};
    for (std::size_t i = 0; i < std::size(awkward); ++i)
      db.execute("insert into course_Info values (?, ?, NULL, ?)",
                 {"c" + std::to_string(i), awkward[i], std::string(5000 + i, 'x')});
  }
  void TearDown() override { data::fault::SetHook({}); }

  std::vector<data::CopiedTable> copyInto(const ScratchDatabase& target) {
    data::odbc::Connection source(db.connectionString());
    data::odbc::Connection to(target.ownerConnectionString());
    return data::CopyTablesIntoServer(source, to, target.ownerValues()).tables;
  }
  std::vector<std::string> absentTables(const ScratchDatabase& target) {
    std::vector<std::string> absent;
    for (const auto& table : data::Tables()) try {
        target.rows(std::string("select * from ") + table.name);
      } catch (const data::DbError&) {
        absent.push_back(table.name);
      }
    return absent;
  }

  TestDatabase db;
};

TEST_F(CopyIntoServerTest, EveryValueArrivesAsStored) {
  ScratchDatabase target(test::Engine::PostgreSQL, ScratchDatabase::Tables::Absent);
  const auto copied = copyInto(target);
  ASSERT_EQ(copied.size(), data::Tables().size());
  for (const auto& table : copied) {
    SCOPED_TRACE(table.table);
    EXPECT_EQ(table.targetRows, table.sourceRows);
    EXPECT_EQ(table.targetChecksum, table.sourceChecksum);
    EXPECT_EQ(test::SortedRows(target.ownerConnectionString(), table.table),
              test::SortedRows(db.connectionString(), table.table));
  }
}

// A row the server refuses in the last table, after five tables went in, or the
// connection lost as the third table's COPY begins: the target has none of the tables
// the copy created.
TEST_F(CopyIntoServerTest, ARefusalOrAFailureHalfWayLeavesTheTargetAsItWas) {
  const struct {
    const char* name;
    const char* failingCopy;  // null: the server refuses a row instead
  } cases[] = {{"refused row", nullptr}, {"connection lost", "COPY class_Info"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDatabase target(test::Engine::PostgreSQL, ScratchDatabase::Tables::Created);
    for (const auto& table : data::Tables())
      if (std::string_view(table.name) != "result_Info")
        target.execute(std::string("drop table ") + table.name);
    target.execute(
        "create function refuse_s300() returns trigger language plpgsql as $$ begin if "
        "new.student_ID = 's300' then raise exception 'row refused'; end if; return new; end $$");
    if (!c.failingCopy)
      target.execute(
          "create trigger refuse_s300 before insert on result_Info for each row execute "
          "function refuse_s300()");
    data::fault::SetHook(
        [&](data::fault::Step step, std::string_view sql) -> std::optional<std::string> {
          if (c.failingCopy && step == data::fault::Step::Execute && sql.starts_with(c.failingCopy))
            return "08S01";
          return std::nullopt;
        });
    try {
      copyInto(target);
      ADD_FAILURE() << "the copy went ahead";
    } catch (const data::DbError& error) {
      EXPECT_NE(std::string(error.what()).find(c.failingCopy ? "[test fault]" : "row refused"),
                std::string::npos)
          << error.what();
    }
    data::fault::SetHook({});
    EXPECT_TRUE(target.rows("select * from result_Info").empty());
    EXPECT_EQ(absentTables(target).size(), data::Tables().size() - 1);
  }
}

}  // namespace
}  // namespace velmora::admin
