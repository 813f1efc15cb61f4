#pragma once
// Scanline rasterisers over flattened polylines, in pixel-like units of their target.
//
//   fill_polygons(polys, rule, clip, ctx)   anti-aliased fill into a BandTarget: 4 sub-scanlines
//                                           per row, exact horizontal area coverage
//   blend_row(ctx, y, x0, x1, alpha)        one run of equal coverage, inside the mask if any
//   add_span_coverage(row, col0, x0, x1, w) area of [x0, x1) per pixel, times w
//   clip_spans(polys, rect)                 per-row spans sampled at row centres (non-zero rule)
//   clip_mask(paths, sx, sy, rect)          intersection of the masks of several clip paths
//   mask_covers(mask, x, y)                 whether pixel (floor(x), floor(y)) is inside
//
// Edges join consecutive points only: nothing is closed implicitly, so a closed shape repeats
// its first point. An edge from P to Q winds +1 when P.y < Q.y (downwards), else -1.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/pixel.h"

namespace gfx::raster {

enum class FillRule : uint8_t { NonZero = 0, EvenOdd = 1 };
// The fill-rule byte of a path command: 0 is NonZero, any other value EvenOdd.
constexpr FillRule fill_rule_from_byte(uint8_t b) {
  return b == 0 ? FillRule::NonZero : FillRule::EvenOdd;
}

// One clip path as the clip stack holds it: flattened polylines shared by reference count.
using ClipPath = std::shared_ptr<const std::vector<Polyline>>;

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

// Adds clamp(min(x1, j + 1) - max(x0, j), 0, 1) * weight to row[j - col0] for every pixel j
// from floor(x0) to ceil(x1) - 1 that lies in the row.
void add_span_coverage(std::span<float> row, int32_t col0, float x0, float x1, float weight);

// The mask of `polys` over the rows of `rect`.
ClipMask clip_spans(std::span<const Polyline> polys, const Rect& rect);
// The mask of an entry's clip paths (oldest first, at least one; none gives an empty mask),
// each scaled point by point by (sx, sy), intersected row by row.
ClipMask clip_mask(std::span<const ClipPath> paths, float sx, float sy, const Rect& rect);
bool mask_covers(const ClipMask& mask, float x, float y);

}  // namespace gfx::raster

namespace gfx::image {

// Where a fill paints: the colour, the band and, when the item is clipped by paths, the mask.
struct PaintContext {
  Rgba color;
  BandTarget target;
  const raster::ClipMask* mask = nullptr;  // not owned; null when no clip path applies
};

void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx);
void blend_row(const PaintContext& ctx, uint32_t y, int32_t x0, int32_t x1, float alpha);

}  // namespace gfx::image
