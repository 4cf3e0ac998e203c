/*
 * Runs the promote command of the admin tool as a separate process on a small stored school, and
 * checks its exit code, its exact output, the tables and the number of backup files. Together the
 * tests fix the contract: a dry run changes nothing, a real run makes one backup and can be done
 * once per year, and refusals exit with 1 while usage errors exit with 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_tool.h"
#include "tests/support/test_database.h"

namespace velmora::admin {
namespace {

namespace fs = std::filesystem;
using test::RunAdminTool;
using test::TestDatabase;

class PromoteCommandTest : public ::testing::Test {
 protected:
  // Class 101 can move up, and 301 is in its final year with two of the three students. The
  // figures in kPlan follow from these rows, so the two must change together.
  void storeSchool() const {
    db.executeEach("insert into class_Info values (?, ?, ?, ?)",
                   {{"101", "初中一年级", "王老师", "1"}, {"301", "初中三年级", "李老师", "3"}});
    db.executeEach("insert into student_Info (student_ID, student_Name, class_No) values (?, ?, ?)",
                   {{"1", "甲", "101"}, {"2", "乙", "301"}, {"3", "丙", "301"}});
  }
  // Joins each row's values with a bar, shows null as <null>, and sorts the result, since the
  // queries state no order.
  std::vector<std::string> rows(const std::string& sql) const {
    std::vector<std::string> texts;
    for (const auto& row : db.rows(sql)) {
      std::string text;
      for (const auto& value : row) text += (text.empty() ? "" : "|") + value.value_or("<null>");
      texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  std::size_t backups() const {
    const fs::path folder = db.folder() / "data" / "Velmora" / "backups";
    // Iterating over a missing folder would throw, and the folder need not exist before the first
    // backup.
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  TestDatabase db;
};

const char* const kPlan =
    "班号\t年级\t升级后\t学生人数\n"
    "101\t初中一年级\t初中二年级\t1\n"
    "301\t初中三年级\t毕业\t2\n"
    "共 2 个班级：1 个升入下一年级，1 个毕业（2 名学生）。\n";

TEST_F(PromoteCommandTest, DryRunPrintsThePlanAndChangesNothing) {
  storeSchool();
  const auto before = rows("select * from class_Info");
  const auto outcome = RunAdminTool({"promote", "--year", "2025", "--dry-run"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, kPlan);
  EXPECT_EQ(rows("select * from class_Info"), before);
  EXPECT_EQ(rows("select count(*) from student_Info"), std::vector<std::string>{"3"});
  EXPECT_EQ(backups(), 0u);
}

TEST_F(PromoteCommandTest, PromotesOnceAndRefusesTheSameYearAgain) {
  storeSchool();
  const auto done = RunAdminTool({"promote", "--year", "2025"});
  ASSERT_EQ(done.code, 0) << done.err;
  // Only the beginning is compared, because the completion message and the backup's path follow
  // the plan.
  EXPECT_TRUE(done.out.starts_with(kPlan)) << done.out;
  EXPECT_NE(done.out.find("学年升级完成：1 个班级升入下一年级，2 名学生毕业。备份文件："),
            std::string::npos)
      << done.out;
  EXPECT_EQ(backups(), 1u);
  EXPECT_EQ(rows("select * from class_Info"), std::vector<std::string>{"101|初中二年级|王老师|1"});
  EXPECT_EQ(rows("select student_ID, grade, graduate_Year from graduate_Info"),
            (std::vector<std::string>{"2|初中三年级|2025", "3|初中三年级|2025"}));

  // Class 101 is still there to promote, so it is the year that causes this refusal, and it
  // applies to a dry run too.
  const auto again = RunAdminTool({"promote", "--year", "2025", "--dry-run"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "2025 年已经升级过了。\n");
  EXPECT_EQ(backups(), 1u);
}

TEST_F(PromoteCommandTest, RefusalsAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string errStart;
  };
  // No school is stored, so the first case passes the argument checks and fails on the data. An
  // empty errStart matches any text, leaving only the exit code checked.
  const Case cases[] = {
      {{"promote", "--year", "2025"}, 1, "没有班级。\n"},
      {{"promote"}, 2, "velmora-admin: --year 需要 2000 到 2100 之间的年份"},
      {{"promote", "--year", "1999"}, 2, "velmora-admin: --year 需要"},
      {{"promote", "--year", "2025x"}, 2, "velmora-admin: --year 需要"},
      {{"promote", "--year", "2025", "extra"}, 2, ""},
  };
  for (const Case& c : cases) {
    const auto outcome = RunAdminTool(c.args);
    EXPECT_EQ(outcome.code, c.code) << c.args.back() << ": " << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with(c.errStart)) << outcome.err;
  }
  EXPECT_EQ(backups(), 0u);
}

}  // namespace
}  // namespace velmora::admin
