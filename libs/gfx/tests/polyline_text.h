#pragma once
// Test helper: polylines as text, so a failed comparison shows the points.

#include <string>
#include <vector>

#include "gfx/geom.h"

namespace gfx::testing {

inline std::string describe(const std::vector<Polyline>& lines) {
  std::string out;
  for (const Polyline& l : lines) {
    out += "[";
    for (Vec2 p : l) {
      out += '(';
      out += std::to_string(p.x);
      out += ',';
      out += std::to_string(p.y);
      out += ')';
    }
    out += "] ";
  }
  return out;
}

}  // namespace gfx::testing
