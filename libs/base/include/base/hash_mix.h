#pragma once
// The 64-bit finaliser that hash tables and caches of every library hash their keys with:
// every input bit reaches every output bit, so keys that differ in a few bits (ids, packed
// coordinates) still spread over buckets of any count.

#include <cstdint>

namespace base {

constexpr std::uint64_t mix64(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

}  // namespace base
