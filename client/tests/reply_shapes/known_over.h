#pragma once
// Cases of the reply_shapes test that are over a bound for a cost of their page that is known
// and not mended yet. Each entry names the bounds the case exceeds; it is held to the others,
// and fails once it is within a bound it names, so the list only shrinks.
//
// The figures after each entry are what it measured under AddressSanitizer: MB allocated by the
// applying frame at 256 KB -> 1 MB / by the most costly rebuild at 256 KB -> 1 MB / MB held at
// most from the 1 MB reply's arrival to its last rebuild (the blocks allocated in that span and
// not freed yet). The bounds: a frame grows by at most 0.13 MB, held under 4 MB.

#include <string_view>
#include <vector>

namespace quarndesk::reply_shapes {

// The bounds a case is held to.
constexpr unsigned kApplying = 1;  // the applying frame allocates about as much at 1 MB as at 256 KB
constexpr unsigned kRebuild = 2;   // so does each rebuild
constexpr unsigned kHeld = 4;      // held under 4 times the reply

struct KnownOver {
  std::string_view name;  // ShapeCase::name()
  unsigned bounds;        // the bounds it exceeds
};

// clang-format off
inline const std::vector<KnownOver>& known_over() {
  static const std::vector<KnownOver> kKnown = {
    // a configuration whose field under the schema is a text of many short lines: reading the
    // reply (the worker's message with what it prepares of that field for the form) holds 3.90 MB
    {"StrategyConfig (form)/custom_config.label/short-lines", kHeld},   // 0.14->0.14 / 0.22->0.22 / 4.05
    {"StrategyConfig (form)/custom_config.mode/short-lines", kHeld},    // 0.14->0.14 / 0.22->0.22 / 4.05
    {"StrategyConfig (form)/custom_config.window/short-lines", kHeld},  // 0.14->0.14 / 0.22->0.22 / 4.05
  };
  return kKnown;
}
// clang-format on

}  // namespace quarndesk::reply_shapes
