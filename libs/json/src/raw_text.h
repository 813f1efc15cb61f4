#pragma once
// Steps over JSON text that has already been checked (json::Reader::check_value): the ends of
// strings, numbers and whole values, escapes decoded one at a time, keys compared by their
// decoded bytes, numbers classified by the form a tree gives them. Nothing here checks the
// grammar again; on text that was not checked the results are unspecified (but stay in bounds).

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/value.h"

namespace json::raw_text {

inline bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

inline size_t skip_ws(std::string_view t, size_t i) {
  while (i < t.size() && is_ws(t[i])) ++i;
  return i;
}

// The first quote or backslash of t from i, or t.size().
inline size_t quote_or_backslash(std::string_view t, size_t i) {
  const char* d = t.data();
  const size_t n = t.size();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  while (i < n && d[i] != '"' && d[i] != '\\') ++i;
  return i;
}

// The bits set in a 16-bit mask (without relying on a popcount instruction, which the baseline
// x86-64 lacks: the builtin would be a library call).
inline unsigned bits16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

// What a run of a string body holds (simple_run_end): its two-byte escapes, those of them that
// are line feeds ("\n"), and whether a byte from 0x80 was in it.
struct RunCounts {
  size_t escapes = 0;
  size_t line_feeds = 0;
  bool non_ascii = false;
};

// The letters of the two-byte escapes a run takes: " \ b f n r t, and / when kSlash (the
// reader's and the measure's runs; the printer writes "\/" otherwise than it was read).
template <bool kSlash>
inline bool simple_escape_letter(char c) {
  switch (c) {
    case '"': case '\\': case 'b': case 'f': case 'n': case 'r': case 't': return true;
    case '/': return kSlash;
    default: return false;
  }
}

// d[i] begins a token of a string body (not the letter of an escape): the end of the run of
// plain bytes (not a quote, backslash or control) and two-byte escapes by simple_escape_letter
// from there, at most to n; its escapes are counted into `counts`. The run stops at the closing
// quote, a control byte, any other escape ("\u", a bad letter), or a backslash whose letter is
// at n or past it: always on the first byte of a token. Sixteen bytes at a time where every
// backslash in them stands alone (a string of line feeds, of tabs between words); a pair of
// backslashes ("\\") is taken a token at a time.
template <bool kSlash>
inline size_t simple_run_end(const char* d, size_t i, size_t n, RunCounts& counts) {
  for (;;) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i letter_n = _mm_set1_epi8('n');
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      const unsigned slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash)));
      // As signed bytes, controls and bytes from 0x80 are both below 0x20; the latter are plain.
      const unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, space))) & ~high;
      const unsigned all_quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
      if ((slashes | controls | all_quotes) == 0) {
        // Plain bytes only, the most of a text without escapes.
        counts.non_ascii = counts.non_ascii || high != 0;
        i += 16;
        continue;
      }
      if (slashes == 0) {
        // The end of a string without escapes (or a control): where a plain run stops.
        const unsigned stop = all_quotes | controls;
        counts.non_ascii = counts.non_ascii || (high & ((1u << __builtin_ctz(stop)) - 1)) != 0;
        return i + static_cast<size_t>(__builtin_ctz(stop));
      }
      if (slashes & (slashes << 1)) break;  // "\\": taken a token at a time below
      // A backslash in the last byte has its letter in the next sixteen: left to them.
      const unsigned take = (slashes & 0x8000u) ? 0x7FFFu : 0xFFFFu;
      const unsigned letters = (slashes << 1) & take;
      // The bytes that may be an escape's letter (a backslash's is not: "\\" was left above).
      __m128i ok = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('b')), _mm_cmpeq_epi8(v, _mm_set1_epi8('f')));
      ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, letter_n), _mm_cmpeq_epi8(v, _mm_set1_epi8('r'))));
      ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('t')), _mm_cmpeq_epi8(v, quote)));
      if constexpr (kSlash) ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
      // Stops: a quote that is no escape's letter, a control, an escape of another letter.
      const unsigned quotes = all_quotes & ~letters;
      const unsigned bad = letters & ~static_cast<unsigned>(_mm_movemask_epi8(ok));
      // At a bad letter the run stops at its backslash.
      const unsigned stop = (quotes | controls | (bad >> 1)) & take;
      const unsigned line_feeds = letters & static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, letter_n)));
      if (stop) {
        const unsigned before = (1u << __builtin_ctz(stop)) - 1;
        // Escapes wholly before the stop (a stop is never an escape's letter).
        counts.escapes += static_cast<size_t>(bits16(slashes & before));
        counts.line_feeds += static_cast<size_t>(bits16(line_feeds & before));
        counts.non_ascii = counts.non_ascii || (high & before) != 0;
        return i + static_cast<size_t>(__builtin_ctz(stop));
      }
      counts.escapes += static_cast<size_t>(bits16(slashes & take));
      counts.line_feeds += static_cast<size_t>(bits16(line_feeds));
      counts.non_ascii = counts.non_ascii || (high & take) != 0;
      i += take == 0xFFFFu ? 16 : 15;
    }
#endif
    // A token at a time: up to sixteen bytes on (then the wide loop again), or to n.
    const size_t until = n - i > 16 ? i + 16 : n;
    while (i < until) {
      const unsigned char c = static_cast<unsigned char>(d[i]);
      if (c == '\\') {
        if (i + 1 >= n || !simple_escape_letter<kSlash>(d[i + 1])) return i;
        ++counts.escapes;
        counts.line_feeds += d[i + 1] == 'n';
        i += 2;
        continue;
      }
      if (c == '"' || c < 0x20) return i;
      counts.non_ascii = counts.non_ascii || c >= 0x80;
      ++i;
    }
    if (i >= n) return n;
  }
}

// i just past a string's opening quote: the index of its closing quote. `escaped` tells whether
// the string holds an escape.
inline size_t string_end(std::string_view t, size_t i, bool& escaped) {
  i = quote_or_backslash(t, i);
  escaped = i < t.size() && t[i] == '\\';
  if (!escaped) return i;
  // From the first escape on, the closing quote is the first quote after an even run of
  // backslashes: found by quotes alone, not escape by escape (a text of line feeds holds one
  // every other byte).
  const char* d = t.data();
  const size_t n = t.size(), first = i;
  for (;;) {
    const void* quote = std::memchr(d + i, '"', n - i);
    if (quote == nullptr) return n;
    const size_t at = static_cast<size_t>(static_cast<const char*>(quote) - d);
    size_t slashes = 0;
    while (at - slashes > first && d[at - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return at;
    i = at + 1;
  }
}

inline size_t number_end(std::string_view t, size_t i) {
  while (i < t.size()) {
    const char c = t[i];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
    ++i;
  }
  return i;
}

// The end of the value starting at t[i] (no white space before it). Containers are passed over
// with a count of open brackets: no stack, whatever the depth.
inline size_t value_end(std::string_view t, size_t i) {
  bool escaped = false;
  switch (t[i]) {
    case '"': return string_end(t, i + 1, escaped) + 1;
    case 'n': case 't': return i + 4;
    case 'f': return i + 5;
    case '[': case '{': break;
    default: return number_end(t, i);
  }
  size_t open = 0;
  const char* d = t.data();
  const size_t n = t.size();
  while (i < n) {
    const char c = d[i];
    if (c == '"') {
      i = string_end(t, i + 1, escaped) + 1;
      continue;
    }
    ++i;
    if (c == '[' || c == '{') {
      ++open;
    } else if (c == ']' || c == '}') {
      if (--open == 0) return i;
    }
  }
  return n;
}

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

inline uint32_t hex4(std::string_view t, size_t i) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4 && i + k < t.size(); ++k) v = (v << 4) | static_cast<uint32_t>(hex_digit(t[i + k]));
  return v;
}

// The scalar of the escape at t[i] (a backslash); i moves past it (past both halves of a
// surrogate pair).
inline char32_t decode_escape(std::string_view t, size_t& i) {
  const char e = i + 1 < t.size() ? t[i + 1] : '\\';
  i += 2;
  switch (e) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'u': break;
    default: return static_cast<unsigned char>(e);  // " \ /
  }
  uint32_t u = hex4(t, i);
  i += 4;
  if (u >= 0xD800 && u <= 0xDBFF) {
    const uint32_t lo = hex4(t, i + 2);
    i += 6;
    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
  }
  return u;
}

// The escape a string's writer spells for an ASCII byte that cannot stand as it is (a quote, a
// backslash, a control) into buf (room for 6): \" \\ \b \f \n \r \t, else \u00xx; its size.
inline size_t escape_ascii(unsigned char c, char* buf) {
  char e = 0;
  switch (c) {
    case '"': e = '"'; break;
    case '\\': e = '\\'; break;
    case '\b': e = 'b'; break;
    case '\f': e = 'f'; break;
    case '\n': e = 'n'; break;
    case '\r': e = 'r'; break;
    case '\t': e = 't'; break;
    default: break;
  }
  buf[0] = '\\';
  if (e != 0) {
    buf[1] = e;
    return 2;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const char u[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
  std::memcpy(buf + 1, u, sizeof u);
  return 6;
}

// The UTF-8 bytes of scalar c into buf; their number.
inline size_t utf8_bytes(char32_t c, char* buf) {
  if (c < 0x80) {
    buf[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (c >> 6));
    buf[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (c >> 12));
    buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  buf[0] = static_cast<char>(0xF0 | (c >> 18));
  buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  buf[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The decoded bytes of a raw string body (the text between its quotes), one at a time.
class DecodedBytes {
 public:
  explicit DecodedBytes(std::string_view raw) : raw_(raw) {}
  // The next byte (0..255), or -1 at the end.
  int next() {
    if (held_ < count_) return static_cast<unsigned char>(buf_[held_++]);
    if (i_ >= raw_.size()) return -1;
    if (raw_[i_] != '\\') return static_cast<unsigned char>(raw_[i_++]);
    count_ = utf8_bytes(decode_escape(raw_, i_), buf_);
    held_ = 1;
    return static_cast<unsigned char>(buf_[0]);
  }

 private:
  std::string_view raw_;
  size_t i_ = 0;
  char buf_[4] = {};
  size_t held_ = 0, count_ = 0;
};

// Compares byte strings as std::string does (unsigned bytes, a prefix first), eight bytes at a
// time: keys are short, and sorting an object's keys compares them often.
inline int compare_bytes(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Compares two raw string bodies by their decoded bytes (unsigned, as std::string does): <0, 0
// or >0. Bodies without escapes compare as they stand.
inline int compare_decoded(std::string_view a, bool a_escaped, std::string_view b, bool b_escaped) {
  if (!a_escaped && !b_escaped) return compare_bytes(a, b);
  DecodedBytes x(a), y(b);
  for (;;) {
    const int cx = x.next(), cy = y.next();
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx < 0) return 0;
  }
}

// Compares a raw string body by its decoded bytes with a plain text (whose backslashes are
// bytes like any other): <0, 0 or >0.
inline int compare_to_plain(std::string_view raw, bool escaped, std::string_view plain) {
  if (!escaped) return compare_bytes(raw, plain);
  DecodedBytes x(raw);
  for (const char c : plain) {
    const int cx = x.next(), cy = static_cast<unsigned char>(c);
    if (cx != cy) return cx < cy ? -1 : 1;  // the end (-1) orders first
  }
  return x.next() < 0 ? 0 : 1;
}

// Whether a raw string body decodes to `plain`.
inline bool decodes_to(std::string_view raw, bool escaped, std::string_view plain) {
  if (!escaped) return raw == plain;
  DecodedBytes bytes(raw);
  for (const char c : plain) {
    if (bytes.next() != static_cast<unsigned char>(c)) return false;
  }
  return bytes.next() < 0;
}

// The kind a tree gives the checked number text `num`: integers that fit 64 bits keep their
// form, "-0" and anything with a fraction, an exponent or more digits are floats.
inline Kind number_kind(std::string_view num) {
  for (const char c : num) {
    if (c == '.' || c == 'e' || c == 'E') return Kind::Float;
  }
  const bool negative = num.front() == '-';
  const std::string_view digits = negative ? num.substr(1) : num;
  if (negative && digits == "0") return Kind::Float;
  // The largest magnitude of each form; longer digit strings never fit, as long ones compare
  // as text.
  const std::string_view limit = negative ? std::string_view("9223372036854775808") : std::string_view("18446744073709551615");
  if (digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit)) {
    return negative ? Kind::Signed : Kind::Unsigned;
  }
  return Kind::Float;
}

// Whether the checked float text `num` is already what the writer writes for its double: a
// point and no exponent, no zero ending the fraction, at most four zeros between the point and
// the first digit of a value below 1 (the writer's fixed form), and at most 15 significant
// digits. A double keeps any 15 digits, and two texts of that few digits never give the same
// double, so its shortest form has exactly those digits.
inline bool float_keeps_its_text(std::string_view num) {
  size_t i = num.front() == '-' ? 1 : 0;
  const size_t int_start = i;
  while (i < num.size() && num[i] >= '0' && num[i] <= '9') ++i;
  const size_t int_digits = i - int_start;
  if (i >= num.size() || num[i] != '.') return false;
  const std::string_view fraction = num.substr(i + 1);
  if (fraction.empty() || fraction.back() == '0') return false;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return false;
  }
  if (int_digits == 1 && num[int_start] == '0') {
    const size_t zeros = fraction.find_first_not_of('0');
    return zeros <= 4 && fraction.size() - zeros <= 15;
  }
  return int_digits + fraction.size() <= 15;
}

// The double of a number text, as the reader reads it: nearest, with what lies beyond the range
// of from_chars taken by strtod (infinity or zero).
inline double parse_double(std::string_view num) {
  double v = 0.0;
  const auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    const std::string copy(num);
    v = std::strtod(copy.c_str(), nullptr);
  }
  return v;
}

}  // namespace json::raw_text
