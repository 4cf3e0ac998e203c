#include "data/text.h"

#include <gtest/gtest.h>

namespace velmora::data {
namespace {

TEST(TextTest, SplitsAtEveryBlankOnly) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(SplitAtBlanks("delete  from t"), (Words{"delete", "", "from", "t"}));
  EXPECT_EQ(SplitAtBlanks(" select"), (Words{"", "select"}));
  EXPECT_EQ(SplitAtBlanks("a\tb\nc"), (Words{"a\tb\nc"}));
  EXPECT_EQ(SplitAtBlanks("x "), (Words{"x", ""}));
  EXPECT_TRUE(SplitAtBlanks("").empty());
}

TEST(TextTest, TrimsBlanksButNotTabs) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace velmora::data
