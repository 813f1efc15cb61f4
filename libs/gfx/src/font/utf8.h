#pragma once
// UTF-8 reading for measuring: every maximal invalid subsequence reads as one U+FFFD, the way
// a lossy conversion of the same bytes would, so widths never depend on how bad bytes split.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gfx::font {

// Decodes the character at s[i] and advances i past it. Requires i < s.size().
inline char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c0 = b(i);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  int need = 0;
  char32_t cp = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    need = 1; cp = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    need = 2; cp = c0 & 0x0F;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    need = 3; cp = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;
    return U'\uFFFD';
  }
  ++i;
  for (int k = 0; k < need; ++k) {
    if (i >= s.size()) return U'\uFFFD';
    const std::uint8_t cb = b(i);
    const std::uint8_t l = (k == 0) ? lo : 0x80, h = (k == 0) ? hi : 0xBF;
    if (cb < l || cb > h) return U'\uFFFD';  // this byte starts the next character
    cp = (cp << 6) | (cb & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace gfx::font
