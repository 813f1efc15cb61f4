#pragma once
// Shell values arrive as doubles and may be anything. A double -> float conversion of a value
// beyond the float range is undefined behaviour, so such values go to the infinities explicitly.

#include <limits>

namespace gfx::window {

inline float narrow_to_f32(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);  // NaN stays NaN
}

}  // namespace gfx::window
