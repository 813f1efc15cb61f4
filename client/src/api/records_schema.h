#pragma once
// A strategy's configuration schema: a small subset of JSON Schema, read only.

#include <map>
#include <memory>
#include <optional>
#include <string>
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

struct SchemaNode {
  std::optional<SchemaTypeVal> type;
  std::optional<std::string> title;
  std::optional<std::string> description;
  // Ordered by property name in byte order; a name given twice keeps the later node.
  std::optional<std::map<std::string, SchemaNode>> properties;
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
