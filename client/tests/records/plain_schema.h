#pragma once
// A schema read the plain way, to hold the client's reading to: every node a tree of its own,
// every "properties" object a list of (name, node) kept whole at every depth, a later equal name
// replacing the earlier node, sorted by name when the object ends. It takes the reader's steps
// a SchemaNode takes (the same record, the same map), so it fails with the same error at the
// same place. Header only.
//
//   json::from_text<records_test::PlainNode>(text)
//   records_test::text_of(node)    the tree written out, as the tests write a SchemaNode out:
//     {type=... title=... description=... properties=("name":{...},...) required=[...]
//      items=... enum=[...]}, "-" for nothing

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/records_schema.h"
#include "json/record.h"
#include "json/string_list.h"

namespace records_test {

struct PlainNode;

struct PlainProperties {
  std::vector<std::pair<std::string, PlainNode>> by_name;
};

struct PlainNode {
  std::optional<quarndesk::api::SchemaTypeVal> type;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<PlainProperties> properties;
  json::StringList required;
  std::unique_ptr<PlainNode> items;
  json::StringList enum_values;
};

}  // namespace records_test

template <>
struct json::Record<records_test::PlainNode> {
  using T = records_test::PlainNode;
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

template <>
struct json::Decode<records_test::PlainProperties> {
  static std::string expecting() { return "a map"; }
  static bool read(Reader& r, records_test::PlainProperties& out) {
    if (!r.enter_object("a map")) return false;
    bool first = true, has = false;
    std::string_view key;
    for (;;) {
      if (!r.next_key(first, has, key)) return false;
      if (!has) break;
      std::string name(key);
      if (!r.colon()) return false;
      records_test::PlainNode child;
      if (!Decode<records_test::PlainNode>::read(r, child)) return false;
      auto it = std::find_if(out.by_name.begin(), out.by_name.end(), [&](const auto& p) { return p.first == name; });
      if (it != out.by_name.end()) {
        it->second = std::move(child);
      } else {
        out.by_name.emplace_back(std::move(name), std::move(child));
      }
    }
    std::sort(out.by_name.begin(), out.by_name.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
  }
};

namespace records_test {

inline std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

inline std::string type_text(const std::optional<quarndesk::api::SchemaTypeVal>& t) {
  if (!t) return "-";
  if (t->is_single()) return in_quotes(std::get<std::string>(t->names));
  std::string out = "[";
  for (const std::string& n : std::get<std::vector<std::string>>(t->names)) out += in_quotes(n) + ",";
  return out + "]";
}

inline std::string list_text(const json::StringList& l) {
  std::string out = "[";
  for (const std::string_view s : l) out += in_quotes(s) + ",";
  return out + "]";
}

inline std::string optional_text(const std::optional<std::string>& s) { return s ? in_quotes(*s) : "-"; }

// The fields around the properties, written out the same way for both kinds of node.
template <class Node>
std::string node_text(const Node& n, const std::string& properties, const std::string& items) {
  return "{type=" + type_text(n.type) + " title=" + optional_text(n.title) + " description=" +
         optional_text(n.description) + " properties=" + properties + " required=" + list_text(n.required) +
         " items=" + items + " enum=" + list_text(n.enum_values) + "}";
}

inline std::string text_of(const PlainNode& n) {
  std::string properties = "-";
  if (n.properties) {
    properties = "(";
    for (const auto& [name, child] : n.properties->by_name) properties += in_quotes(name) + ":" + text_of(child) + ",";
    properties += ")";
  }
  return node_text(n, properties, n.items ? text_of(*n.items) : "-");
}

}  // namespace records_test
