#pragma once
// A strategy's configuration schema: a small subset of JSON Schema, read only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/record.h"
#include "json/string_list.h"

namespace quarndesk::api {

// The "type" of a node: one name, or a list of names.
struct SchemaTypeVal {
  std::variant<std::string, std::vector<std::string>> names;

  bool is_single() const { return names.index() == 0; }
  // The name a property is treated by: the single name as it stands; for a list the first entry
  // that is not exactly "null", or "string" when there is none.
  std::string effective_type() const;
};

struct SchemaNode;

// A node's "properties": its child nodes by property name, in byte order of the names, a name
// given twice keeping the later node. Each child is held as the text it came in (checked whole
// when the schema was read, at its depth) beside its name, all in one buffer: a schema of many
// small properties holds about its own size, not a tree of them, and a schema nested deep holds
// its text once, at the properties of the node read (each child's own properties are made when
// the child is read from its text). The properties never change once read, so copies share them.
class SchemaProperties {
 public:
  using mapped_type = SchemaNode;  // a map of nodes by name
  SchemaProperties();  // none
  std::size_t size() const { return packed_->order.size(); }
  bool empty() const { return size() == 0; }
  std::string_view name(std::size_t i) const;
  // The i-th child node as it stood in the schema's text.
  std::string_view text(std::size_t i) const;
  // The i-th child node, read again from its text.
  SchemaNode node(std::size_t i) const;
  // The i-th child's type, read from its text without making the rest of the child.
  std::optional<SchemaTypeVal> type(std::size_t i) const;
  // The position of the property `name`, or nullopt.
  std::optional<std::size_t> find(std::string_view name) const;
  bool operator==(const SchemaProperties& other) const;

 private:
  friend struct json::Decode<SchemaProperties>;
  // Per property in text order: its name's length, its name, its text's length, its text
  // (lengths as base-128 varints); `order` has the start of each one kept, in name order.
  struct Packed {
    std::string bytes;
    std::vector<uint32_t> order;
  };
  explicit SchemaProperties(std::shared_ptr<const Packed> packed) : packed_(std::move(packed)) {}
  std::shared_ptr<const Packed> packed_;
};

struct SchemaNode {
  std::optional<SchemaTypeVal> type;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<SchemaProperties> properties;
  json::StringList required;
  std::unique_ptr<SchemaNode> items;
  json::StringList enum_values;  // "enum"

  SchemaNode clone() const;  // deep copy
};

}  // namespace quarndesk::api

// "type" is read whole into a value first, then matched against the two forms in turn.
template <>
struct json::Decode<quarndesk::api::SchemaTypeVal> {
  static std::string expecting() { return "untagged enum SchemaTypeVal"; }
  static bool read(Reader& r, quarndesk::api::SchemaTypeVal& out);
};

// "properties": each child is read in place, as deep as it stands, and kept as its text; what
// stands below the children is read for its faults alone, in the same walk of the text.
template <>
struct json::Decode<quarndesk::api::SchemaProperties> {
  static std::string expecting() { return "a map"; }
  static bool read(Reader& r, quarndesk::api::SchemaProperties& out);
};

template <>
struct json::Record<quarndesk::api::SchemaNode> {
  using T = quarndesk::api::SchemaNode;
  static constexpr std::string_view name = "SchemaNode";
  static constexpr auto fields = std::tuple(
      optional("type", &T::type),
      optional("title", &T::title),
      optional("description", &T::description),
      optional("properties", &T::properties),
      defaulted("required", &T::required),
      optional("items", &T::items),
      defaulted("enum", &T::enum_values));
};
