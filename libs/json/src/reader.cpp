#include "json/reader.h"
#include "json/decode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/numtext.h"
#include "base/utf8.h"
#include "raw_text.h"

namespace json {
namespace {

inline bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The closing quote of a string whose body goes on at d[i] (a quote after an even run of
// backslashes), or n: the most bytes its decoded text can take, to size that text once.
inline size_t closing_quote(const char* d, size_t i, size_t n) {
  while (i < n) {
    const void* q = std::memchr(d + i, '"', n - i);
    if (q == nullptr) return n;
    const size_t at = static_cast<size_t>(static_cast<const char*>(q) - d);
    size_t slashes = 0;
    while (at - slashes > i && d[at - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return at;
    i = at + 1;
  }
  return n;
}

// Appends the decoded text of [p, end), plain bytes and escapes of one letter (simple_run_end),
// `bytes` bytes of it, to out.
void decode_simple_run(std::string& out, const char* p, const char* end, size_t bytes) {
  const size_t at = out.size();
  out.resize(at + bytes);
  char* o = out.data() + at;
  while (p < end) {
    if (*p != '\\') {
      *o++ = *p++;
      continue;
    }
    switch (p[1]) {
      case 'b': *o++ = '\b'; break;
      case 'f': *o++ = '\f'; break;
      case 'n': *o++ = '\n'; break;
      case 'r': *o++ = '\r'; break;
      case 't': *o++ = '\t'; break;
      default: *o++ = p[1]; break;  // " \ /
    }
    p += 2;
  }
}

// The run of plain bytes and escapes of one letter from d[i] (a backslash) decoded onto out: its
// end, i when there is none; non_ascii set when it holds a byte from 0x80. Kept out of the
// reader's loop, whose plain path stays small.
[[gnu::noinline]] size_t decode_run(std::string& out, const char* d, size_t i, size_t n, bool& non_ascii) {
  raw_text::RunCounts run;
  const size_t end = raw_text::simple_run_end<true>(d, i, n, run);
  if (end == i) return i;
  decode_simple_run(out, d + i, d + end, end - i - run.escapes);
  non_ascii = non_ascii || run.non_ascii;
  return end;
}

// Bytes that end a plain run inside a string.
inline bool string_special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// The end of the plain run of d[i, n): the first quote, backslash or control byte, or n. Sets
// non_ascii when the run holds a byte from 0x80 (only such strings need a UTF-8 check).
inline size_t plain_run_end(const char* d, size_t i, size_t n, bool& non_ascii) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const int high = _mm_movemask_epi8(v);
    // As signed bytes, controls and bytes from 0x80 are both below 0x20; the latter are plain.
    const int stop = (_mm_movemask_epi8(_mm_cmplt_epi8(v, space)) & ~high) |
                     _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    if (stop) {
      const int at = __builtin_ctz(stop);
      if (high & ((1 << at) - 1)) non_ascii = true;
      return i + static_cast<size_t>(at);
    }
    if (high) non_ascii = true;
    i += 16;
  }
#endif
  while (i < n && !string_special(static_cast<unsigned char>(d[i]))) {
    if (static_cast<unsigned char>(d[i]) >= 0x80) non_ascii = true;
    ++i;
  }
  return i;
}

// The elements of the containers being read, innermost last: one stack per thread, shared by
// every tree read on it. A frame owns the part of the stack from where it began; it gives the
// stack back to that size however the frame ends, so a failed read leaves nothing behind.
template <class T>
struct ScratchFrame {
  explicit ScratchFrame(std::vector<T>& s) : stack(s), base(s.size()) {}
  ~ScratchFrame() {
    stack.resize(base);
    // An outermost frame lets an unusually large stack go rather than keep it for the thread.
    constexpr size_t kKeptBytes = size_t{1} << 20;
    if (base == 0 && stack.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(stack);
  }
  ScratchFrame(const ScratchFrame&) = delete;
  ScratchFrame& operator=(const ScratchFrame&) = delete;

  // This frame's elements, moved into a vector of exactly their number.
  std::vector<T> take() {
    std::vector<T> out(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(base)),
                       std::make_move_iterator(stack.end()));
    stack.resize(base);
    return out;
  }

  std::vector<T>& stack;
  const size_t base;
};

std::vector<Value>& scratch_values() {
  thread_local std::vector<Value> stack;
  return stack;
}

std::vector<Member>& scratch_members() {
  thread_local std::vector<Member> stack;
  return stack;
}

}  // namespace

// ---------------------------------------------------------------- errors

bool Reader::fail(std::string message) {
  if (failed_) return false;
  failed_ = true;
  message_ = std::move(message);
  error_offset_ = pos_;
  return false;
}

bool Reader::fail_peek(std::string message) {
  if (failed_) return false;
  failed_ = true;
  message_ = std::move(message);
  error_offset_ = pos_ < text_.size() ? pos_ + 1 : text_.size();
  return false;
}

std::string Reader::error_text() const {
  const size_t end = error_offset_ < text_.size() ? error_offset_ : text_.size();
  size_t line = 1, line_start = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return message_ + " at line " + std::to_string(line) + " column " + std::to_string(end - line_start);
}

std::string Reader::describe(const Number& n) {
  switch (n.form) {
    case Number::Form::Unsigned: return "integer `" + std::to_string(n.u) + "`";
    case Number::Form::Signed: return "integer `" + std::to_string(n.i) + "`";
    case Number::Form::Float: return "floating point `" + base::format_plain_point(n.f) + "`";
  }
  return {};
}

std::string Reader::describe_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "string \"";
  for (size_t i = 0; i < s.size();) {
    const base::Utf8Step st = base::utf8_next(s, i);
    const char32_t c = st.scalar;
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == 0) out += "\\0";
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += "\\u{";
      if (c >= 0x10) out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
      out += "}";
    } else {
      base::utf8_append(out, c);
    }
    i += st.length;
  }
  out += "\"";
  return out;
}

bool Reader::fail_invalid_type(std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  std::string found;
  switch (c) {
    case -1: return fail_peek("EOF while parsing a value");
    case 'n':
      ++pos_;
      if (!parse_ident("ull")) return false;
      found = "null";
      break;
    case 't':
      ++pos_;
      if (!parse_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      ++pos_;
      if (!parse_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      ++pos_;
      std::string_view s;
      if (!parse_string_raw(s, scratch_)) return false;
      found = describe_string(s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (c == '-' || is_digit(static_cast<char>(c))) {
        Number n;
        if (!parse_number(n)) return false;
        found = describe(n);
        break;
      }
      return fail_peek("expected value");
  }
  return fail("invalid type: " + found + ", expected " + std::string(expecting));
}

bool Reader::fail_invalid_value(std::string description, std::string_view expecting) {
  return fail("invalid value: " + description + ", expected " + std::string(expecting));
}

// ---------------------------------------------------------------- tokens

int Reader::peek() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
  return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
}

bool Reader::finish() {
  if (failed_) return false;
  if (peek() != -1) return fail_peek("trailing characters");
  return true;
}

bool Reader::parse_ident(std::string_view rest) {
  for (char want : rest) {
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    if (text_[pos_++] != want) return fail("expected ident");
  }
  return true;
}

bool Reader::take_null(bool& was_null) {
  was_null = false;
  if (failed_) return false;
  if (peek() != 'n') return true;
  ++pos_;
  if (!parse_ident("ull")) return false;
  was_null = true;
  return true;
}

// pos_ is just past the opening quote. Plain strings come back as a view into the text; a
// string with escapes is decoded into scratch. Without kDecode the string is only checked, with
// the same errors at the same places, and `out` is its raw text between the quotes.
template <bool kDecode>
bool Reader::scan_string(std::string_view& out, std::string& scratch, bool& escaped) {
  const size_t n = text_.size();
  const char* d = text_.data();
  const size_t body = pos_;
  size_t start = pos_;
  escaped = false;
  bool non_ascii = false;
  for (;;) {
    if constexpr (kDecode) {
      pos_ = plain_run_end(d, pos_, n, non_ascii);
    } else {
      // Only checked: the escapes that need no more than their letter go with the plain bytes.
      raw_text::RunCounts run;
      pos_ = raw_text::simple_run_end<true>(d, pos_, n, run);
      escaped = escaped || run.escapes != 0;
      non_ascii = non_ascii || run.non_ascii;
    }
    if (pos_ >= n) return fail("EOF while parsing a string");
    const char c = d[pos_];
    if (c == '"') {
      if (!kDecode || !escaped) {
        out = text_.substr(body, pos_ - body);
      } else {
        scratch.append(d + start, pos_ - start);
        out = scratch;
      }
      ++pos_;
      // Strings are text: raw bytes must be UTF-8. Escapes only ever produce whole, valid
      // sequences and their own text is ASCII, so the decoded string is valid exactly when its
      // raw bytes are, and a string whose raw bytes are all ASCII is valid as it stands.
      if (non_ascii && !base::utf8_is_valid(out)) return fail("invalid unicode code point");
      return true;
    }
    if (c != '\\') {
      ++pos_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (!escaped) {
      escaped = true;
      if constexpr (kDecode) {
        // Sized once for the whole decoded text (never longer than the raw one), not grown by
        // doubling: a string of megabytes with escapes takes its own size, not up to twice it.
        scratch.clear();
        scratch.reserve(closing_quote(d, pos_, n) - body);
      }
    }
    if constexpr (kDecode) {
      scratch.append(d + start, pos_ - start);
      // The run of plain bytes and escapes of one letter from here, decoded in one go.
      const size_t end = decode_run(scratch, d, pos_, n, non_ascii);
      if (end != pos_) {
        pos_ = start = end;
        continue;
      }
    }
    ++pos_;
    if (pos_ >= n) return fail("EOF while parsing a string");
    const char e = d[pos_++];
    const auto put = [&](char byte) {
      if constexpr (kDecode) scratch.push_back(byte);
      (void)byte;
    };
    switch (e) {
      case '"': put('"'); break;
      case '\\': put('\\'); break;
      case '/': put('/'); break;
      case 'b': put('\b'); break;
      case 'f': put('\f'); break;
      case 'n': put('\n'); break;
      case 'r': put('\r'); break;
      case 't': put('\t'); break;
      case 'u': {
        auto hex4 = [&](uint32_t& v) {
          if (n - pos_ < 4) {
            pos_ = n;
            return fail("EOF while parsing a string");
          }
          v = 0;
          bool ok = true;
          for (int k = 0; k < 4; ++k) {
            const int h = hex_value(d[pos_ + k]);
            if (h < 0) ok = false;
            v = (v << 4) | static_cast<uint32_t>(h < 0 ? 0 : h);
          }
          pos_ += 4;
          return ok ? true : fail("invalid escape");
        };
        uint32_t u = 0;
        if (!hex4(u)) return false;
        if (u >= 0xDC00 && u <= 0xDFFF) return fail("lone leading surrogate in hex escape");
        if (u >= 0xD800 && u <= 0xDBFF) {
          if (pos_ >= n) return fail("EOF while parsing a string");
          if (d[pos_] != '\\') {
            ++pos_;
            return fail("unexpected end of hex escape");
          }
          ++pos_;
          if (pos_ >= n) return fail("EOF while parsing a string");
          if (d[pos_] != 'u') {
            ++pos_;
            return fail("unexpected end of hex escape");
          }
          ++pos_;
          uint32_t lo = 0;
          if (!hex4(lo)) return false;
          if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        }
        if constexpr (kDecode) base::utf8_append(scratch, u);
        break;
      }
      default: return fail("invalid escape");
    }
    start = pos_;
  }
}

bool Reader::parse_string_raw(std::string_view& out, std::string& scratch) {
  bool escaped = false;
  return scan_string<true>(out, scratch, escaped);
}

DecodedSize decoded_size(std::string_view body, size_t from) {
  DecodedSize out;
  const char* d = body.data();
  const size_t n = body.size();
  size_t i = std::min(from, n);
  for (;;) {
    raw_text::RunCounts run;
    const size_t j = raw_text::simple_run_end<true>(d, i, n, run);
    out.bytes += j - i - run.escapes;
    out.line_feeds += run.line_feeds;
    if (j >= n) return out;
    // A "\u" escape: the scalar's UTF-8 bytes (a surrogate pair's four); anything else a body
    // that was not accepted, a byte at a time.
    i = j;
    if (d[j] != '\\' || j + 1 >= n || d[j + 1] != 'u') {
      ++out.bytes;
      ++i;
      continue;
    }
    const char32_t c = raw_text::decode_escape(body, i);
    out.bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    out.line_feeds += c == '\n';
    i = std::min(i, n);
  }
}

// Checks the number grammar from pos_ (at "-" or a digit). While skipping, the end of the text
// inside a number counts as an invalid number; while reading, as the end of a value.
bool Reader::scan_number(bool skipping, Number* out) {
  const size_t n = text_.size();
  const char* d = text_.data();
  const size_t start = pos_;
  bool negative = false;
  if (d[pos_] == '-') {
    negative = true;
    ++pos_;
  }
  if (pos_ >= n) return fail(skipping ? "invalid number" : "EOF while parsing a value");
  const char first = d[pos_++];
  uint64_t mantissa = 0;
  bool overflow = false;
  if (first == '0') {
    if (pos_ < n && is_digit(d[pos_])) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    mantissa = static_cast<uint64_t>(first - '0');
    while (pos_ < n && is_digit(d[pos_])) {
      const unsigned digit = static_cast<unsigned>(d[pos_] - '0');
      if (!overflow) {
        if (mantissa > (UINT64_MAX - digit) / 10) overflow = true;
        else mantissa = mantissa * 10 + digit;
      }
      ++pos_;
    }
  } else {
    return fail("invalid number");
  }
  const size_t int_digits = pos_ - start - (negative ? 1 : 0);
  bool is_float = overflow;
  bool exponent = false;
  if (pos_ < n && d[pos_] == '.') {
    ++pos_;
    const size_t digits = pos_;
    while (pos_ < n && is_digit(d[pos_])) ++pos_;
    if (pos_ == digits) {
      if (pos_ < n || skipping) return fail_peek("invalid number");
      return fail_peek("EOF while parsing a value");
    }
    is_float = true;
  }
  if (pos_ < n && (d[pos_] == 'e' || d[pos_] == 'E')) {
    ++pos_;
    if (pos_ < n && (d[pos_] == '+' || d[pos_] == '-')) ++pos_;
    if (pos_ >= n) return fail(skipping ? "invalid number" : "EOF while parsing a value");
    if (!is_digit(d[pos_++])) return fail("invalid number");
    while (pos_ < n && is_digit(d[pos_])) ++pos_;
    is_float = true;
    exponent = true;
  }
  if (!out) {
    // Checking reads no value: only a float can fail, by passing the largest double (1.8e308),
    // and one without exponent and with fewer than 309 digits before the point never does.
    if (skipping || !is_float || (!exponent && int_digits < 309)) return true;
    if (!std::isfinite(raw_text::parse_double(text_.substr(start, pos_ - start)))) return fail("number out of range");
    return true;
  }
  if (!is_float) {
    if (!negative) {
      out->form = Number::Form::Unsigned;
      out->u = mantissa;
      return true;
    }
    // -0 and magnitudes beyond the signed range are kept as floats.
    if (mantissa != 0 && mantissa <= (uint64_t{1} << 63)) {
      out->form = Number::Form::Signed;
      out->i = static_cast<int64_t>(0 - mantissa);
      return true;
    }
    if (mantissa == 0) {
      out->form = Number::Form::Float;
      out->f = -0.0;
      out->minus_zero = true;
      return true;
    }
  }
  const double v = raw_text::parse_double(text_.substr(start, pos_ - start));
  if (!std::isfinite(v)) return fail("number out of range");
  out->form = Number::Form::Float;
  out->f = v;
  return true;
}

bool Reader::parse_number(Number& out) { return scan_number(false, &out); }
bool Reader::skip_number() { return scan_number(true, nullptr); }
bool Reader::check_number() { return scan_number(false, nullptr); }

bool Reader::skip_string() {
  const size_t n = text_.size();
  const char* d = text_.data();
  bool non_ascii = false;  // a skipped string is only checked for form
  for (;;) {
    pos_ = plain_run_end(d, pos_, n, non_ascii);
    if (pos_ >= n) return fail("EOF while parsing a string");
    const char c = d[pos_++];
    if (c == '"') return true;
    if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (pos_ >= n) return fail("EOF while parsing a string");
    switch (d[pos_++]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        // A skipped string is only checked for form: four hex digits, pairing not required.
        if (n - pos_ < 4) {
          pos_ = n;
          return fail("EOF while parsing a string");
        }
        bool ok = true;
        for (int k = 0; k < 4; ++k) ok &= hex_value(d[pos_ + k]) >= 0;
        pos_ += 4;
        if (!ok) return fail("invalid escape");
        break;
      }
      default: return fail("invalid escape");
    }
  }
}

// ---------------------------------------------------------------- typed leaves

std::size_t Reader::count_elements_left(std::size_t element_bytes) const {
  const char* d = text_.data();
  const std::size_t n = text_.size();
  // n elements that read take n * element_bytes, n - 1 commas and the closing bracket.
  const std::size_t most = std::max<std::size_t>((n - std::min(pos_, n)) / (std::max<std::size_t>(element_bytes, 1) + 1), 1);
  std::size_t count = 1, open = 0;
  bool escaped = false;
  for (std::size_t i = pos_; i < n && count < most; ++i) {
    switch (d[i]) {
      case '"': i = raw_text::string_end(text_, i + 1, escaped); break;
      case '[': case '{': ++open; break;
      case ']': case '}':
        if (open == 0) return count;
        --open;
        break;
      case ',': count += open == 0; break;
      default: break;
    }
  }
  return std::min(count, most);
}

bool Reader::read_string(std::string& out, std::string_view expecting) {
  // Decoded into `out` itself: a long string with escapes is held once, not in the reader's
  // scratch and again in `out`.
  const bool string = !failed_ && peek() == '"';
  std::string_view s;
  if (!read_string_in(s, out, expecting)) {
    if (string) out.clear();  // cut or malformed part-way: nothing half-read is left
    return false;
  }
  if (s.data() != out.data()) out.assign(s);
  return true;
}

bool Reader::read_string_view(std::string_view& out, std::string_view expecting) {
  return read_string_in(out, scratch_, expecting);
}

bool Reader::read_string_in(std::string_view& out, std::string& scratch, std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  if (c == '"') {
    ++pos_;
    return parse_string_raw(out, scratch);
  }
  if (c == -1) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool Reader::read_bool(bool& out, std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  if (c == 't') {
    ++pos_;
    out = true;
    return parse_ident("rue");
  }
  if (c == 'f') {
    ++pos_;
    out = false;
    return parse_ident("alse");
  }
  if (c == -1) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool Reader::read_number(Number& out, std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  if (c == '-' || (c >= '0' && c <= '9')) return parse_number(out);
  if (c == -1) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

// ---------------------------------------------------------------- containers

bool Reader::check_depth() {
  if (--depth_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

bool Reader::enter_object(std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  if (c == '{') {
    if (!check_depth()) return false;
    ++pos_;
    return true;
  }
  if (c == -1) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool Reader::enter_array(std::string_view expecting) {
  if (failed_) return false;
  const int c = peek();
  if (c == '[') {
    if (!check_depth()) return false;
    ++pos_;
    return true;
  }
  if (c == -1) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(expecting);
}

bool Reader::next_key(bool& first, bool& has, std::string_view& key) {
  if (!key_opening(first, has) || !has) return !failed_;
  has = false;
  if (!parse_string_raw(key, key_scratch_)) return false;
  has = true;
  return true;
}

// next_key up to and including the key's opening quote.
bool Reader::key_opening(bool& first, bool& has) {
  has = false;
  if (failed_) return false;
  int c = peek();
  if (c == -1) return fail_peek("EOF while parsing an object");
  if (c == '}') {
    ++pos_;
    ++depth_;
    return true;
  }
  if (first) {
    first = false;
    if (c != '"') return fail_peek("key must be a string");
  } else if (c == ',') {
    ++pos_;
    c = peek();
    if (c == '}') return fail_peek("trailing comma");
    if (c == -1) return fail_peek("EOF while parsing a value");
    if (c != '"') return fail_peek("key must be a string");
  } else {
    return fail_peek("expected `,` or `}`");
  }
  ++pos_;
  has = true;
  return true;
}

bool Reader::colon() {
  if (failed_) return false;
  const int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  if (c == -1) return fail_peek("EOF while parsing an object");
  return fail_peek("expected `:`");
}

bool Reader::next_element(bool& first, bool& has) {
  has = false;
  if (failed_) return false;
  int c = peek();
  if (c == -1) return fail_peek("EOF while parsing a list");
  if (c == ']') {
    ++pos_;
    ++depth_;
    return true;
  }
  if (first) {
    first = false;
  } else if (c == ',') {
    ++pos_;
    c = peek();
    if (c == ']') return fail_peek("trailing comma");
    if (c == -1) return fail_peek("EOF while parsing a value");
  } else {
    return fail_peek("expected `,` or `]`");
  }
  has = true;
  return true;
}

bool Reader::end_fixed_array() {
  if (failed_) return false;
  const int c = peek();
  if (c == ']') {
    ++pos_;
    ++depth_;
    return true;
  }
  if (c == -1) return fail_peek("EOF while parsing a list");
  if (c == ',') {
    ++pos_;
    if (peek() == ']') return fail_peek("trailing comma");
  }
  return fail_peek("trailing characters");
}

// ---------------------------------------------------------------- whole values

bool Reader::read_value(Value& out) { return !failed_ && read_value_at(out); }

bool Reader::read_value_at(Value& out) {
  const int c = peek();
  switch (c) {
    case -1: return fail_peek("EOF while parsing a value");
    case 'n':
      ++pos_;
      out = Value();
      return parse_ident("ull");
    case 't':
      ++pos_;
      out = Value(true);
      return parse_ident("rue");
    case 'f':
      ++pos_;
      out = Value(false);
      return parse_ident("alse");
    case '"': {
      ++pos_;
      std::string_view s;
      if (!parse_string_raw(s, scratch_)) return false;
      out = Value(std::string(s));
      return true;
    }
    case '[': {
      if (!check_depth()) return false;
      ++pos_;
      // Elements collect on this thread's scratch stack (nested containers above them) and
      // move into an array of exactly their number at "]": no growing copies per container.
      ScratchFrame<Value> frame(scratch_values());
      bool first = true, has = false;
      for (;;) {
        if (!next_element(first, has)) return false;
        if (!has) break;
        // Read aside: a nested container grows the same stack, which may move its elements.
        Value v;
        if (!read_value_at(v)) return false;
        frame.stack.push_back(std::move(v));
      }
      out = Value(frame.take());
      return true;
    }
    case '{': {
      if (!check_depth()) return false;
      ++pos_;
      ScratchFrame<Member> frame(scratch_members());
      bool first = true, has = false;
      std::string_view key;
      for (;;) {
        if (!next_key(first, has, key)) return false;
        if (!has) break;
        std::string k(key);  // the key's view lasts only until the next string is read
        if (!colon()) return false;
        Value v;
        if (!read_value_at(v)) return false;
        frame.stack.push_back(Member{std::move(k), std::move(v)});
      }
      // Sorted once per object; a repeated key keeps its last value.
      out = Value(Object::from_members(frame.take()));
      return true;
    }
    default: break;
  }
  if (c == '-' || is_digit(static_cast<char>(c))) {
    Number n;
    if (!parse_number(n)) return false;
    switch (n.form) {
      case Number::Form::Unsigned: out = Value::from_u64(n.u); break;
      case Number::Form::Signed: out = Value::from_i64(n.i); break;
      case Number::Form::Float: out = Value(n.f); break;
    }
    return true;
  }
  return fail_peek("expected value");
}

bool Reader::check_value(bool& keys_in_order) {
  if (failed_) return false;
  // The containers open, innermost last. The depth budget bounds them, as it bounds
  // read_value's recursion; a value read inside others has less of it left.
  struct Open {
    bool object = false;
    bool first = true;
    bool key_escaped = false;
    size_t key = 0, key_size = std::string_view::npos;  // the last key read: its raw text
  };
  Open open[kDepthBudget];
  size_t top = 0;
  std::string_view s;
  bool escaped = false;
  for (;;) {
    // A value, read as read_value_at reads it.
    const int c = peek();
    switch (c) {
      case -1: return fail_peek("EOF while parsing a value");
      case 'n': ++pos_; if (!parse_ident("ull")) return false; break;
      case 't': ++pos_; if (!parse_ident("rue")) return false; break;
      case 'f': ++pos_; if (!parse_ident("alse")) return false; break;
      case '"': ++pos_; if (!scan_string<false>(s, scratch_, escaped)) return false; break;
      case '[':
      case '{':
        if (!check_depth()) return false;
        ++pos_;
        open[top++] = Open{c == '{'};
        break;
      default: {
        if (c != '-' && !is_digit(static_cast<char>(c))) return fail_peek("expected value");
        if (!check_number()) return false;
      }
    }
    // Up to the next value: the containers that close, then the next element or member.
    for (;;) {
      if (top == 0) return true;
      Open& o = open[top - 1];
      bool has = false;
      if (!o.object) {
        if (!next_element(o.first, has)) return false;
        if (!has) { --top; continue; }
        break;
      }
      if (!key_opening(o.first, has)) return false;
      if (!has) { --top; continue; }
      const size_t key = pos_;
      if (!scan_string<false>(s, key_scratch_, escaped)) return false;
      if (keys_in_order && o.key_size != std::string_view::npos &&
          raw_text::compare_decoded(text_.substr(o.key, o.key_size), o.key_escaped, s, escaped) >= 0) {
        keys_in_order = false;
      }
      o.key = key;
      o.key_size = s.size();
      o.key_escaped = escaped;
      if (!colon()) return false;
      break;
    }
  }
}

// Walks a value of any depth with an explicit stack of open brackets, so that a skipped member
// costs no native stack and no depth budget however deeply it nests.
bool Reader::skip_value() {
  if (failed_) return false;
  std::string& stack = skip_stack_;
  stack.clear();
  for (;;) {
    // A value.
    int c = peek();
    bool opened = false;
    switch (c) {
      case -1: return fail_peek("EOF while parsing a value");
      case 'n': ++pos_; if (!parse_ident("ull")) return false; break;
      case 't': ++pos_; if (!parse_ident("rue")) return false; break;
      case 'f': ++pos_; if (!parse_ident("alse")) return false; break;
      case '"': ++pos_; if (!skip_string()) return false; break;
      case '[': case '{':
        ++pos_;
        stack.push_back(static_cast<char>(c));
        opened = true;
        break;
      default:
        if (c == '-' || is_digit(static_cast<char>(c))) {
          if (!skip_number()) return false;
          break;
        }
        return fail_peek("expected value");
    }
    // After the value: close finished containers, then find where the next value starts.
    bool accept_comma = !opened;
    for (;;) {
      if (stack.empty()) return true;
      const char frame = stack.back();
      c = peek();
      if (c == -1) return fail_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      if ((frame == '[' && c == ']') || (frame == '{' && c == '}')) {
        ++pos_;
        stack.pop_back();
        accept_comma = true;
        continue;
      }
      if (accept_comma) {
        if (c != ',') return fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        ++pos_;
      }
      break;
    }
    if (stack.back() == '{') {
      const int k = peek();
      if (k == -1) return fail_peek("EOF while parsing a value");
      if (k != '"') return fail_peek("key must be a string");
      ++pos_;
      if (!skip_string()) return false;
      if (!colon()) return false;
    }
  }
}

}  // namespace json

namespace json {

template <>
base::Result<Value> from_text<Value, Decode<Value>>(std::string_view text) {
  // Read straight into the result, so the tree is never moved into it afterwards.
  Reader r(text);
  base::Result<Value> out{Value{}};
  if (!Decode<Value>::read(r, *out) || !r.finish()) out = base::Err(r.error_text());
  return out;
}

}  // namespace json
