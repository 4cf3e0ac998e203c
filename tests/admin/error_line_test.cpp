// The tool's stderr line for a failure: one line, the driver's text as it is, and
// in the tool's own words what the data layer found.

#include "admin/error_line.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/db_error.h"

namespace velmora::admin {
namespace {

using data::DbError;
using Fact = DbError::Fact;

TEST(ErrorLineTest, EveryFactHasALineOfItsOwnWording) {
  for (int value = 1; value <= static_cast<int>(Fact::LockUnsupported); ++value) {
    const DbError error(static_cast<Fact>(value), "PostgreSQL");
    const std::string line = ErrorLine(error);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    const bool metByAdministrators =
        error.fact() == Fact::RowChanged || error.fact() == Fact::ConnectionClosed ||
        error.fact() == Fact::NoRight || error.fact() == Fact::LastAdministrator;
    // Misuses of the record set are faults of the tool: named so, with the description.
    EXPECT_EQ(line.starts_with("内部错误："), !metByAdministrators) << line;
    EXPECT_EQ(line.find(error.what()) != std::string::npos, !metByAdministrators) << line;
  }
}

TEST(ErrorLineTest, OtherFailuresKeepTheirTextOnOneLine) {
  const DbError driver(DbError::Category::Other, "42P01", 7,
                       "ERROR: relation \"nosuch\" does not exist\nLINE 1: select");
  EXPECT_EQ(ErrorLine(driver), "ERROR: relation \"nosuch\" does not exist LINE 1: select");
  EXPECT_EQ(ErrorLine(std::runtime_error("找不到数据源文件 x.dsn")), "找不到数据源文件 x.dsn");
}

}  // namespace
}  // namespace velmora::admin
