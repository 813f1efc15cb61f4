#include "json/raw.h"

#include <algorithm>

namespace json {

namespace {

// Writes v pretty to `levels` levels: a container opening at depth >= levels is compact.
void write_levels(std::string& out, const Value& v, size_t levels, size_t depth) {
  if (depth >= levels || (!v.is_array() && !v.is_object())) {
    write_compact(out, v);
    return;
  }
  if (v.size() == 0) {
    out += v.is_array() ? "[]" : "{}";
    return;
  }
  out.push_back(v.is_array() ? '[' : '{');
  bool first = true;
  auto element = [&](const std::string* key, const Value& e) {
    if (!first) out.push_back(',');
    first = false;
    out.push_back('\n');
    out.append((depth + 1) * 2, ' ');
    if (key) {
      write_string(out, *key);
      out += ": ";
    }
    write_levels(out, e, levels, depth + 1);
  };
  if (const Array* a = v.as_array()) {
    for (const Value& e : *a) element(nullptr, e);
  } else {
    for (const auto& [k, e] : *v.as_object()) element(&k, e);
  }
  out.push_back('\n');
  out.append(depth * 2, ' ');
  out.push_back(v.is_array() ? ']' : '}');
}

std::string whole_text(const RawValue& v, Style style, size_t levels) {
  const Value tree = v.to_value();
  if (style == Style::Compact || levels == 0) return to_compact(tree);
  if (levels == kAllLevels) return to_pretty(tree);
  std::string out;
  write_levels(out, tree, levels, 0);
  return out;
}

}  // namespace

RawValue::RawValue(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

base::Result<RawValue> RawValue::from_text(std::string_view text) {
  Reader r(text);
  RawValue v;
  if (!Decode<RawValue>::read(r, v) || !r.finish()) return base::Err(r.error_text());
  return v;
}

RawValue RawValue::from_value(const Value& v) { return RawValue(to_compact(v)); }

Kind RawValue::kind() const {
  const std::string_view t = text();
  switch (t.front()) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default: return to_value().kind();  // a number: its form decides
  }
}

std::optional<RawValue> RawValue::find(std::string_view key) const {
  std::optional<RawValue> found;
  for_each_member(*this, [&](std::string_view k, const RawValue& value) {
    if (k == key) found = value;
  });
  return found;
}

Value RawValue::to_value() const {
  Reader r(text());
  Value v;
  r.read_value(v);  // checked when it was read
  return v;
}

bool operator==(const RawValue& a, const RawValue& b) { return a.to_value() == b.to_value(); }

bool Decode<RawValue>::read(Reader& r, RawValue& out) {
  // The value's bytes lie between the reader's offsets before and after it.
  r.peek();
  const size_t start = r.offset();
  Value scratch;
  if (!r.read_value(scratch)) return false;
  out = RawValue(std::string(r.text().substr(start, r.offset() - start)));
  return true;
}

void for_each_member(const RawValue& v, const std::function<void(std::string_view key, const RawValue& value)>& fn) {
  if (!v.is_object()) return;
  const std::string_view text = v.text();
  Reader r(text);
  if (!r.enter_object("")) return;
  bool first = true, has = false;
  std::string_view key;
  for (;;) {
    if (!r.next_key(first, has, key) || !has) return;
    const std::string k(key);
    if (!r.colon()) return;
    RawValue value;
    if (!Decode<RawValue>::read(r, value)) return;
    fn(k, value);
  }
}

void for_each_element(const RawValue& v, const std::function<void(const RawValue& element)>& fn) {
  if (!v.is_array()) return;
  Reader r(v.text());
  if (!r.enter_array("")) return;
  bool first = true, has = false;
  for (;;) {
    if (!r.next_element(first, has) || !has) return;
    RawValue element;
    if (!Decode<RawValue>::read(r, element)) return;
    fn(element);
  }
}

size_t written_size(const RawValue& v, Style style, size_t pretty_levels) {
  return whole_text(v, style, pretty_levels).size();
}

void write_head(std::string& out, const RawValue& v, Style style, size_t max_bytes, size_t pretty_levels) {
  const std::string whole = whole_text(v, style, pretty_levels);
  out.append(whole, 0, std::min(max_bytes, whole.size()));
}

void write(std::string& out, const RawValue& v, Style style, size_t pretty_levels) {
  out += whole_text(v, style, pretty_levels);
}

void Writer::raw(const RawValue& v) { value(v.to_value()); }

}  // namespace json
