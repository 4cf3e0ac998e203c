// velmora-admin as the administrator runs it: a program of its own, input on stdin,
// read back from its exit code, its output and the database.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>

#include "data/odbc.h"
#include "data/password_hash.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/server_access.h"
#include "tests/support/gb18030_locale.h"
#include "tests/support/test_database.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs velmora-admin with `input` on stdin; with `fileSizeLimit` the files it
// writes cannot grow past that many bytes (ulimit -f), which the tool must meet
// as a full disk, not be killed by.
Outcome runAdmin(const std::vector<std::string>& args, const std::string& input,
                 std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> words{VELMORA_ADMIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (fileSizeLimit) {
      rlimit limit{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int fd : {in[0], out[1], err[1]}) close(fd);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
    throw std::runtime_error("cannot write the input");
  close(in[1]);

  Outcome outcome;
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  for (int open = 2; open > 0;) {
    poll(fds, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class AdminTest : public ::testing::Test {
 protected:
  // The embedded default that init writes, in the test's data folder.
  static fs::path embeddedDataSource() { return data::DataFolder() / "studentinfo.dsn"; }
  static fs::path embeddedDatabase() { return data::DataFolder() / "studentinfo.db"; }

  void useEmbeddedDefault() { unsetenv("VELMORA_FILEDSN"); }

  TestDatabase db;
};

// The first account of a new installation would open with its name alone.
TEST_F(AdminTest, InitRefusesAnEmptyFirstPassword) {
  db.connectAsOwner();
  for (const char* input : {"admin\n\n", "admin\n   \n"}) {
    Outcome refused = runAdmin({"init"}, input);
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("密码不能为空"), std::string::npos) << refused.err;
    EXPECT_EQ(lineCount(refused.err), 1u) << refused.err;
    EXPECT_TRUE(db.rows("select * from user_Info").empty());
  }
  Outcome accepted = runAdmin({"init"}, "admin\nsecret\n");
  ASSERT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
  auto users = db.rows("select user_ID, user_PWD from user_Info");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0][0], "admin");
  EXPECT_TRUE(data::VerifyPassword(users[0][1].value_or(""), "secret"));
}

std::string toolUser() {
  const passwd* entry = getpwuid(geteuid());
  return std::string("velmora-admin:") + (entry ? entry->pw_name : "");
}

// What the tool writes is logged under its own name: init's first user without the
// password's hash, a command of sql with its statement but not its values, in the
// transaction of the write. A query and a statement that fails leave no row.
TEST_F(AdminTest, WritesAreLoggedUnderTheToolsName) {
  db.connectAsOwner();
  ASSERT_EQ(runAdmin({"init"}, "admin\nsecret\n").exitCode, 0);
  ASSERT_EQ(
      runAdmin(
          {"sql", "insert into class_Info values (?, ?, ?, ?)", "101", "初中一年级", "王", "A"}, "")
          .exitCode,
      0);
  ASSERT_EQ(runAdmin({"sql", "select * from class_Info"}, "").exitCode, 0);
  ASSERT_EQ(runAdmin({"sql", "update nosuch set a = 1"}, "").exitCode, 1);
  db.refuse("DELETE", "class_Info", "true", "delete refused");
  ASSERT_EQ(runAdmin({"sql", "delete from class_Info"}, "").exitCode, 1);

  const auto rows = db.rows(
      "select user_ID, table_Name, row_Key, action, old_Values, new_Values from change_Log "
      "order by change_No");
  const std::string user = toolUser();
  EXPECT_EQ(rows,
            (std::vector<Row>{
                {user, "user_Info", "admin", "添加", "", "user_ID: admin\nuser_PWD: (已修改)"},
                {user, "", "", "添加", "", "insert into class_Info values (?, ?, ?, ?)"},
            }));
  EXPECT_EQ(db.rows("select count(*) from class_Info"), (std::vector<Row>{{"1"}}));
}

// The rights grant gives: four on each of the six record tables, the three of the
// school year and user_Role, reading and adding on change_Log.
constexpr std::size_t kEverydayRights = 4 * 10 + 2;

// A role name that would end the statement, quoted as a name and nothing more.
constexpr char kOddRole[] = "Clerk \"x\"; DROP TABLE class_Info; --";

// The rights a role holds on the tables of the test's schema, "table:right" sorted.
std::vector<std::string> tableRights(const TestDatabase& db, const std::string& role) {
  std::vector<std::string> rights;
  for (const auto& row :
       db.rows("select c.relname || ':' || a.privilege_type from pg_class c, "
               "aclexplode(c.relacl) a where c.relnamespace = current_schema()::regnamespace "
               "and a.grantee = (select oid from pg_roles where rolname = ?) order by 1",
               {role}))
    rights.push_back(row.at(0).value_or(""));
  return rights;
}

// The owner runs grant; the role it names exists (a server administrator made it)
// and is dropped again however the test ends.
struct ServerRole {
  ServerRole(const TestDatabase& db, std::string name) : db(db), name(std::move(name)) {
    db.execute("CREATE ROLE " + data::QuotedIdentifier(this->name));
  }
  ~ServerRole() {
    try {
      db.execute("DROP OWNED BY " + data::QuotedIdentifier(name));
      db.execute("DROP ROLE " + data::QuotedIdentifier(name));
    } catch (const data::DbError&) {
      // the server goes with its temp folder at the end of the run
    }
  }
  const TestDatabase& db;
  std::string name;
};

TEST_F(AdminTest, GrantGivesAnOfficeRoleReadingAndWritingAndNothingElse) {
  if (db.engine() == Engine::SQLite) {
    Outcome refused = runAdmin({"grant", kOddRole}, "");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "grant 只用于 PostgreSQL 数据源。\n");
    return;
  }
  Outcome missing = runAdmin({"grant", kOddRole}, "");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("createuser --pwprompt"), std::string::npos) << missing.err;

  ServerRole role(db, kOddRole);
  // The office role owns no table: nothing it could grant.
  Outcome notOwner = runAdmin({"grant", kOddRole}, "");
  EXPECT_EQ(notOwner.exitCode, 1) << notOwner.out;
  EXPECT_NE(notOwner.err.find("grant 须由拥有这些表的角色执行"), std::string::npos) << notOwner.err;
  EXPECT_TRUE(tableRights(db, kOddRole).empty());

  db.connectAsOwner();
  std::vector<std::string> expected;
  std::vector<data::TableDefinition> tables = data::Tables();
  tables.insert(tables.end(), data::LogTables().begin(), data::LogTables().end());
  for (const auto& table : tables) {
    std::string name = table.name;  // as the server folded it
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The log only grows: it is read and added to, never changed.
    const bool log = name == "change_log";
    for (const char* right : {"DELETE", "INSERT", "SELECT", "UPDATE"})
      if (!log || right == std::string("INSERT") || right == std::string("SELECT"))
        expected.push_back(name + ":" + right);
  }
  std::sort(expected.begin(), expected.end());
  Outcome first = runAdmin({"grant", kOddRole}, "");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find(std::string("已授予角色 ") + kOddRole), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("result_Info 的 SELECT, INSERT, UPDATE, DELETE"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("change_Log 的 SELECT, INSERT\n"), std::string::npos) << first.out;
  EXPECT_EQ(tableRights(db, kOddRole), expected);
  Outcome again = runAdmin({"grant", kOddRole}, "");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(tableRights(db, kOddRole), expected);

  const auto schemaRights = db.rows(
      "select has_schema_privilege(r.oid, current_schema(), 'USAGE')::int, "
      "has_schema_privilege(r.oid, current_schema(), 'CREATE')::int, r.rolsuper::int, "
      "r.rolcreaterole::int, r.rolcreatedb::int, r.rolcanlogin::int "
      "from pg_roles r where r.rolname = ?",
      {kOddRole});
  EXPECT_EQ(schemaRights, (std::vector<Row>{{"1", "0", "0", "0", "0", "0"}}));
  EXPECT_EQ(db.rows("select count(*) from class_Info"), (std::vector<Row>{{"0"}}));
}

// A name the server would cut names another role; an empty one names none. Either is
// refused before anything is granted, the first with the server's own limit.
TEST_F(AdminTest, GrantRefusesANameTheServerWouldNotKeepWhole) {
  const std::string chinese21 = [] {
    std::string name;
    for (int i = 0; i < 21; ++i) name += "职";  // 3 bytes each: 63 in all
    return name;
  }();
  struct Case {
    std::string name;
    std::string kept;  // the role its first 63 bytes name, made beforehand
  };
  const std::vector<Case> cases = {
      {std::string(70, 'c'), std::string(63, 'c')},
      {chinese21 + "员", chinese21},
      {std::string(64, 'd'), std::string(63, 'd')},
  };
  Outcome empty = runAdmin({"grant", ""}, "");
  EXPECT_EQ(empty.exitCode, 2);
  EXPECT_EQ(empty.err, "角色名不能为空。\n");
  EXPECT_EQ(empty.out, "");
  if (db.engine() == Engine::SQLite) return;
  db.connectAsOwner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerRole kept(db, c.kept);
    Outcome refused = runAdmin({"grant", c.name}, "");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "角色名太长：" + std::to_string(c.name.size()) +
                               " 字节，服务器只认前 63 字节，那会是另一个名字。没有授予。\n");
    EXPECT_TRUE(tableRights(db, c.kept).empty());
  }
  // 63 bytes exactly is a whole name.
  ServerRole longest(db, chinese21);
  Outcome granted = runAdmin({"grant", chinese21}, "");
  EXPECT_EQ(granted.exitCode, 0) << granted.err;
  EXPECT_EQ(tableRights(db, chinese21).size(), kEverydayRights);
}

// A superuser, or the role that owns the tables, has every right already: a grant
// would add nothing (and revoke nothing later). Said so, exit 0, nothing granted.
TEST_F(AdminTest, GrantToARoleHoldingEveryRightGrantsNothing) {
  if (db.engine() == Engine::SQLite) GTEST_SKIP() << "grant is for PostgreSQL";
  db.connectAsOwner();
  const std::string tag = std::to_string(getpid());
  ServerRole superuser(db, "超级 " + tag);
  db.execute("ALTER ROLE " + data::QuotedIdentifier(superuser.name) + " SUPERUSER");
  ServerRole owner(db, "owner " + tag);
  for (const auto& table : data::Tables())
    db.execute(std::string("ALTER TABLE ") + table.name + " OWNER TO " +
               data::QuotedIdentifier(owner.name));
  for (const ServerRole* role : {&superuser, &owner}) {
    Outcome outcome = runAdmin({"grant", role->name}, "");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "角色 " + role->name + " 是超级用户或表的所有者，已经有全部权限，没有授予。\n");
    EXPECT_EQ(outcome.err, "");
  }
  EXPECT_TRUE(tableRights(db, superuser.name).empty());
  // Owning some of the tables is not all rights: the others are granted.
  db.execute("ALTER TABLE result_Info OWNER TO CURRENT_USER");
  Outcome partly = runAdmin({"grant", owner.name}, "");
  EXPECT_EQ(partly.exitCode, 0) << partly.err;
  EXPECT_NE(partly.out.find("已授予角色 " + owner.name), std::string::npos) << partly.out;
}

// Grants change the same catalog rows; run at once they all succeed.
TEST_F(AdminTest, GrantsRunAtOnceAllSucceed) {
  if (db.engine() == Engine::SQLite) GTEST_SKIP() << "grant is for PostgreSQL";
  db.connectAsOwner();
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<ServerRole>> roles;
    for (int i = 0; i < 3; ++i)
      roles.push_back(std::make_unique<ServerRole>(db, "clerk " + std::to_string(getpid()) + "-" +
                                                           std::to_string(round) + "-" +
                                                           std::to_string(i)));
    std::vector<std::future<Outcome>> runs;
    for (const auto& role : roles)
      runs.push_back(std::async(std::launch::async, [&role] {
        return runAdmin({"grant", role->name}, "");
      }));
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Outcome outcome = runs[i].get();
      EXPECT_EQ(outcome.exitCode, 0) << "round " << round << ": " << outcome.err;
      EXPECT_EQ(tableRights(db, roles[i]->name).size(), kEverydayRights);
    }
  }
}

// Each row on one line: the bytes that would break it are escaped, everything else
// (Chinese text, a lone backslash at the end, NULL as nothing) comes out as stored.
TEST_F(AdminTest, SqlPrintsEachRowOnOneLine) {
  db.executeEach("insert into class_Info values (?, ?, ?, ?)",
                 {{"1", "初中\t一年级", "王\n老师", "a\\b"},
                  {"2", "\t\n\\", "\\", "二楼 201"},
                  {"3", "", "", ""}});
  db.execute("update class_Info set classroom = NULL where class_No = '3'");
  Outcome out = runAdmin({"sql", "select * from class_Info order by class_No"}, "");
  ASSERT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(out.out,
            "1\t初中\\t一年级\t王\\n老师\ta\\\\b\n"
            "2\t\\t\\n\\\\\t\\\\\t二楼 201\n"
            "3\t\t\t\n"
            "查询到3 条记录 \n");

  // Taken for a query, but it gives no result at all (a temporary table: the office
  // role may make those, and no other).
  Outcome created = runAdmin({"sql", "create temporary table sql_made (a integer)"}, "");
  ASSERT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, "查询到0 条记录 \n");
}

// Values longer than the fetch's buffers are read on their own: two in one row
// must each come out whole, beside the short ones of their row and the next.
TEST_F(AdminTest, SqlPrintsValuesLongerThanItsBuffersWhole) {
  const std::string director(3000, 'd'), classroom = std::string(2500, 'r') + "楼";
  db.executeEach("insert into class_Info values (?, ?, ?, ?)",
                 {{"1", "初中一年级", director, classroom}, {"2", "高中一年级", "王", "A"}});
  Outcome out = runAdmin({"sql", "select * from class_Info order by class_No"}, "");
  ASSERT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(out.out, "1\t初中一年级\t" + director + "\t" + classroom +
                         "\n2\t高中一年级\t王\tA\n查询到2 条记录 \n");
}

// Rows are printed a block of several hundred at a time; a long value in a later
// block, after whole blocks went out, and in the last row: every row once, in order.
TEST_F(AdminTest, SqlPrintsEveryRowOnceAroundLongValuesInLaterBlocks) {
  const std::string longText = std::string(4000, 'x') + "课";
  std::vector<std::vector<std::string>> rows;
  std::string expected;
  for (int i = 0; i < 1300; ++i) {
    const std::string key = std::to_string(10000 + i);
    const std::string description = i == 700 || i == 1299 ? longText : "短" + key;
    rows.push_back({key, "数学", "必修", description});
    expected += key + "\t数学\t必修\t" + description + "\n";
  }
  db.executeEach("insert into course_Info values (?, ?, ?, ?)", rows);
  Outcome out = runAdmin({"sql", "select * from course_Info order by course_No"}, "");
  ASSERT_EQ(out.exitCode, 0) << out.err;
  EXPECT_TRUE(out.out == expected + "查询到1300 条记录 \n")
      << out.out.size() << " bytes against " << expected.size();
}

// "One line per problem", also for the drivers' texts that carry line breaks.
TEST_F(AdminTest, EveryProblemIsReportedOnOneLine) {
  Outcome missingTable = runAdmin({"sql", "select * from nosuch"}, "");
  EXPECT_EQ(missingTable.exitCode, 1);
  EXPECT_TRUE(missingTable.err.starts_with("查询错误: ")) << missingTable.err;
  EXPECT_EQ(lineCount(missingTable.err), 1u) << missingTable.err;

  db.breakConnection();
  for (const char* command : {"check", "init"}) {
    Outcome unreachable = runAdmin({command}, "");
    EXPECT_EQ(unreachable.exitCode, 1) << command;
    EXPECT_TRUE(unreachable.err.starts_with("velmora-admin: ")) << unreachable.err;
    EXPECT_EQ(lineCount(unreachable.err), 1u) << command << ": " << unreachable.err;
  }
}

TEST_F(AdminTest, CheckFindsDamagedPagesOfTheEmbeddedDatabase) {
  Outcome sound = runAdmin({"check"}, "");
  EXPECT_EQ(sound.exitCode, 0) << sound.err;
  // Its last line: which way the bulk commands move rows on this data source.
  EXPECT_TRUE(sound.out.ends_with(db.engine() == Engine::SQLite
                                      ? "import 和 export 经 ODBC；copy 从这里读取经 ODBC，写入 "
                                        "PostgreSQL 目标经 COPY（libpq）\n"
                                      : "import 和 export 经 PostgreSQL 的 COPY（libpq）；copy "
                                        "从这里读取经 ODBC，写入 PostgreSQL 目标经 COPY\n"))
      << sound.out;
  if (db.engine() != Engine::SQLite) return;  // the server guards its own files

  fs::path file = db.folder() / "test.db";
  const auto before = fs::file_size(file);
  db.execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO user_Info SELECT 'user' || i, hex(randomblob(60)) FROM n");
  const auto after = fs::file_size(file);
  ASSERT_GT(after, before);
  {
    // The pages the rows took, user_Info's and its index's, are overwritten.
    std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(static_cast<std::streamoff>(before));
    std::string garbage(after - before, '\x55');
    damage.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  Outcome damaged = runAdmin({"check"}, "");
  EXPECT_EQ(damaged.exitCode, 1) << damaged.out;
  EXPECT_NE(damaged.err.find("quick_check"), std::string::npos) << damaged.err;
  EXPECT_EQ(damaged.out.find("九个表都在"), std::string::npos) << damaged.out;
}

// A data source cut short by a full disk made every later init fail.
TEST_F(AdminTest, InitOnAFullDiskLeavesNoPartOfTheDataSource) {
  if (db.engine() != Engine::SQLite) GTEST_SKIP() << "init writes only the embedded data source";
  useEmbeddedDefault();
  Outcome full = runAdmin({"init"}, "admin\nsecret\n", 16);
  EXPECT_NE(full.exitCode, 0) << full.out << full.err;
  EXPECT_EQ(lineCount(full.err), 1u) << full.err;
  if (fs::exists(data::DataFolder()))
    for (const auto& entry : fs::directory_iterator(data::DataFolder()))
      ADD_FAILURE() << "left behind: " << entry.path();

  Outcome freed = runAdmin({"init"}, "admin\nsecret\n");
  ASSERT_EQ(freed.exitCode, 0) << freed.out << freed.err;
  Outcome check = runAdmin({"check"}, "");
  EXPECT_EQ(check.exitCode, 0) << check.err;
}

// A Chinese desktop's terminal under zh_CN.GB18030 types and reads GB18030; the
// database holds UTF-8 all the same.
TEST_F(AdminTest, SpeaksTheTerminalsCharacterSetAndStoresUtf8) {
  db.connectAsOwner();  // init creates what is missing
  Outcome stored, shown, init;
  {
    Gb18030Locale locale;
    stored = runAdmin({"sql", "insert into class_Info values (?, ?, ?, ?)", "9", "\xB3\xF5\xD2\xBB",
                       "\xCD\xF5\xC0\xCF\xCA\xA6", "101"},
                      "");
    shown = runAdmin({"sql", "select Grade from class_Info where class_No = ?", "9"}, "");
    init = runAdmin({"init"}, "\xCD\xF5\nsecret\n");
  }
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(db.rows("select Grade, director from class_Info where class_No = '9'"),
            (std::vector<Row>{{"初一", "王老师"}}));
  EXPECT_EQ(shown.out,
            "\xB3\xF5\xD2\xBB\n\xB2\xE9\xD1\xAF\xB5\xBD"
            "1 \xCC\xF5\xBC\xC7\xC2\xBC \n");
  EXPECT_EQ(init.exitCode, 0) << init.err;
  EXPECT_EQ(db.rows("select user_ID from user_Info"), (std::vector<Row>{{"王"}}));
}

// Under ulimit -f each command fails with its message and leaves no part behind.
TEST_F(AdminTest, AFileSizeLimitFailsEachCommandCleanly) {
  db.executeEach("insert into user_Info values (?, ?)",
                 {{"u1", std::string(40000, 'x')}, {"u2", std::string(40000, 'y')}});
  const fs::path folder = db.folder() / "导出";
  Outcome exported = runAdmin({"export", folder.string()}, "", 32768);
  EXPECT_EQ(exported.exitCode, 1) << exported.out << exported.err;
  EXPECT_NE(exported.err.find("File too large"), std::string::npos) << exported.err;
  EXPECT_EQ(lineCount(exported.err), 1u) << exported.err;
  EXPECT_FALSE(fs::exists(folder));
  for (const auto& entry : fs::directory_iterator(db.folder()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();

  const fs::path dsn = db.folder() / "backup.dsn";
  const fs::path backup = db.folder() / "backup.db";
  WriteDataSource(dsn, Engine::SQLite, {"DATABASE=" + backup.string()});
  Outcome copied = runAdmin({"copy", "--to", dsn.string()}, "", 32768);
  EXPECT_EQ(copied.exitCode, 1) << copied.out << copied.err;
  EXPECT_EQ(lineCount(copied.err), 1u) << copied.err;
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_FALSE(fs::exists(backup.string() + "-journal"));
}

// Mistakes in the command line: the tool's own Chinese sentence, exit 2 for a
// usage error, and nothing reported as done.
TEST_F(AdminTest, CommandLineMistakesAreRefused) {
  std::ofstream(db.folder() / "afile") << "a file";
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"blank-statement", {"sql", "   "}, 1, "语句为空"},
      {"empty-statement", {"sql", ""}, 1, "语句为空"},
      {"extra-values",
       {"sql", "select ?", "1", "2", "3"},
       1,
       "语句有 1 个参数（?），却给了 3 个值"},
      {"missing-value", {"sql", "select ?, '?'"}, 1, "语句有 1 个参数（?），却给了 0 个值"},
      {"zero-students", {"sample", "--students", "0"}, 2, "--students 需要一个正整数：0"},
      {"export-to-a-file", {"export", (db.folder() / "afile").string()}, 1, "导出的目标不是文件夹"},
      {"export-to-nothing", {"export", ""}, 1, "请给出导出的文件夹"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = runAdmin(c.args, "");
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(AdminTest, InitRefusesADatabaseLinkToNowhereBeforeItReportsAnything) {
  if (db.engine() != Engine::SQLite) GTEST_SKIP() << "init writes only the embedded data source";
  useEmbeddedDefault();
  fs::create_directories(data::DataFolder());
  fs::create_symlink(db.folder() / "gone.db", embeddedDatabase());
  const Outcome init = runAdmin({"init"}, "admin\nsecret\n");
  EXPECT_EQ(init.exitCode, 1);
  EXPECT_EQ(init.out, "");
  EXPECT_NE(init.err.find("指向不存在之处的链接"), std::string::npos) << init.err;
  EXPECT_FALSE(fs::exists(embeddedDataSource()));
}

// The driver would put an empty database in place of one moved or deleted, and the
// program would then say at login that there is no such user.
TEST_F(AdminTest, DataSourceWrittenByInitNeverCreatesADatabase) {
  if (db.engine() != Engine::SQLite) GTEST_SKIP() << "init writes only the embedded data source";
  useEmbeddedDefault();
  Outcome init = runAdmin({"init"}, "admin\nsecret\n");
  ASSERT_EQ(init.exitCode, 0) << init.out << init.err;
  fs::remove(embeddedDatabase());

  Outcome check = runAdmin({"check"}, "");
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.err.find("找不到数据库文件"), std::string::npos) << check.err;
  // Any other program using the data source is refused by the driver itself.
  EXPECT_THROW(data::odbc::Connection("FileDSN=" + embeddedDataSource().string()), data::DbError);
  EXPECT_FALSE(fs::exists(embeddedDatabase()));
}

}  // namespace
}  // namespace velmora::test
