#pragma once
// Unicode White_Space (the 25 code points of the Unicode property) and trimming by it.
// This is not JSON white space (space, tab, line feed, carriage return only); the JSON reader
// has its own rule. Bytes that are not valid UTF-8 count as non-space, so trimming never cuts
// into or across them.

#include <string_view>

namespace base {

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view s);
std::string_view trim_white_space_start(std::string_view s);
std::string_view trim_white_space_end(std::string_view s);

}  // namespace base
