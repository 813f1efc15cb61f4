#include "white_space.h"

#include <cstddef>
#include <cstdint>

namespace command::detail {
namespace {

// The 25 code points with the Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Length in bytes of the white-space character at text[i], or 0 when there is none there.
// Every White_Space code point is at most three bytes long in UTF-8, so a decoder for one to
// three bytes is all this needs; anything else is a word byte.
std::size_t white_space_len(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(text[i]);
  if (b0 < 0x80) return is_white_space(b0) ? 1 : 0;
  auto cont = [&](std::size_t k) {
    return i + k < text.size() && (static_cast<std::uint8_t>(text[i + k]) & 0xC0) == 0x80;
  };
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    const char32_t c = (char32_t(b0 & 0x1F) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F);
    return c >= 0x80 && is_white_space(c) ? 2 : 0;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    const char32_t c = (char32_t(b0 & 0x0F) << 12) |
                       (char32_t(static_cast<std::uint8_t>(text[i + 1]) & 0x3F) << 6) |
                       (static_cast<std::uint8_t>(text[i + 2]) & 0x3F);
    return c >= 0x800 && is_white_space(c) ? 3 : 0;
  }
  return 0;
}

}  // namespace

std::optional<std::string_view> first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = white_space_len(text, i);
    if (n == 0) break;
    i += n;
  }
  if (i == text.size()) return std::nullopt;
  const std::size_t start = i;
  while (i < text.size() && white_space_len(text, i) == 0) ++i;
  return text.substr(start, i - start);
}

}  // namespace command::detail
