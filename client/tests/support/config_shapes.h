#pragma once
// Strategy configurations of every shape a server can send, at about a given size, written as
// the server writes them (compact JSON): the configuration editor's tests and bench hold the
// editor's bounds over all of them.
//
//   for (const ConfigShape& shape : kConfigShapes) {
//     const std::string custom = shape.make(1'000'000);   // the custom_config's JSON text
//     const std::string reply = config_reply(custom);     // the whole configuration reply
//   }
//
// Each shape is an object whose member "label" is a short string, so that the form has a field
// to show beside the shape's own member(s); `property` names the member that holds the bulk,
// for a schema that lists it.

#include <cstddef>
#include <string>

namespace quarndesk::testing {

struct ConfigShape {
  const char* name;
  std::string (*make)(std::size_t bytes);
  // The member of the bulk when it is one scalar a form field can show ("" when not): a schema
  // listing it as a string property puts the bulk in a field.
  std::string (*property)(std::size_t bytes);
};

namespace shapes {

inline std::string wrap(const std::string& members) { return R"({"label":"shape",)" + members + "}"; }

inline std::string repeat(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// A list of `piece`s separated by commas, about `bytes` long.
inline std::string list(std::string_view piece, std::size_t bytes) {
  std::string out = "[";
  out.reserve(bytes + piece.size() + 2);
  while (out.size() < bytes) {
    if (out.size() > 1) out += ',';
    out += piece;
  }
  return out + "]";
}

// Containers nested as deep as a configuration reply can hold them in a list member: the
// reply's object, the custom_config object and the list take three of the reader's 127 levels.
inline constexpr std::size_t kDeepest = 124;

inline std::string deep_arrays(std::size_t depth) { return std::string(depth, '[') + "0" + std::string(depth, ']'); }
inline std::string deep_objects(std::size_t depth) {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += R"({"a":)";
  return out + "0" + std::string(depth, '}');
}

inline std::string none(std::size_t) { return ""; }
inline std::string notes(std::size_t) { return "notes"; }
inline std::string long_key(std::size_t bytes) { return std::string(bytes, 'k'); }

}  // namespace shapes

inline const ConfigShape kConfigShapes[] = {
    {"one long string", [](std::size_t n) { return shapes::wrap(R"("notes":")" + std::string(n, 'n') + "\""); },
     shapes::notes},
    {"a string of line feeds", [](std::size_t n) { return shapes::wrap(R"("notes":")" + shapes::repeat("\\n", n) + "\""); },
     shapes::notes},
    {"a string of short lines",
     [](std::size_t n) { return shapes::wrap(R"("notes":")" + shapes::repeat("ab\\n", n) + "\""); }, shapes::notes},
    {"a string of CJK and emoji",
     [](std::size_t n) { return shapes::wrap(R"("notes":")" + shapes::repeat("\xe4\xb8\xad\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", n) + "\""); },
     shapes::notes},
    {"a string of combining marks, tabs and right-to-left text",
     [](std::size_t n) { return shapes::wrap(R"("notes":")" + shapes::repeat("e\xcc\x81\\t\xd7\xa9\xd7\x9c", n) + "\""); },
     shapes::notes},
    {"many small values", [](std::size_t n) { return shapes::wrap(R"("values":)" + shapes::list("0", n)); }, shapes::none},
    {"many members",
     [](std::size_t n) {
       std::string members;
       members.reserve(n + 32);
       for (std::size_t i = 0; members.size() < n; ++i) members += "\"k" + std::to_string(i) + "\":" + std::to_string(i % 10) + ",";
       members += R"("last":0)";
       return shapes::wrap(members);
     },
     shapes::none},
    {"a long key",
     [](std::size_t n) {
       std::string member(1, '"');  // appended, not inserted before: GCC 12 warns falsely of the insert
       member.append(n, 'k');
       return shapes::wrap(member + "\":1");
     },
     shapes::long_key},
    {"arrays nested to the reader's limit",
     [](std::size_t n) { return shapes::wrap(R"("deep":)" + shapes::list(shapes::deep_arrays(shapes::kDeepest), n)); },
     shapes::none},
    {"objects nested to the reader's limit",
     [](std::size_t n) {
       return shapes::wrap(R"("deep":)" + shapes::list(shapes::deep_objects(shapes::kDeepest), n));
     },
     shapes::none},
    // A tree reads 1e15 as a double and writes it 1000000000000000.0, 4.5 times its text; the
    // editor and a save keep every number as it was sent.
    {"numbers a tree spells long", [](std::size_t n) { return shapes::wrap(R"("values":)" + shapes::list("1e15", n)); },
     shapes::none},
};

// A configuration reply holding `custom` (a JSON text) as its custom_config.
inline std::string config_reply(const std::string& custom) {
  return R"({"status":"idle","capital":50000.0,"custom_config":)" + custom + "}";
}

}  // namespace quarndesk::testing
