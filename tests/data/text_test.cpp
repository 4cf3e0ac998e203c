/*
 * Pins down small text helpers at their edges: splitting and trimming act on the blank character
 * alone, case is ignored for ASCII letters only, and line breaks are folded away.
 */
#include "data/text.h"

#include <gtest/gtest.h>

namespace velmora::data {
namespace {

// Two blanks in a row, or one at either end, leave an empty word, yet an empty text gives no words
// at all.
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

TEST(TextTest, LetterCaseIsIgnoredForAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Most of the unequal pairs differ only in bit 0x20, so a comparison that just masks that bit
  // would wrongly accept them.
  const Case cases[] = {
      {"class_No", "CLASS_no", true},
      {"", "", true},
      {"FileDSN", "filedsn", true},
      {"Grade", "Grades", false},
      {"@", "`", false},  // 0x40 and 0x60: one bit apart, but not letters
      {"[", "{", false},
      {"_", "\x7f", false},
      {"\xc3\x89", "\xc3\xa9", false},  // É and é: UTF-8 is compared as it is
      {"班级", "班级", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << '"' << c.a << "\" / \"" << c.b << '"';
}

// A run of breaks and the blanks touching it become one blank, or nothing at either end of the
// text; other double blanks stay.
TEST(TextTest, LineBreaksFoldIntoOneBlank) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"ERROR: relation \"nosuch\" does not exist;\nError while executing the query",
       "ERROR: relation \"nosuch\" does not exist; Error while executing the query"},
      {"a\r\n\r\nb", "a b"},
      {"a  \n  b", "a b"},
      {"server text\n", "server text"},
      {"\nleading", "leading"},
      {"no  break  here", "no  break  here"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OnOneLine(c.text), c.folded) << c.text;
}

}  // namespace
}  // namespace velmora::data
