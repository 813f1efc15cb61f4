#pragma once
// Cases of the reply_shapes test that are over a bound for a cost of their page that is known
// and not mended yet. Each entry names the bounds the case exceeds; it is held to the others,
// and fails once it is within a bound it names, so the list only shrinks.
//
// The figures after each entry are what it measured under AddressSanitizer: MB allocated by the
// applying frame at 256 KB -> 1 MB / by the most costly rebuild at 256 KB -> 1 MB / MB held at
// most above the base at 1 MB. The bounds: a frame grows by at most 0.13 MB, held under 4 MB.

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
    // the form copies a schema's property names into its fields' keys when a schema is applied
    {"StrategySchema/properties.label{name}/cjk", kApplying},  // 0.39->1.14 / 0.21->0.21 / 1.00
    {"StrategySchema/properties.label{name}/combining", kApplying},  // 0.39->1.14 / 0.21->0.21 / 1.00
    {"StrategySchema/properties.label{name}/emoji", kApplying},  // 0.39->1.13 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.label{name}/newlines", kApplying},  // 0.26->0.64 / 0.20->0.21 / 1.48
    {"StrategySchema/properties.label{name}/rtl", kApplying},  // 0.39->1.14 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.label{name}/run", kApplying},  // 0.39->1.13 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.label{name}/short-lines", kApplying},  // 0.36->1.03 / 0.21->0.21 / 1.87
    {"StrategySchema/properties.label{name}/tabs", kApplying},  // 0.30->0.78 / 0.20->0.20 / 1.63
    {"StrategySchema/properties.mode{name}/cjk", kApplying},  // 0.39->1.13 / 0.21->0.20 / 1.00
    {"StrategySchema/properties.mode{name}/combining", kApplying},  // 0.39->1.14 / 0.21->0.21 / 1.00
    {"StrategySchema/properties.mode{name}/emoji", kApplying},  // 0.39->1.14 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.mode{name}/newlines", kApplying},  // 0.26->0.64 / 0.21->0.21 / 1.48
    {"StrategySchema/properties.mode{name}/rtl", kApplying},  // 0.39->1.14 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.mode{name}/run", kApplying},  // 0.39->1.13 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.mode{name}/short-lines", kApplying},  // 0.36->1.02 / 0.21->0.21 / 1.87
    {"StrategySchema/properties.mode{name}/tabs", kApplying},  // 0.30->0.78 / 0.20->0.20 / 1.63
    {"StrategySchema/properties.window{name}/cjk", kApplying},  // 0.39->1.13 / 0.20->0.21 / 1.00
    {"StrategySchema/properties.window{name}/combining", kApplying},  // 0.39->1.14 / 0.21->0.21 / 1.00
    {"StrategySchema/properties.window{name}/emoji", kApplying},  // 0.39->1.14 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.window{name}/newlines", kApplying},  // 0.27->0.64 / 0.21->0.21 / 1.48
    {"StrategySchema/properties.window{name}/rtl", kApplying},  // 0.39->1.13 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.window{name}/run", kApplying},  // 0.39->1.13 / 0.20->0.20 / 1.00
    {"StrategySchema/properties.window{name}/short-lines", kApplying},  // 0.36->1.03 / 0.21->0.21 / 1.87
    {"StrategySchema/properties.window{name}/tabs", kApplying},  // 0.30->0.78 / 0.20->0.20 / 1.63
    // an execution's orders of one object of many members or nested deep: the raw text, the print
    // within twice the orders and the writer's index of members out of order
    {"ExecutionDetailLoaded/orders/deep-objects", kHeld},  // 0.13->0.13 / 0.20->0.20 / 4.84
    {"ExecutionDetailLoaded/orders/many-members", kHeld},  // 0.13->0.13 / 0.19->0.19 / 4.20
    // a price chart paints one bar per pixel column: a 256 KB reply of minute samples has fewer
    // bars than the plot has columns, so it paints fewer
    {"MinuteSamples/data[]/many-records", kApplying|kRebuild},  // 0.79->1.34 / 1.08->1.71 / 1.47
  };
  return kKnown;
}
// clang-format on

}  // namespace quarndesk::reply_shapes
