#pragma once
// The cells sink: what the resolve walk calls to draw one item into a grid of cells.
//
//   Context                 the grid, its size and the pass's clip masks
//   draw_item(ctx, item, clip)   one resolved item under the clip
//   fill_rect / draw_border / fill_polygons   the painters draw_item uses

#include <cstdint>
#include <span>

#include "gfx/cells.h"
#include "gfx/geom.h"
#include "gfx/resolve.h"
#include "raster/clip_cache.h"
#include "raster/raster.h"

namespace gfx::cells {

// What the cells sink draws into.
struct Context {
  Grid& grid;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  raster::ClipMaskCache masks;  // this pass's clip masks, at one cell per unit
};

// The sink of the walk: draws one resolved item under `clip`.
void draw_item(Context& ctx, scene::ResolvedItem& item, const scene::ClipEntry& clip);

// Fills the cells a rectangle (already clipped) touches: an opaque colour replaces the
// background and erases the character; a translucent one tints foreground and background.
void fill_rect(Grid& grid, const Rect& r, const Rgba& color, std::uint32_t columns, std::uint32_t rows,
               const raster::ClipMask* mask);

// Box-drawing frame around the cells of `r` (at least two columns and two rows), rounded
// corners when `rounded`. Only cells inside the grid, `clip` and the mask are visited.
void draw_border(Grid& grid, const Rect& r, const Rect& clip, const Rgba& color, bool rounded,
                 std::uint32_t columns, std::uint32_t rows, const raster::ClipMask* mask);

// Tints the backgrounds of the cells the polygons cover along each row's centre line, under
// the fill rule (0 NonZero, other values EvenOdd). Characters and foregrounds stay.
void fill_polygons(std::span<const Polyline> polys, std::uint8_t fill_rule, const Rect& clip,
                   Context& ctx, const Rgba& color, const raster::ClipMask* mask);

}  // namespace gfx::cells
