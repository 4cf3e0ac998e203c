// What the user reads for a database failure: a Chinese sentence for every
// category, each case built from a real failure of the engine where it has one.

#include "forms/common/db_error_box.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <set>

#include "data/fault_injection.h"
#include "data/module1.h"
#include "data/odbc.h"
#include "data/roles.h"
#include "tests/support/test_database.h"

namespace velmora {
namespace {

using Category = data::DbError::Category;
using test::Engine;
using test::TestDatabase;

// Calls `failing` and gives the DbError it throws.
data::DbError caught(const std::function<void()>& failing) {
  try {
    failing();
  } catch (const data::DbError& error) {
    return error;
  }
  throw std::logic_error("the step did not fail");
}

// The one row of class_Info, read through a record set on a connection the test holds.
struct ClassRow {
  explicit ClassRow(const TestDatabase& db) {
    db.execute("insert into class_Info values ('1', '初中一年级', '王老师', '101')");
    connection = std::make_shared<data::odbc::Connection>(db.connectionString());
    records = data::RecordSet::Open(connection, "select * from class_Info", {});
  }
  void changeDirector() {
    records->Fields("director").SetValue("李老师");
    records->Update();
  }
  std::shared_ptr<data::odbc::Connection> connection;
  std::unique_ptr<data::RecordSet> records;
};

data::DbError connectionRefused(TestDatabase& db) {
  db.breakConnection();
  return caught([] { data::Query("select * from class_Info", {}); });
}

// PostgreSQL: the server ends the record set's session. SQLite has no server; its
// driver reports a broken link with the same state.
data::DbError connectionLost(TestDatabase& db) {
  ClassRow row(db);
  if (db.engine() == Engine::PostgreSQL) {
    auto pid = data::RecordSet::Open(row.connection, "select pg_backend_pid()", {});
    db.execute("select pg_terminate_backend(" + *pid->Fields(0).Value() + ")");
    return caught([&] { row.changeDirector(); });
  }
  data::fault::SetHook([](data::fault::Step step, std::string_view) -> std::optional<std::string> {
    if (step == data::fault::Step::Execute) return "08S01";
    return std::nullopt;
  });
  data::DbError error = caught([&] { row.changeDirector(); });
  data::fault::SetHook({});
  return error;
}

data::DbError constraintRefused(TestDatabase& db) {
  db.createTable("checked", "a TEXT NOT NULL CHECK (a <> 'bad')");
  auto records = data::Query("select * from checked", {});
  return caught([&] {
    records->AddNew();
    records->Fields(0).SetValue("bad");
    records->Update();
  });
}

// Another user's open transaction holds the row past the data source's lock timeout.
data::DbError blockedByALock(TestDatabase& db) {
  ClassRow row(db);
  data::odbc::Connection other(db.connectionString());
  other.setAutoCommit(false);
  data::odbc::Statement(other).execute("update class_Info set classroom = '102'", {});
  data::DbError error = caught([&] { row.changeDirector(); });
  other.endTransaction(false);
  return error;
}

data::DbError rowChangedMeanwhile(TestDatabase& db) {
  ClassRow row(db);
  db.execute("update class_Info set classroom = '102'");
  return caught([&] { row.changeDirector(); });
}

data::DbError writeToReadOnly(TestDatabase&) {
  auto records = data::Query("select * from class_Info", {}, data::Access::ReadOnly);
  return caught([&] { records->AddNew(); });
}

// A teacher's write of what only an administrator may change.
data::DbError writeBeyondTheRole(TestDatabase& db) {
  db.execute("insert into user_Info values ('t', 'x')");
  data::SetActingUser({"t", data::Role::Teacher});
  data::DbError error = caught([] {
    data::SaveRoles(*data::Connect(), {{"t", data::Role::Administrator}});
  });
  data::SetActingUser({});
  return error;
}

data::DbError unknownTable(TestDatabase&) {
  return caught([] { data::Query("select * from nosuch", {}); });
}

struct Case {
  const char* name;
  data::DbError (*fail)(TestDatabase&);
  Category category;
  // The first line the user reads.
  const char16_t* sentence;
};

const Case kCases[] = {
    {"ConnectionRefused", connectionRefused, Category::Connection,
     u"无法连接数据库，请检查网络和连接设置。"},
    {"ConnectionLost", connectionLost, Category::ConnectionLost,
     u"与数据库的连接已断开，尚未保存的修改没有写入数据库。"},
    {"CheckRefused", constraintRefused, Category::Constraint, u"数据库拒绝了这项修改。"},
    {"LockTimeout", blockedByALock, Category::Transaction,
     u"数据库正忙（其他用户正在修改），请稍后重试。"},
    {"RowChangedMeanwhile", rowChangedMeanwhile, Category::Conflict,
     u"该记录已被其他用户修改或删除，操作未执行。"},
    {"WriteBeyondTheRole", writeBeyondTheRole, Category::Refused, u"当前用户没有这项权限。"},
    {"WriteToReadOnly", writeToReadOnly, Category::Usage, u"数据库操作失败。"},
    {"UnknownTable", unknownTable, Category::Other, u"数据库操作失败。"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

TEST(DbErrorTextCases, CoverEveryCategory) {
  std::set<int> covered;
  for (const Case& c : kCases) covered.insert(static_cast<int>(c.category));
  for (int category = 0; category <= static_cast<int>(Category::Other); ++category)
    EXPECT_TRUE(covered.count(category)) << "no case for category " << category;
}

class DbErrorTextTest : public ::testing::TestWithParam<Case> {
 protected:
  TestDatabase db;
};

// The category's sentence first, then the database's own description where it
// says more, then what the form did.
TEST_P(DbErrorTextTest, SaysWhatHappenedInChineseThenWhatTheFormDid) {
  const Case& c = GetParam();
  const data::DbError error = c.fail(db);
  ASSERT_EQ(error.category(), c.category) << error.sqlState() << " " << error.what();
  const QString consequence = QStringLiteral("记录没有保存。");
  const QStringList lines = DbErrorText(error, consequence).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines.first().toStdString(), QString::fromUtf16(c.sentence).toStdString());
  EXPECT_EQ(lines.last().toStdString(), consequence.toStdString());
  EXPECT_FALSE(lines.contains(QString()));
}

// What the data layer found is worded here, never shown as the layer's own
// description: every fact has its Chinese sentence after the category's.
TEST(DbErrorTextFacts, EveryFactIsWordedInChinese) {
  using Fact = data::DbError::Fact;
  for (int value = 0; value <= static_cast<int>(Fact::LockUnsupported); ++value) {
    const auto fact = static_cast<Fact>(value);
    if (fact == Fact::None) continue;
    const data::DbError error(fact, "grade");
    const QStringList lines = DbErrorText(error).split(QLatin1Char('\n'));
    const std::string text = lines.join('|').toStdString();
    EXPECT_FALSE(text.find(error.what()) != std::string::npos) << value << ": " << text;
    // The conflict's category says it all, and a refusal's fact does.
    const bool oneLine = fact == Fact::RowChanged || error.category() == Category::Refused;
    EXPECT_EQ(lines.size(), oneLine ? 1 : 2) << value << ": " << text;
    for (const QString& line : lines)
      EXPECT_TRUE(line.endsWith(QStringLiteral("。"))) << value << ": " << text;
  }
  const QString column = DbErrorText(data::DbError(Fact::NoSuchColumn, "grade"));
  EXPECT_TRUE(column.contains(QStringLiteral("grade"))) << column.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCategory, DbErrorTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
