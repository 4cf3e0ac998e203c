#include "row_checksum.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velmora::data {

namespace {

void initSodium() {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium 初始化失败");
}

}  // namespace

template <typename Values>
void RowChecksum::add(const Values& row) {
  initSodium();
  // The row's bytes hashed at once: one call per row instead of two per value.
  std::string& bytes = rowBytes_;
  bytes.clear();
  for (const auto& value : row) {
    // A marker and the length before each value, so that no two rows hash the
    // same bytes: ("ab", "c") differs from ("a", "bc"), NULL from "".
    char head[9] = {value ? '\1' : '\0'};
    const std::uint64_t length = value ? value->size() : 0;
    for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<char>(length >> (8 * i));
    bytes.append(head, sizeof head);
    bytes_ += length;
    if (value) bytes.append(value->data(), value->size());
  }
  std::array<unsigned char, 16> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  hashes_.push_back(hash);
}

void RowChecksum::Add(const Row& row) { add(row); }
void RowChecksum::Add(const RowView& row) { add(row); }

void RowChecksum::Merge(const RowChecksum& other) {
  hashes_.insert(hashes_.end(), other.hashes_.begin(), other.hashes_.end());
  bytes_ += other.bytes_;
}

std::string RowChecksum::Hex() const {
  initSodium();
  auto sorted = hashes_;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
  });
  // The sorted hashes lie end to end: one update hashes them all.
  static_assert(sizeof(sorted[0]) == 16);
  unsigned char total[16];
  crypto_generichash(total, sizeof total, sorted.empty() ? nullptr : sorted[0].data(),
                     sorted.size() * sizeof(sorted[0]), nullptr, 0);
  char hex[2 * sizeof total + 1];
  sodium_bin2hex(hex, sizeof hex, total, sizeof total);
  return hex;
}

}  // namespace velmora::data
