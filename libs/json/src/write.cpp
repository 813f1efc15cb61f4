#include "json/write.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cstring>

#include "base/numtext.h"
#include "base/utf8.h"
#include "raw_text.h"

namespace json {
namespace {

// Bytes that need a look: controls, quote, backslash, and non-ASCII (checked for validity).
inline bool plain_byte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

// True when one of the eight bytes of x needs a look (a byte below 0x20, a quote, a backslash
// or a byte from 0x80): the usual "some byte below n" test, on x and on x with '"' and '\\'
// turned into zero bytes.
inline bool word_needs_look(uint64_t x) {
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t high = 0x8080808080808080u;
  const auto below = [](uint64_t w, uint64_t n) { return (w - ones * n) & ~w; };
  return ((below(x, 0x20) | below(x ^ (ones * '"'), 1) | below(x ^ (ones * '\\'), 1) | x) & high) != 0;
}

// The end of the run of plain bytes of s starting at i.
inline size_t plain_run_end(std::string_view s, size_t i) {
#if defined(__SSE2__)
  // Sixteen at a time: as signed bytes, both controls and non-ASCII bytes are below 0x20.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (i + 16 <= s.size()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i look = _mm_or_si128(_mm_cmplt_epi8(v, space),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    if (const int mask = _mm_movemask_epi8(look)) return i + static_cast<size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  while (i + 8 <= s.size()) {
    uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    if (word_needs_look(x)) break;
    i += 8;
  }
  while (i < s.size() && plain_byte(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The end of the run of s from i that is written as it is: plain bytes and well-formed UTF-8
// sequences. A text in a script other than Latin is one such run, copied at once rather than a
// character at a time.
inline size_t verbatim_run_end(std::string_view s, size_t i) {
  for (;;) {
    i = plain_run_end(s, i);
    while (i < s.size()) {
      const size_t n = base::utf8_multibyte_at(s, i);
      if (n == 0) break;
      i += n;
    }
    if (i >= s.size() || !plain_byte(static_cast<unsigned char>(s[i]))) return i;
  }
}

template <class I>
void append_integer(std::string& out, I value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// The compact form of v, recursively; no state beyond the call stack.
void compact(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += *v.as_bool() ? "true" : "false"; break;
    case Kind::Unsigned: append_integer(out, *v.as_u64()); break;
    case Kind::Signed: append_integer(out, *v.as_i64()); break;
    case Kind::Float: base::append_json(out, *v.as_f64()); break;
    case Kind::String: write_string(out, *v.as_string()); break;
    case Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const Value& e : *v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        compact(out, e);
      }
      out.push_back(']');
      break;
    }
    case Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [k, e] : *v.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, k);
        out.push_back(':');
        compact(out, e);
      }
      out.push_back('}');
      break;
    }
  }
}

// The size of write_string(s): it takes the same steps.
size_t string_size(std::string_view s) {
  size_t n = 2;
  size_t i = 0;
  while (i < s.size()) {
    const size_t run = verbatim_run_end(s, i);
    n += run - i;
    i = run;
    if (i >= s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const base::Utf8Step st = base::utf8_next(s, i);
      n += st.valid ? st.length : 3;  // U+FFFD takes three bytes
      i += st.length;
      continue;
    }
    const bool short_form = c == '"' || c == '\\' || (c >= '\b' && c <= '\r' && c != '\v');
    n += short_form ? 2 : 6;  // \" \\ \b \t \n \f \r, or \u00xx
    ++i;
  }
  return n;
}

template <class I>
size_t integer_size(I value) {
  char buf[24];
  return static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, value).ptr - buf);
}

// The size of v in compact form, plus (when pretty) the line breaks and indentation of the
// pretty form, v standing `depth` levels deep. `scratch` takes the digits of each float.
size_t value_size(const Value& v, bool pretty, size_t depth, std::string& scratch) {
  switch (v.kind()) {
    case Kind::Null: return 4;
    case Kind::Bool: return *v.as_bool() ? 4 : 5;
    case Kind::Unsigned: return integer_size(*v.as_u64());
    case Kind::Signed: return integer_size(*v.as_i64());
    case Kind::Float:
      scratch.clear();
      base::append_json(scratch, *v.as_f64());
      return scratch.size();
    case Kind::String: return string_size(*v.as_string());
    case Kind::Array:
    case Kind::Object: break;
  }
  const size_t n = v.size();
  if (n == 0) return 2;
  size_t sum = 2 + (n - 1);  // brackets and commas
  // Pretty: each element on a line of its own, one level in; the closing bracket on a line at
  // this level; a space after each member's colon.
  if (pretty) sum += n * (1 + 2 * (depth + 1)) + 1 + 2 * depth + (v.is_object() ? n : 0);
  if (const Array* a = v.as_array()) {
    for (const Value& e : *a) sum += value_size(e, pretty, depth + 1, scratch);
  } else {
    for (const auto& [key, e] : *v.as_object()) {
      sum += string_size(key) + 1 + value_size(e, pretty, depth + 1, scratch);  // "key":value
    }
  }
  return sum;
}

}  // namespace

size_t written_size(const Value& v, Style style) {
  std::string scratch;
  return value_size(v, style == Style::Pretty, 0, scratch);
}

void write_string(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const size_t run = verbatim_run_end(s, i);
    out.append(s.data() + i, run - i);
    i = run;
    if (i >= s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // Not well-formed (the run above took every well-formed sequence): one U+FFFD for the
      // bytes base::utf8_next takes as one broken sequence.
      const base::Utf8Step st = base::utf8_next(s, i);
      if (st.valid) out.append(s.data() + i, st.length);
      else base::utf8_append(out, base::kReplacementChar);
      i += st.length;
      continue;
    }
    char escape[6];
    out.append(escape, raw_text::escape_ascii(c, escape));
    ++i;
  }
  out.push_back('"');
}

void Writer::newline_indent(size_t depth) {
  out_.push_back('\n');
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_elements_.empty()) return;
  if (has_elements_.back()) out_.push_back(',');
  has_elements_.back() = true;
  if (style_ == Style::Pretty) newline_indent(has_elements_.size());
}

void Writer::key(std::string_view k) {
  before_value();
  write_string(out_, k);
  out_.push_back(':');
  if (style_ == Style::Pretty) out_.push_back(' ');
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  out_.push_back('{');
  has_elements_.push_back(false);
}

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  has_elements_.push_back(false);
}

void Writer::end_object() {
  const bool had = !has_elements_.empty() && has_elements_.back();
  if (!has_elements_.empty()) has_elements_.pop_back();
  if (had && style_ == Style::Pretty) newline_indent(has_elements_.size());
  out_.push_back('}');
}

void Writer::end_array() {
  const bool had = !has_elements_.empty() && has_elements_.back();
  if (!has_elements_.empty()) has_elements_.pop_back();
  if (had && style_ == Style::Pretty) newline_indent(has_elements_.size());
  out_.push_back(']');
}

void Writer::null() { before_value(); out_ += "null"; }
void Writer::boolean(bool b) { before_value(); out_ += b ? "true" : "false"; }
void Writer::u64(uint64_t u) { before_value(); append_integer(out_, u); }
void Writer::i64(int64_t i) { before_value(); append_integer(out_, i); }
void Writer::f64(double d) { before_value(); base::append_json(out_, d); }
void Writer::string(std::string_view s) { before_value(); write_string(out_, s); }

void Writer::value(const Value& v) {
  if (style_ == Style::Compact) {
    before_value();
    compact(out_, v);
    return;
  }
  switch (v.kind()) {
    case Kind::Null: null(); break;
    case Kind::Bool: boolean(*v.as_bool()); break;
    case Kind::Unsigned: u64(*v.as_u64()); break;
    case Kind::Signed: i64(*v.as_i64()); break;
    case Kind::Float: f64(*v.as_f64()); break;
    case Kind::String: string(*v.as_string()); break;
    case Kind::Array:
      begin_array();
      for (const Value& e : *v.as_array()) value(e);
      end_array();
      break;
    case Kind::Object:
      begin_object();
      for (const auto& [k, e] : *v.as_object()) {
        key(k);
        value(e);
      }
      end_object();
      break;
  }
}

void write_compact(std::string& out, const Value& v) { compact(out, v); }
void write_pretty(std::string& out, const Value& v) { Writer(out, Style::Pretty).value(v); }
std::string to_compact(const Value& v) { std::string s; write_compact(s, v); return s; }
std::string to_pretty(const Value& v) { std::string s; write_pretty(s, v); return s; }

}  // namespace json
