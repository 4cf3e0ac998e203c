/*
 * Compares the digest of a small sample of rows with the digests of reordered and altered copies.
 * A copy with the same rows in another order must give the same text, and a copy with a changed,
 * moved or missing value must not.
 */
#include "data/row_checksum.h"

#include <gtest/gtest.h>

namespace velmora::data {
namespace {

std::string checksum(const std::vector<Row>& rows) {
  RowChecksum sum;
  for (const Row& row : rows) sum.Add(row);
  return sum.Hex();
}

TEST(RowChecksumTest, IgnoresTheOrderOfRowsButNothingElse) {
  const std::vector<Row> rows = {
      {"1", "张三", std::nullopt}, {"2", "", "x"}, {"1", "张三", std::nullopt}};
  // The first and last rows of the sample are equal, so only the row "2" really moves, from the
  // middle to the front.
  const std::vector<Row> shuffled = {rows[1], rows[0], rows[2]};
  EXPECT_EQ(checksum(rows), checksum(shuffled));
  EXPECT_EQ(checksum(rows).size(), 32u);

  // Each of these differs from `rows` in one way a lossy copy could.
  const struct {
    const char* name;
    std::vector<Row> rows;
  } changed[] = {
      {"null-as-empty", {{"1", "张三", ""}, {"2", "", "x"}, {"1", "张三", std::nullopt}}},
      {"empty-as-null", {{"1", "张三", std::nullopt}, {"2", std::nullopt, "x"}, rows[2]}},
      {"shifted-bytes", {{"1", "张", "三"}, {"2", "", "x"}, rows[2]}},
      {"trailing-blank", {{"1", "张三 ", std::nullopt}, {"2", "", "x"}, rows[2]}},
      {"lost-duplicate", {rows[0], rows[1]}},
      {"column-order", {{"张三", "1", std::nullopt}, {"2", "", "x"}, rows[2]}},
  };
  for (const auto& c : changed) EXPECT_NE(checksum(c.rows), checksum(rows)) << c.name;
}

}  // namespace
}  // namespace velmora::data
