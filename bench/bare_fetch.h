#pragma once

// The bare loops' read: the fastest a program reads a result through the driver.

#include <sql.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace velmora::bench {

// Reads every row of the result open on `statement` with every column bound to a
// buffer of its own, a block of rows per SQLFetch, each value's length taken from
// its indicator (no value benchmarked outgrows its 256 bytes). Gives the bytes of
// text seen; 0 for a statement without a result.
std::size_t FetchBound(SQLHSTMT statement, std::size_t columns);

// The values a bare program keeps of a result to read afterwards: every value's
// text end to end, grown as a C program grows it (realloc, which moves a large
// block by remapping it), and where each ends (top bit: NULL).
class KeptValues {
 public:
  KeptValues() = default;
  ~KeptValues() { std::free(text_); }
  KeptValues(const KeptValues&) = delete;
  KeptValues& operator=(const KeptValues&) = delete;
  KeptValues(KeptValues&& other) noexcept
      : text_(std::exchange(other.text_, nullptr)),
        size_(other.size_),
        capacity_(other.capacity_),
        ends_(std::move(other.ends_)) {}

  void append(const char* value, std::size_t length, bool null) {
    if (size_ + length > capacity_) {
      capacity_ = std::max(2 * capacity_, size_ + length + (std::size_t{1} << 20));
      char* grown = static_cast<char*>(std::realloc(text_, capacity_));
      if (!grown) throw std::bad_alloc();
      text_ = grown;
    }
    std::memcpy(text_ + size_, value, length);
    size_ += length;
    ends_.push_back(static_cast<std::uint32_t>(size_) | (null ? 0x80000000u : 0));
  }
  const std::vector<std::uint32_t>& ends() const { return ends_; }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::vector<std::uint32_t> ends_;
};

// The same read keeping every value: each copied once, from the bound buffer to the
// end of `text`.
KeptValues FetchKept(SQLHSTMT statement, std::size_t columns);

}  // namespace velmora::bench
