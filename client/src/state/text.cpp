#include "state/text.h"

#include <limits>

namespace quarndesk::state {
namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Length of the white-space character starting at `i`, or 0 when there is none.
size_t white_at(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return is_white_space(b) ? 1 : 0;
  size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;  // white space needs <= 3 bytes
  if (n == 0 || i + n > s.size()) return 0;
  char32_t c = b & (n == 2 ? 0x1F : 0x0F);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return is_white_space(c) ? n : 0;
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  while (!text.empty()) {
    size_t n = white_at(text, 0);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    // The last character starts at the last byte that is not a continuation byte.
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    size_t n = white_at(text, start);
    if (n == 0 || start + n != text.size()) break;
    text.remove_suffix(n);
  }
  return text;
}

bool is_blank(std::string_view text) { return trim_space(text).empty(); }

std::optional<int64_t> parse_i64(std::string_view text) {
  text = trim_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate towards the negative side, which holds one more value than the positive side.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    int digit = ch - '0';
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

}  // namespace quarndesk::state
