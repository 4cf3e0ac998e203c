#include "row_checksum.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace velmora::data {

namespace {

void initSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium 初始化失败");
}

}  // namespace

template <typename Values>
void RowChecksum::add(const Values& row) {
  initSodium();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 16);
  for (const auto& value : row) {
    // A marker and the length before each value, so that no two rows hash the
    // same bytes: ("ab", "c") differs from ("a", "bc"), NULL from "".
    unsigned char head[9] = {value ? std::uint8_t{1} : std::uint8_t{0}};
    const std::uint64_t length = value ? value->size() : 0;
    for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<unsigned char>(length >> (8 * i));
    crypto_generichash_update(&state, head, sizeof head);
    bytes_ += length;
    if (value)
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(value->data()),
                                value->size());
  }
  std::array<unsigned char, 16> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  hashes_.push_back(hash);
}

void RowChecksum::Add(const Row& row) { add(row); }
void RowChecksum::Add(const RowView& row) { add(row); }

std::string RowChecksum::Hex() const {
  initSodium();
  auto sorted = hashes_;
  std::sort(sorted.begin(), sorted.end());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 16);
  for (const auto& hash : sorted) crypto_generichash_update(&state, hash.data(), hash.size());
  unsigned char total[16];
  crypto_generichash_final(&state, total, sizeof total);
  char hex[2 * sizeof total + 1];
  sodium_bin2hex(hex, sizeof hex, total, sizeof total);
  return hex;
}

}  // namespace velmora::data
