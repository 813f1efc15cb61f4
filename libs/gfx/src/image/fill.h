#pragma once
// The anti-aliased polygon fill of the CPU renderer, over the coverage rasteriser.
//
//   fill_polygons(polys, rule, clip, ctx)   anti-aliased fill into a BandTarget: 4 sub-scanlines
//                                           per row, exact horizontal area coverage
//   blend_row(ctx, y, x0, x1, alpha)        one run of equal coverage, inside the mask if any

#include <cstdint>
#include <span>

#include "gfx/geom.h"
#include "image/pixel.h"
#include "raster/raster.h"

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
