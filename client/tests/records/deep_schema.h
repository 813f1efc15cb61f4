#pragma once
// Schemas of a chosen size nested a chosen number of levels of "properties" deep, for the tests
// and the benchmark that hold a deep schema to what the same schema nested once costs. Header
// only.
//
//   deep_schema(levels, bytes, Bulk::Deepest)   a chain: each level a node of a few small
//                                               properties beside "sub", the next level; the
//                                               deepest level's properties hold the bulk
//   deep_schema(levels, bytes, Bulk::Spread)    the bulk spread evenly: every level's properties
//                                               hold their share of it beside "sub"
//
// The bulk is leaf properties p0000001, p0000002, ... of a string each. Every level's names
// stand in byte order ("sub" last), as at the level nested once: the levels differ in depth
// alone, not in a sort of their names. A level takes two units of the reader's depth budget
// (the map and the node), so 63 levels is the deepest a chain with a leaf in its last level
// reads: the leaf's object is the 127th open.

#include <algorithm>
#include <cstddef>
#include <string>

namespace records_test {

enum class Bulk { Deepest, Spread };

inline constexpr int kDeepestLevels = 63;

inline void append_leaf(std::string& out, std::size_t& number) {
  const std::string n = std::to_string(++number);
  out.append("\"p").append(7 - std::min<std::size_t>(n.size(), 7), '0').append(n).append(R"(":{"type":"string"})");
}

// About `bytes` long (at least the levels' own text); levels from 1.
inline std::string deep_schema(int levels, std::size_t bytes, Bulk bulk) {
  std::string out;
  out.reserve(bytes + 4096);
  std::size_t number = 0;
  for (int level = 1; level <= levels; ++level) {
    // Lists in the node itself, not in its properties: a leaf of the deepest level has no budget
    // left for one.
    out += R"({"type":["object","null"],"title":"level )" + std::to_string(level) + R"(","required":["a"],"properties":{)";
    out += R"("a":{"type":"string"},"b":{"type":"integer"},"c":{"type":"boolean"},)";
    // This level's leaves: its share of what is left, or all of it in the deepest.
    const std::size_t closing = static_cast<std::size_t>(levels - level + 1) * 2;
    const std::size_t left = bytes > out.size() + closing ? bytes - out.size() - closing : 0;
    const auto levels_left = static_cast<std::size_t>(levels - level + 1);
    const std::size_t share = level == levels ? left : bulk == Bulk::Spread ? left / levels_left : 0;
    const std::size_t until = out.size() + share;
    while (out.size() + 30 < until) {
      append_leaf(out, number);
      out += ',';
    }
    if (level < levels) {
      out += R"("sub":)";
    } else {
      append_leaf(out, number);
    }
  }
  for (int level = 1; level <= levels; ++level) out += "}}";
  return out;
}

}  // namespace records_test
