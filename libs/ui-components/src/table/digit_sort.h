#pragma once
// The stable sort of the table's row keys on their 64-bit digits (order.cpp: a number in total
// order, or 7 bytes of a lower-cased text). A few keys go through the table's insertion or merge
// sort; many are radix-sorted on the digit's bytes, least significant first, skipping every byte
// the keys all share (text keys often share most of theirs): each pass moves every key once, where
// a merge sort compares them about log2(n) times.
//
//   DigitKey                       a digit and the row's place in the list sorted: 12 bytes
//   sort_digits(keys, scratch)     sorts keys stably on their digits; scratch holds at least as
//                                  many keys (its contents are lost)

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "table/stable_sort.h"

namespace ui_components::table {

// The digit is kept as two halves so the key packs into 12 bytes: the sort moves keys, and a
// smaller key is less to move and to hold.
struct DigitKey {
  uint32_t lo;
  uint32_t hi;
  uint32_t place;

  uint64_t digit() const { return (uint64_t{hi} << 32) | lo; }
  void set_digit(uint64_t d) {
    lo = static_cast<uint32_t>(d);
    hi = static_cast<uint32_t>(d >> 32);
  }
  static DigitKey of(uint64_t d, uint32_t place) { return {static_cast<uint32_t>(d), static_cast<uint32_t>(d >> 32), place}; }
};
static_assert(sizeof(DigitKey) == 12);

// Below this many keys a merge sort beats the radix sort's eight histograms of 256 counts.
inline constexpr size_t kRadixSortMin = 384;

namespace detail {

inline void radix_sort_digits(std::span<DigitKey> keys, std::span<DigitKey> scratch) {
  const size_t n = keys.size();
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const DigitKey& k : keys) {
    const uint64_t d = k.digit();
    for (size_t b = 0; b < 8; ++b) ++counts[b][(d >> (8 * b)) & 0xFF];
  }
  const uint64_t first = keys[0].digit();
  DigitKey* from = keys.data();
  DigitKey* to = scratch.data();
  for (size_t b = 0; b < 8; ++b) {
    std::array<uint32_t, 256>& at = counts[b];
    // Every key has the first key's byte here: the pass would move nothing.
    if (at[(first >> (8 * b)) & 0xFF] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : at) sum += std::exchange(c, sum);
    const unsigned shift = static_cast<unsigned>(8 * b);
    for (size_t i = 0; i < n; ++i) {
      const DigitKey k = from[i];
      to[at[(k.digit() >> shift) & 0xFF]++] = k;
    }
    std::swap(from, to);
  }
  if (from != keys.data()) std::memcpy(keys.data(), from, n * sizeof(DigitKey));
}

}  // namespace detail

inline void sort_digits(std::span<DigitKey> keys, std::span<DigitKey> scratch) {
  if (keys.size() < 2) return;
  auto before = [](const DigitKey& a, const DigitKey& b) { return a.digit() < b.digit(); };
  if (keys.size() <= kInsertionSortMax) {
    insertion_sort(keys, before);
  } else if (keys.size() < kRadixSortMin) {
    detail::merge_sort(keys, scratch.first(keys.size() / 2), before);
  } else {
    detail::radix_sort_digits(keys, scratch.first(keys.size()));
  }
}

}  // namespace ui_components::table
