/*
 * Clips writes to the rows and columns a target holds and hands the remaining span to a paint
 * built from colour and alpha; a single pixel is a span one column wide.
 */
#include "image/pixel.h"

#include <algorithm>

#include "base/fatal.h"
#include "blend.h"

namespace gfx::image {

bool BandTarget::consistent() const {
  if (width < 0 || end_row < first_row) return false;
  // Under 2^32 rows times under 2^31 columns stays below 2^63, so the product cannot wrap.
  return static_cast<uint64_t>(int64_t{end_row} - first_row) * static_cast<uint64_t>(width) <=
         pixels.size();
}

uint8_t channel_byte(float c) { return static_cast<uint8_t>(px::byte_of(c)); }

uint32_t pack_color(const Rgba& color) { return px::pack(color); }

void blend_pixel(const BandTarget& target, int32_t x, int32_t y, const Rgba& color) {
  // x + 1 would overflow at INT32_MAX; the empty span paints nothing there.
  blend_span(target, y, x, x == INT32_MAX ? x : x + 1, color, 1.0f);
}

void blend_span(const BandTarget& target, int32_t y, int32_t x0, int32_t x1, const Rgba& color,
                float alpha) {
  if (y < target.first_row || y >= target.end_row) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, target.width);
  if (x0 >= x1) return;
  const px::Paint paint(color, alpha);
  if (paint.mode == px::Paint::Skip) return;
  uint32_t* row = px::checked_row(target, y);
  paint.span(row + x0, row + x1);
}

}  // namespace gfx::image
