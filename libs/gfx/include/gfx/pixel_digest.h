#pragma once
// A 64-bit FNV-1a digest of 0x00RRGGBB pixels, byte by byte from the lowest: the fingerprint
// the render golden and the draw benchmark's before/after checks compare.

#include <cstdint>
#include <span>

namespace gfx {

inline uint64_t pixel_digest(std::span<const uint32_t> pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace gfx
