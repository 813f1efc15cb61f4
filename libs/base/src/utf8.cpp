#include "base/utf8.h"

#include <cstdint>
#include <cstring>

#include "base/try.h"

namespace base {
namespace {

// Classifies the sequence at pos the way the standard validation messages count it:
// `length` is the number of bytes that form the valid prefix of a broken sequence (at least 1),
// and `incomplete` means the text ended inside an otherwise well-formed sequence.
struct Scan {
  char32_t scalar = 0;
  size_t length = 0;
  bool ok = false;
  bool incomplete = false;
};

inline bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether the sixteen bytes at p are all ASCII.
inline bool ascii16(const char* p) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 8, sizeof b);
  return ((a | b) & 0x8080808080808080ull) == 0;
}

Scan scan(std::string_view s, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const size_t left = s.size() - pos;
  const unsigned char b0 = p[0];
  Scan r;
  if (b0 < 0x80) return {b0, 1, true, false};
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;   // overlong
    if (b0 == 0xED) hi = 0x9F;   // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;   // overlong
    if (b0 == 0xF4) hi = 0x8F;   // beyond U+10FFFF
  } else {
    r.length = 1;
    return r;
  }
  if (left < 2) { r.length = 1; r.incomplete = true; return r; }
  if (p[1] < lo || p[1] > hi) { r.length = 1; return r; }
  for (size_t i = 2; i < need; ++i) {
    if (left <= i) { r.length = i; r.incomplete = true; return r; }
    if (!is_cont(p[i])) { r.length = i; return r; }
  }
  char32_t c = b0 & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < need; ++i) c = (c << 6) | (p[i] & 0x3F);
  return {c, need, true, false};
}

}  // namespace

Status utf8_validate(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    const Scan r = scan(s, pos);
    if (r.ok) { pos += r.length; continue; }
    if (r.incomplete) return Err("incomplete utf-8 byte sequence from index " + std::to_string(pos));
    return Err("invalid utf-8 sequence of " + std::to_string(r.length) + " bytes from index " +
               std::to_string(pos));
  }
  return {};
}

size_t utf8_valid_up_to(std::string_view s) {
  const char* const p = s.data();
  const size_t n = s.size();
  size_t pos = 0;
  while (pos < n) {
    // ASCII runs are the common case in server replies: sixteen bytes at a time. Every other
    // character is checked in line, so a text of megabytes in a script other than Latin is
    // checked at the pace it is read.
    while (pos + 16 <= n && ascii16(p + pos)) pos += 16;
    if (pos >= n) break;
    if (static_cast<unsigned char>(p[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t length = utf8_multibyte_at(s, pos);
    if (length == 0) return pos;
    pos += length;
  }
  return pos;
}

bool utf8_is_valid(std::string_view s) { return utf8_valid_up_to(s) == s.size(); }

Result<std::u32string> utf8_decode(std::string_view s) {
  BASE_TRY(utf8_validate(s));
  std::u32string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const Scan r = scan(s, pos);
    out.push_back(r.scalar);
    pos += r.length;
  }
  return out;
}

Utf8Step utf8_next(std::string_view s, size_t pos) {
  if (pos >= s.size()) return {0, 0, false};
  const Scan r = scan(s, pos);
  if (r.ok) return {r.scalar, r.length, true};
  return {kReplacementChar, r.length, false};
}

size_t utf8_count(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) pos += utf8_next(s, pos).length;
  return n;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const Utf8Step st = utf8_next(s, pos);
    if (st.valid) out.append(s.substr(pos, st.length));
    else utf8_append(out, kReplacementChar);
    pos += st.length;
  }
  return out;
}

size_t utf8_floor(std::string_view s, size_t budget) {
  if (budget >= s.size()) return s.size();
  // Walk back over continuation bytes to the start of the character that the budget splits;
  // at most three steps for well-formed text.
  size_t cut = budget;
  while (cut > 0 && budget - cut < 3 && is_cont(static_cast<unsigned char>(s[cut]))) --cut;
  return cut;
}

std::string_view utf8_cut(std::string_view s, size_t budget) { return s.substr(0, utf8_floor(s, budget)); }

void utf8_append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace base
