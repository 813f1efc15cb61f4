#pragma once
// UTF-8 helpers for text that arrives from outside (server replies, files, the environment).
//
//   utf8_validate(s)      ok, or "invalid utf-8 sequence of {n} bytes from index {i}" /
//                         "incomplete utf-8 byte sequence from index {i}" for the first bad byte
//   utf8_valid_up_to(s)   length of the longest valid prefix
//   utf8_decode(s)        the Unicode scalar values, or the validation error
//   utf8_next(s, pos)     one scalar at byte pos (lenient: a bad byte gives U+FFFD, length >= 1)
//   utf8_count(s)         number of scalars (a bad sequence counts as one U+FFFD)
//   utf8_lossy(s)         copy with every invalid sequence replaced by one U+FFFD
//   utf8_floor(s, n)      largest byte length <= n that does not split a character
//   utf8_cut(s, n)        s cut to utf8_floor(s, n) bytes
//   utf8_append(out, c)   appends the encoding of scalar c (surrogates/out of range: U+FFFD)

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// One step of decoding: the scalar and how many bytes it took.
struct Utf8Step {
  char32_t scalar;
  size_t length;  // >= 1 while pos < size
  bool valid;     // false when the bytes at pos were not a well-formed sequence
};

Status utf8_validate(std::string_view s);
size_t utf8_valid_up_to(std::string_view s);
bool utf8_is_valid(std::string_view s);
Result<std::u32string> utf8_decode(std::string_view s);
Utf8Step utf8_next(std::string_view s, size_t pos);
size_t utf8_count(std::string_view s);
std::string utf8_lossy(std::string_view s);
size_t utf8_floor(std::string_view s, size_t budget);
std::string_view utf8_cut(std::string_view s, size_t budget);
void utf8_append(std::string& out, char32_t c);

}  // namespace base
