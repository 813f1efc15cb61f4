#include "gfx/pixel.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"

namespace gfx::image {

namespace {

// Start of frame row y inside the target's pixels, with columns [x0, x1) checked to lie inside.
uint32_t* row_start(const BandTarget& t, int32_t y) {
  const uint64_t row = static_cast<uint64_t>(int64_t{y} - t.first_row);
  const uint64_t end = (row + 1) * static_cast<uint64_t>(t.width);
  if (end > t.pixels.size()) base::fatal("band target smaller than its rows");
  return t.pixels.data() + row * static_cast<uint64_t>(t.width);
}

inline uint32_t blend_one(uint32_t dst, float r, float g, float b, float a) {
  const float keep = 1.0f - a;
  const uint32_t dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff;
  const uint32_t nr = channel_byte(r * a + (float(dr) / 255.0f) * keep);
  const uint32_t ng = channel_byte(g * a + (float(dg) / 255.0f) * keep);
  const uint32_t nb = channel_byte(b * a + (float(db) / 255.0f) * keep);
  return nr << 16 | ng << 8 | nb;
}

}  // namespace

bool BandTarget::consistent() const {
  if (width < 0 || end_row < first_row) return false;
  return static_cast<uint64_t>(int64_t{end_row} - first_row) * static_cast<uint64_t>(width) <=
         pixels.size();
}

uint8_t channel_byte(float c) {
  // The negated test also sends NaN to 0.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<uint8_t>(c * 255.0f);
}

uint32_t pack_color(const Rgba& color) {
  return uint32_t{channel_byte(color.r)} << 16 | uint32_t{channel_byte(color.g)} << 8 |
         channel_byte(color.b);
}

void blend_pixel(const BandTarget& target, int32_t x, int32_t y, const Rgba& color) {
  blend_span(target, y, x, x == INT32_MAX ? x : x + 1, color, 1.0f);
}

void blend_span(const BandTarget& target, int32_t y, int32_t x0, int32_t x1, const Rgba& color,
                float alpha) {
  if (y < target.first_row || y >= target.end_row) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, target.width);
  if (x0 >= x1) return;
  const float a = alpha * color.a;
  if (!(a > 0.0f)) return;  // zero, negative or NaN: nothing
  uint32_t* row = row_start(target, y);
  if (a >= 1.0f) {
    std::fill(row + x0, row + x1, pack_color(color));
    return;
  }
  uint32_t* p = row + x0;
  uint32_t* end = row + x1;
  // Solid colour over runs of equal pixels (the common case: a flat background) blends once.
  uint32_t last_in = *p, last_out = blend_one(*p, color.r, color.g, color.b, a);
  for (; p < end; ++p) {
    if (*p != last_in) {
      last_in = *p;
      last_out = blend_one(*p, color.r, color.g, color.b, a);
    }
    *p = last_out;
  }
}

}  // namespace gfx::image
