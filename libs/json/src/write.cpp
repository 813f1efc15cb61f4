#include "json/write.h"

#include "base/numtext.h"
#include "base/utf8.h"

namespace json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that need a look: controls, quote, backslash, and non-ASCII (checked for validity).
inline bool plain_byte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

}  // namespace

void write_string(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    size_t run = i;
    while (run < s.size() && plain_byte(static_cast<unsigned char>(s[run]))) ++run;
    out.append(s.data() + i, run - i);
    i = run;
    if (i >= s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const base::Utf8Step st = base::utf8_next(s, i);
      if (st.valid) out.append(s.data() + i, st.length);
      else base::utf8_append(out, base::kReplacementChar);
      i += st.length;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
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
void Writer::u64(uint64_t u) { before_value(); out_ += std::to_string(u); }
void Writer::i64(int64_t i) { before_value(); out_ += std::to_string(i); }
void Writer::f64(double d) { before_value(); base::append_json(out_, d); }
void Writer::string(std::string_view s) { before_value(); write_string(out_, s); }

void Writer::value(const Value& v) {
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

void write_compact(std::string& out, const Value& v) { Writer(out, Style::Compact).value(v); }
void write_pretty(std::string& out, const Value& v) { Writer(out, Style::Pretty).value(v); }
std::string to_compact(const Value& v) { std::string s; write_compact(s, v); return s; }
std::string to_pretty(const Value& v) { std::string s; write_pretty(s, v); return s; }

}  // namespace json
