#pragma once
// The oracle that json::RawValue's printing is held to, in the tests and the fuzz target: the
// printed forms of the value tree (json/write.h), and pretty to a depth as json/raw.h defines
// it, written from the tree.

#include <string>

#include "json/raw.h"
#include "json/write.h"

namespace json_oracle {

inline void tree_levels(std::string& out, const json::Value& v, size_t levels, size_t depth) {
  if (depth >= levels || (!v.is_array() && !v.is_object())) {
    json::write_compact(out, v);
    return;
  }
  if (v.size() == 0) {
    out += v.is_array() ? "[]" : "{}";
    return;
  }
  out.push_back(v.is_array() ? '[' : '{');
  bool first = true;
  auto element = [&](const std::string* key, const json::Value& e) {
    if (!first) out.push_back(',');
    first = false;
    out.push_back('\n');
    out.append((depth + 1) * 2, ' ');
    if (key) {
      json::write_string(out, *key);
      out += ": ";
    }
    tree_levels(out, e, levels, depth + 1);
  };
  if (const json::Array* a = v.as_array()) {
    for (const json::Value& e : *a) element(nullptr, e);
  } else {
    for (const auto& [k, e] : *v.as_object()) element(&k, e);
  }
  out.push_back('\n');
  out.append(depth * 2, ' ');
  out.push_back(v.is_array() ? ']' : '}');
}

inline std::string tree_text(const json::Value& v, json::Style style, size_t levels) {
  if (style == json::Style::Compact || levels == 0) return json::to_compact(v);
  if (levels == json::kAllLevels) return json::to_pretty(v);
  std::string out;
  tree_levels(out, v, levels, 0);
  return out;
}

}  // namespace json_oracle
