#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::import {

using Key = std::vector<std::string>;

// The keys an import compares, packed: each key's parts with their lengths, one
// after another in one string, found through a table of their offsets. A million
// keys take a few tens of megabytes where a set of vectors of strings takes a
// hundred and more.
class KeySet {
 public:
  bool contains(const Key& key) const;
  void insert(const Key& key);

 private:
  static void appendLength(std::string& out, std::size_t length);
  static void encode(const Key& key, std::string& out);
  std::string_view stored(std::uint64_t slot) const;
  std::uint64_t* find(std::string_view encoded) const;
  void grow();

  std::string packed_;
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
  mutable std::string probe_;
};

}  // namespace velmora::import
