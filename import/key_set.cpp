/*
 * Stores keys as length-prefixed records in one append-only string, found through an
 * open-addressed table of offsets into it. Lookup and insertion both encode the key into the
 * shared probe_ and search for those bytes, so even the const lookup writes state and must not run
 * in two threads at once.
 */
#include "key_set.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velmora::import {

bool KeySet::contains(const Key& key) const {
  if (slots_.empty()) return false;
  encode(key, probe_);
  return *find(probe_) != 0;
}

void KeySet::insert(const Key& key) {
  // Growing first keeps half the slots empty, which ends find's loop for an absent key; the 513th
  // key takes 1024 slots to 2048.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  encode(key, probe_);
  std::uint64_t* slot = find(probe_);
  if (*slot != 0) return;
  *slot = packed_.size() + 1;
  packed_ += probe_;
  ++count_;
}

void KeySet::appendLength(std::string& out, std::size_t length) {
  const auto value = static_cast<std::uint32_t>(length);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The key's encoding, its own length first.
void KeySet::encode(const Key& key, std::string& out) {
  out.assign(sizeof(std::uint32_t), '\0');
  for (const auto& part : key) {
    appendLength(out, part.size());
    out += part;
  }
  const auto total = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data(), &total, sizeof total);
}

// Slots hold offset plus one, as 0 marks an empty slot.
std::string_view KeySet::stored(std::uint64_t slot) const {
  std::uint32_t total;
  std::memcpy(&total, packed_.data() + slot - 1, sizeof total);
  return std::string_view(packed_).substr(slot - 1, total);
}

std::uint64_t* KeySet::find(std::string_view encoded) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(encoded)&mask;; at = (at + 1) & mask)
    if (slots_[at] == 0 || stored(slots_[at]) == encoded)
      return const_cast<std::uint64_t*>(&slots_[at]);
}

void KeySet::grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  // The size stays a power of two, as find's mask needs.
  slots_.assign(std::max<std::size_t>(old.size() * 2, 1024), 0);
  for (std::uint64_t slot : old)
    if (slot != 0) *find(stored(slot)) = slot;
}

}  // namespace velmora::import
