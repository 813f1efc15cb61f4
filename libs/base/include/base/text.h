#pragma once
// Unicode White_Space (the 25 code points of the Unicode property) and trimming by it.
// This is not JSON white space (space, tab, line feed, carriage return only); the JSON reader
// has its own rule. Bytes that are not valid UTF-8 count as non-space, so trimming never cuts
// into or across them.
//
// cut_text(text, max_bytes) keeps the head of a long text with a mark naming its full size.

#include <cstddef>
#include <string>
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

// The text when it has at most max_bytes bytes; else its first max_bytes (cut on a character
// boundary, white space at the cut dropped) followed by "… [cut from {} bytes]" with the
// text's length, so a reader sees that there was more. Cut a text once, where it arrives: the
// mark names the size of what it was cut from.
std::string cut_text(std::string_view text, std::size_t max_bytes);

// The mark cut_text appends: "… [cut from {} bytes]" with the whole length.
std::string cut_mark(std::size_t whole_bytes);

}  // namespace base
