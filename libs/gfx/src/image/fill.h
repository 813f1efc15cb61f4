#pragma once
// The anti-aliased polygon fill of the CPU renderer, over the coverage rasteriser.
//
//   fill_polygons(polys, rule, clip, ctx, scratch)   anti-aliased fill into a BandTarget: 4
//                                           sub-scanlines per row, exact horizontal area coverage
//   blend_row(ctx, y, x0, x1, alpha)        one run of equal coverage, inside the mask if any

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "image/blend.h"
#include "image/pixel.h"
#include "raster/edges.h"
#include "raster/raster.h"

namespace gfx::image {

// Where a fill paints: the colour, the band and, when the item is clipped by paths, the mask.
struct PaintContext {
  Rgba color;
  BandTarget target;
  const raster::ClipMask* mask = nullptr;  // not owned; null when no clip path applies
};

// The fill's working memory: edges, spans and steps of the row being filled. It only grows
// (to the largest polygon filled with it), so a band's sink keeps one for its whole walk and
// thousands of small stroke pieces do not each allocate. Not shared between threads.
struct FillScratch {
  // One sub-scanline span, already clipped to the fill's extent.
  struct RowSpan {
    float a, b;
  };
  // A change of the count of sub-scanlines covering a pixel wholly, at column x.
  struct CountStep {
    int64_t x;
    int32_t delta;
  };
  // The paint of each coverage byte in the fill's colour, made on first use in a fill, with the
  // last pixel it blended and the result (a fill mostly lies over flat backgrounds).
  struct BytePaint {
    px::Paint paint;
    uint32_t last_in = 0, last_out = 0;
    bool seen = false;
  };
  raster::EdgeTable edges;
  std::vector<RowSpan> spans[4];    // per sub-scanline, in the order found
  std::vector<CountStep> steps, steps_merged;
  std::vector<int64_t> partial, partial_merged;  // columns some span covers only in part
  std::vector<float> partial_cov;   // their coverage, summed exactly as add_span_coverage would
  // Fills at most kNarrow columns wide sum each row pixel by pixel (cheaper than counting steps
  // when a row is a few pixels).
  static constexpr int kNarrow = 64;
  float narrow[kNarrow];
  BytePaint paints[256];
  uint64_t paints_ready[4] = {};    // bit v: paints[v] belongs to the current fill
};

void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx, FillScratch& scratch);
// The same with scratch of its own for this one call (tests, one-off fills).
void fill_polygons(std::span<const Polyline> polys, raster::FillRule rule, const Rect& clip,
                   const PaintContext& ctx);
void blend_row(const PaintContext& ctx, uint32_t y, int32_t x0, int32_t x1, float alpha);

}  // namespace gfx::image
