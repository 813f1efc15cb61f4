#include <cmath>

#include "base/floats.h"
#include "gfx/ease.h"

namespace gfx::color {
namespace {

// clamp as max first, then min: NaN becomes the lower bound.
float unit(float x) { return base::min_f(base::max_f(x, 0.0f), 1.0f); }

uint32_t byte_of(float c) { return static_cast<uint32_t>(std::floor(unit(c) * 255.0f)); }

}  // namespace

Rgba blend_over(Rgba c, Rgba bg) {
  const float a = unit(c.a);
  const float k = 1.0f - a;
  return Rgba{c.r * a + bg.r * k, c.g * a + bg.g * k, c.b * a + bg.b * k, 1.0f};
}

uint32_t pack_rgb(Rgba c) { return byte_of(c.r) | (byte_of(c.g) << 8) | (byte_of(c.b) << 16); }

}  // namespace gfx::color
