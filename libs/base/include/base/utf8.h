#pragma once
// UTF-8 helpers for text that arrives from outside (server replies, files, the environment).
//
//   utf8_validate(s)      ok, or "invalid utf-8 sequence of {n} bytes from index {i}" /
//                         "incomplete utf-8 byte sequence from index {i}" for the first bad byte
//   utf8_valid_up_to(s)   length of the longest valid prefix
//   utf8_decode(s)        the Unicode scalar values, or the validation error
//   utf8_next(s, pos)     one scalar at byte pos (lenient: a bad byte gives U+FFFD, length >= 1)
//   utf8_multibyte_at(s, pos)   the length of the well-formed sequence of 2-4 bytes at pos, else 0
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

// The length of the well-formed sequence of two to four bytes at s[pos] (the strict form
// utf8_next takes as one valid character: no overlong form, no surrogate, nothing past
// U+10FFFF), else 0 (an ASCII byte, or a sequence broken or cut off by the end of s). Inline:
// the loops that step through a text in a script other than Latin call it a character.
inline size_t utf8_multibyte_at(std::string_view s, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const size_t left = s.size() - pos;
  const unsigned char b0 = p[0];
  const auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  if (b0 < 0xC2 || b0 > 0xF4) return 0;
  if (b0 <= 0xDF) return left >= 2 && cont(p[1]) ? 2 : 0;
  // The allowed range of the second byte, narrower after the leads of overlong forms,
  // surrogates and values past U+10FFFF.
  const unsigned char lo = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
  const unsigned char hi = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
  if (b0 <= 0xEF) return left >= 3 && p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
  return left >= 4 && p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
}

}  // namespace base
