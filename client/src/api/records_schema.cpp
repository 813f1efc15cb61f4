#include "api/records_schema.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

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

// The bytes a piece of `n` bytes takes packed: its length, then itself.
std::size_t piece_size(std::size_t n) {
  std::size_t length = 1;
  for (std::size_t rest = n; rest >= 0x80; rest >>= 7) ++length;
  return length + n;
}

// A value read for its faults alone and let go where it was read.
struct Dropped {};

// A node read for its faults alone, exactly as a SchemaNode is read (the same keys, kinds and
// requirements under the same name, so every fault is found at the same place and named the
// same), holding nothing but its type. Its properties and items are walked the same way: a node
// below the properties being kept costs no memory however deep it stands, and its text is read
// once, where a node read whole at every level would read each level's text again at every
// level above it.
struct CheckedNode {
  std::optional<SchemaTypeVal> type;
  std::optional<Dropped> title;
  std::optional<Dropped> description;
  std::optional<Dropped> properties;
  Dropped required;
  std::optional<Dropped> items;
  Dropped enum_values;
};

// A value of T read by Codec, and let go.
template <class T, class Codec = json::Decode<T>>
struct Drop {
  static std::string expecting() { return Codec::expecting(); }
  static bool read(json::Reader& r, Dropped&) {
    T value{};
    return Codec::read(r, value);
  }
};

// A "properties" object below the one being kept: its faults and what it would take packed.
struct WalkProperties {
  static std::string expecting() { return "a map"; }
  static bool read(json::Reader& r, Dropped&);
};

}  // namespace
}  // namespace quarndesk::api

template <>
struct json::Record<quarndesk::api::CheckedNode> {
  using T = quarndesk::api::CheckedNode;
  using Text = quarndesk::api::Drop<std::string>;
  using List = quarndesk::api::Drop<json::StringList>;
  static constexpr std::string_view name = Record<quarndesk::api::SchemaNode>::name;
  static constexpr auto fields = std::tuple(
      optional("type", &T::type),
      optional<Text>("title", &T::title),
      optional<Text>("description", &T::description),
      optional<quarndesk::api::WalkProperties>("properties", &T::properties),
      defaulted<List>("required", &T::required),
      optional<quarndesk::api::Drop<T>>("items", &T::items),
      defaulted<List>("enum", &T::enum_values));
};

namespace quarndesk::api {
namespace {

// The node read for its faults reads as SchemaNode reads: its fields stand in the same order
// under the same keys with the same requirements.
template <std::size_t... I>
constexpr bool reads_as_node(std::index_sequence<I...>) {
  using Checked = json::Record<CheckedNode>;
  using Node = json::Record<SchemaNode>;
  return ((std::get<I>(Checked::fields).key == std::get<I>(Node::fields).key &&
           std::get<I>(Checked::fields).need == std::get<I>(Node::fields).need) && ...);
}
static_assert(std::tuple_size_v<decltype(json::Record<CheckedNode>::fields)> ==
                  std::tuple_size_v<decltype(json::Record<SchemaNode>::fields)> &&
              reads_as_node(std::make_index_sequence<std::tuple_size_v<decltype(json::Record<SchemaNode>::fields)>>()));

// Reads a "properties" object at the reader, each child where it stands as a CheckedNode,
// handing `sink` each name (before its child is read: the name's view lasts until the next
// string) and each child's text. An object whose packing would pass what the offsets of its
// order reach fails where it ends, kept or only walked, as it would fail when read whole.
template <class Sink>
bool read_properties(json::Reader& r, Sink& sink) {
  if (!r.enter_object("a map")) return false;
  std::size_t packed = 0;
  bool first = true, has = false;
  std::string_view key;
  for (;;) {
    if (!r.next_key(first, has, key)) return false;
    if (!has) break;
    packed += piece_size(key.size());
    sink.name(key);
    if (!r.colon()) return false;
    r.peek();  // to the child's first byte
    const std::size_t begin = r.offset();
    CheckedNode child;
    if (!json::Decode<CheckedNode>::read(r, child)) return false;
    const std::string_view text = r.text().substr(begin, r.offset() - begin);
    packed += piece_size(text.size());
    sink.text(text);
  }
  if (packed > std::numeric_limits<uint32_t>::max()) return r.fail("properties too long to hold");
  return true;
}

// Takes nothing: the object is only walked.
struct NoSink {
  void name(std::string_view) {}
  void text(std::string_view) {}
};

bool WalkProperties::read(json::Reader& r, Dropped&) {
  NoSink none;
  return read_properties(r, none);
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

std::optional<SchemaTypeVal> SchemaProperties::type(std::size_t i) const {
  return json::from_text<CheckedNode>(text(i)).value().type;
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
  using quarndesk::api::SchemaProperties;
  using quarndesk::api::take_piece;
  auto packed = std::make_shared<SchemaProperties::Packed>();
  std::string& bytes = packed->bytes;
  if (r.peek() == '{') {
    // The packed properties take no more than the object's text (a name's length where its
    // quotes stood, a child's length where the colon and the comma stood): a first look at
    // where the object ends gives them their room at once, so a long one is not held two or
    // three times over while it grows. Where the look fails, the reading below says why. Only
    // the properties kept look ahead: those below them are walked once, with the reading.
    Reader ahead(r.text().substr(r.offset()));
    bool keys_in_order = true;
    if (ahead.check_value(keys_in_order)) bytes.reserve(ahead.offset() + 8);
  }
  // Per property in text order: its name, then its child's text.
  struct Packer {
    std::string& bytes;
    std::size_t count = 0;
    bool in_order = true;  // every name above the one before it
    std::size_t last_name = 0, last_name_size = 0;
    void name(std::string_view key) {
      quarndesk::api::put_length(bytes, key.size());
      const std::size_t name_at = bytes.size();
      bytes += key;
      if (count > 0 && in_order) in_order = std::string_view(bytes).substr(last_name, last_name_size) < key;
      last_name = name_at;
      last_name_size = key.size();
    }
    void text(std::string_view t) {
      quarndesk::api::put_length(bytes, t.size());
      bytes += t;
      ++count;
    }
  } packer{bytes};
  if (!quarndesk::api::read_properties(r, packer)) return false;

  std::vector<uint32_t>& order = packed->order;
  order.reserve(packer.count);
  for (std::size_t at = 0; at < bytes.size();) {
    order.push_back(static_cast<uint32_t>(at));
    take_piece(bytes, at);
    take_piece(bytes, at);
  }
  if (!packer.in_order) {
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
