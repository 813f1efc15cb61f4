#include "api/records_schema.h"

#include <algorithm>
#include <limits>

namespace quarndesk::api {

std::string SchemaTypeVal::effective_type() const {
  if (const auto* one = std::get_if<std::string>(&names)) return *one;
  for (const std::string& n : std::get<std::vector<std::string>>(names))
    if (n != "null") return n;
  return "string";
}

// ---- properties

namespace {

void put_length(std::string& out, std::size_t n) {
  for (; n >= 0x80; n >>= 7) out += static_cast<char>((n & 0x7f) | 0x80);
  out += static_cast<char>(n);
}

// The text of the length-prefixed piece at `at`, which moves past it.
std::string_view take_piece(std::string_view bytes, std::size_t& at) {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(bytes[at++]);
    n |= static_cast<std::size_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) break;
  }
  const std::string_view piece = bytes.substr(at, n);
  at += n;
  return piece;
}

}  // namespace

SchemaProperties::SchemaProperties() {
  static const auto kNone = std::make_shared<const Packed>();
  packed_ = kNone;
}

std::string_view SchemaProperties::name(std::size_t i) const {
  std::size_t at = packed_->order[i];
  return take_piece(packed_->bytes, at);
}

std::string_view SchemaProperties::text(std::size_t i) const {
  std::size_t at = packed_->order[i];
  take_piece(packed_->bytes, at);
  return take_piece(packed_->bytes, at);
}

SchemaNode SchemaProperties::node(std::size_t i) const {
  // The text was read as a node where it stood, so it reads again.
  return json::from_text<SchemaNode>(text(i)).value();
}

std::optional<std::size_t> SchemaProperties::find(std::string_view wanted) const {
  std::size_t lo = 0, hi = size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (name(mid) < wanted) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < size() && name(lo) == wanted) return lo;
  return std::nullopt;
}

bool SchemaProperties::operator==(const SchemaProperties& other) const {
  if (packed_ == other.packed_) return true;
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i)
    if (name(i) != other.name(i) || text(i) != other.text(i)) return false;
  return true;
}

// ---- nodes

SchemaNode SchemaNode::clone() const {
  SchemaNode c;
  c.type = type;
  c.title = title;
  c.description = description;
  c.properties = properties;  // never changed once read: shared
  c.required = required;
  if (items) c.items = std::make_unique<SchemaNode>(items->clone());
  c.enum_values = enum_values;
  return c;
}

}  // namespace quarndesk::api

bool json::Decode<quarndesk::api::SchemaTypeVal>::read(Reader& r, quarndesk::api::SchemaTypeVal& out) {
  Value v;
  if (!r.read_value(v)) return false;
  if (const std::string* s = v.as_string()) {
    out.names = *s;
    return true;
  }
  if (const Array* a = v.as_array()) {
    const bool all_strings = std::all_of(a->begin(), a->end(), [](const Value& e) { return e.is_string(); });
    if (all_strings) {
      std::vector<std::string> names;
      // The elements are already in memory, so reserving is bounded by what was read.
      names.reserve(std::min(a->size(), (size_t{1} << 20) / sizeof(std::string)));
      for (const Value& e : *a) names.push_back(*e.as_string());
      out.names = std::move(names);
      return true;
    }
  }
  return r.fail("data did not match any variant of untagged enum SchemaTypeVal");
}

bool json::Decode<quarndesk::api::SchemaProperties>::read(Reader& r, quarndesk::api::SchemaProperties& out) {
  using quarndesk::api::put_length;
  using quarndesk::api::SchemaProperties;
  using quarndesk::api::take_piece;
  auto packed = std::make_shared<SchemaProperties::Packed>();
  std::string& bytes = packed->bytes;
  if (r.peek() == '{') {
    // The packed properties take no more than the object's text (a name's length where its
    // quotes stood, a child's length where the colon and the comma stood): a first look at
    // where the object ends gives them their room at once, so a long one is not held two or
    // three times over while it grows. Where the look fails, the reading below says why.
    Reader ahead(r.text().substr(r.offset()));
    bool keys_in_order = true;
    if (ahead.check_value(keys_in_order)) bytes.reserve(ahead.offset() + 8);
  }
  if (!r.enter_object("a map")) return false;
  std::size_t count = 0;
  bool in_order = true;  // every name above the one before it
  std::size_t last_name = 0, last_name_size = 0;
  bool first = true, has = false;
  std::string_view key;
  for (;;) {
    if (!r.next_key(first, has, key)) return false;
    if (!has) break;
    put_length(bytes, key.size());
    const std::size_t name_at = bytes.size();
    bytes += key;
    if (count > 0 && in_order) in_order = std::string_view(bytes).substr(last_name, last_name_size) < key;
    last_name = name_at;
    last_name_size = key.size();
    if (!r.colon()) return false;
    r.peek();  // to the child's first byte
    const std::size_t begin = r.offset();
    // Read whole where it stands, so an error at any depth of it is the schema's, and let go.
    quarndesk::api::SchemaNode child;
    if (!Decode<quarndesk::api::SchemaNode>::read(r, child)) return false;
    const std::string_view text = r.text().substr(begin, r.offset() - begin);
    put_length(bytes, text.size());
    bytes += text;
    ++count;
  }
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return r.fail("properties too long to hold");

  std::vector<uint32_t>& order = packed->order;
  order.reserve(count);
  for (std::size_t at = 0; at < bytes.size();) {
    order.push_back(static_cast<uint32_t>(at));
    take_piece(bytes, at);
    take_piece(bytes, at);
  }
  if (!in_order) {
    // By name, a name given twice in text order, and of those only the last kept.
    const auto name_at = [&](uint32_t at) {
      std::size_t a = at;
      return take_piece(bytes, a);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const std::string_view na = name_at(a), nb = name_at(b);
      return na < nb || (na == nb && a < b);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i + 1 < order.size() && name_at(order[i]) == name_at(order[i + 1])) continue;
      order[kept++] = order[i];
    }
    order.resize(kept);
  }
  out = SchemaProperties(std::move(packed));
  return true;
}
