#pragma once
// JSON writers.
//
//   to_compact(v)  {"a":1,"b":[true,null]}
//   to_pretty(v)   two-space indent, one element per line, "{}"/"[]" when empty, no final line feed
//   written_size(v, style)   the size of to_compact(v) / to_pretty(v), found without writing it
//
// Strings: quote, backslash and control characters escaped (\b \f \n \r \t, others \u00xx in
// lower-case hex); everything else as it is in UTF-8 (invalid UTF-8 becomes U+FFFD, so the
// output is always valid JSON). Floats: shortest round-trip digits, ".0" on integral values,
// exponent form only far from the point (1e16, 1e-7); a non-finite float is written null.
//
// Writer streams records whose members keep their own order:
//   json::Writer w(out, json::Style::Pretty);
//   w.begin_object(); w.key("status"); w.string(s); w.key("capital"); w.f64(c); w.end_object();

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace json {

class RawValue;  // json/raw.h

enum class Style : uint8_t { Compact, Pretty };

// How the numbers of a raw value (json/raw.h) are written. A tree keeps a number as a 64-bit
// integer or a double, so writing it is writing that: digits past a double's are lost and a
// float takes its shortest round-trip form. Text that goes back to where it came from (a
// configuration saved unedited) keeps every number as the token it was read.
enum class Numbers : uint8_t {
  AsTree,  // as the tree of the text writes it: 1e15 as 1000000000000000.0, 2^64 as 1.8446744073709552e19
  AsRead,  // the token as it stands in the text: 1e15, 18446744073709551616, -0
};

std::string to_compact(const Value& v);
std::string to_pretty(const Value& v);
void write_compact(std::string& out, const Value& v);
void write_pretty(std::string& out, const Value& v);
// A JSON string literal of s, quotes included.
void write_string(std::string& out, std::string_view s);
// The exact size of v written in the style: reserve it, and a long text is written into one
// buffer instead of one that doubles (holding up to twice the text, and copying it on the way).
size_t written_size(const Value& v, Style style);

class Writer {
 public:
  Writer(std::string& out, Style style) : out_(out), style_(style) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);  // inside an object, before each member's value

  void null();
  void boolean(bool b);
  void u64(uint64_t u);
  void i64(int64_t i);
  void f64(double d);            // non-finite: null
  void string(std::string_view s);
  void value(const Value& v);
  // A raw value, written as value() writes its tree (json/raw.h), its numbers as `numbers` says.
  void raw(const RawValue& v, Numbers numbers = Numbers::AsTree);
  // The same in `style` whatever the writer's own: a compact value inside a pretty record.
  void raw(const RawValue& v, Numbers numbers, Style style);
  // A raw value's tokens exactly as they were read, in their order (member order and repeated
  // keys kept), without the white space between them: JSON that goes back as it came, compact,
  // never longer than its text (it was checked when it was read).
  void raw_tokens(const RawValue& v);

 private:
  void before_value();
  void newline_indent(size_t depth);

  std::string& out_;
  Style style_;
  std::vector<bool> has_elements_;  // one entry per open object or array
  bool after_key_ = false;
};

}  // namespace json
