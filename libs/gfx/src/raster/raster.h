#pragma once
// Scanline rasterisers over flattened polylines, in pixel-like units of their target (the
// polygon fill that paints with them is image/fill.h).
//
//   add_span_coverage(row, col0, x0, x1, w) area of [x0, x1) per pixel, times w
//   clip_spans(polys, rect)                 per-row spans sampled at row centres (non-zero rule)
//   clip_mask(paths, sx, sy, rect, rows)    intersection of the masks of several clip paths
//   mask_covers(mask, x, y)                 whether pixel (floor(x), floor(y)) is inside
//
// Edges join consecutive points only: nothing is closed implicitly, so a closed shape repeats
// its first point. An edge from P to Q winds +1 when P.y < Q.y (downwards), else -1.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/resolve.h"

namespace gfx::raster {

enum class FillRule : uint8_t { NonZero = 0, EvenOdd = 1 };
// The fill-rule byte of a path command: 0 is NonZero, any other value EvenOdd.
constexpr FillRule fill_rule_from_byte(uint8_t b) {
  return b == 0 ? FillRule::NonZero : FillRule::EvenOdd;
}

using scene::ClipPath;

struct Span {
  float x0 = 0, x1 = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// Rows of spans; rows[k] describes pixel row first_row + k. Column j of a row is inside when a
// span has ceil(x0 - 0.5) <= j < ceil(x1 - 0.5) (its centre lies in [x0, x1)). Rows outside the
// list are outside. Only rows the clip paths reach are stored.
struct ClipMask {
  int32_t first_row = 0;
  std::vector<std::vector<Span>> rows;
};

// The pixel rows [first, end) a mask is made for (of those the rectangle spans); each row of a
// mask is made on its own, so a band builds only its own rows and gets them as a whole-frame
// mask would hold them.
struct RowWindow {
  int32_t first = INT32_MIN, end = INT32_MAX;
  friend bool operator==(const RowWindow&, const RowWindow&) = default;
};

// Adds clamp(min(x1, j + 1) - max(x0, j), 0, 1) * weight to row[j - col0] for every pixel j
// from floor(x0) to ceil(x1) - 1 that lies in the row.
void add_span_coverage(std::span<float> row, int32_t col0, float x0, float x1, float weight);

// The mask of `polys` over the rows of `rect`.
ClipMask clip_spans(std::span<const Polyline> polys, const Rect& rect);
// The mask of an entry's clip paths (oldest first, at least one; none gives an empty mask),
// each scaled point by point by (sx, sy), intersected row by row.
ClipMask clip_mask(std::span<const ClipPath> paths, float sx, float sy, const Rect& rect,
                   const RowWindow& rows = {});
bool mask_covers(const ClipMask& mask, float x, float y);

}  // namespace gfx::raster
