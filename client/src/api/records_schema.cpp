#include "api/records_schema.h"

#include <algorithm>

namespace quarndesk::api {

std::string SchemaTypeVal::effective_type() const {
  if (const auto* one = std::get_if<std::string>(&names)) return *one;
  for (const std::string& n : std::get<std::vector<std::string>>(names))
    if (n != "null") return n;
  return "string";
}

SchemaNode SchemaNode::clone() const {
  SchemaNode c;
  c.type = type;
  c.title = title;
  c.description = description;
  if (properties) {
    c.properties.emplace();
    for (const auto& [k, v] : *properties) c.properties->emplace(k, v.clone());
  }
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
