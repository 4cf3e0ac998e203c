#pragma once

// A checksum of a table's rows that two engines agree on: each row is hashed on
// its bytes (NULL apart from the empty text) and the row hashes are taken in
// their own sorted order, since the engines neither deliver nor sort text alike.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "table_rows.h"

namespace velmora::data {

class RowChecksum {
 public:
  void Add(const Row& row);
  void Add(const RowView& row);
  // Adds the rows `other` was given, as if they had been added here.
  void Merge(const RowChecksum& other);
  std::size_t Count() const { return hashes_.size(); }
  // The bytes of the values added.
  std::size_t Bytes() const { return bytes_; }
  // 32 hexadecimal digits; the same for the same rows in any order.
  std::string Hex() const;

 private:
  template <typename Values>
  void add(const Values& row);
  std::vector<std::array<unsigned char, 16>> hashes_;
  std::size_t bytes_ = 0;
  std::string rowBytes_;
};

}  // namespace velmora::data
