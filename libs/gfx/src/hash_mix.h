#pragma once
// The 64-bit finaliser the caches of this library hash their keys with: every input bit
// reaches every output bit.

#include <cstdint>

namespace gfx {

inline std::uint64_t mix64(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

}  // namespace gfx
