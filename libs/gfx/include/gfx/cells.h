#pragma once
// The cells backend: a Scene drawn into a grid of character cells instead of pixels, for a
// character terminal or for reading a frame back as plain text.
//
//   std::vector<Cell> grid = gfx::cells::render(scene, 80, 24);
//   std::string text = gfx::cells::to_text(grid, 80);
//
// One cell is one unit of the scene's coordinate space. Rectangles become background colour,
// borders box-drawing characters, text one character per display column (wide characters take
// two cells, the right one holding ch = 0), filled paths tint backgrounds, and images become
// upper-half blocks whose two colours sample the image twice per cell. Nothing here fails:
// NaN or absurd geometry draws nothing or is cut to the grid, never loops beyond it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/clip_cache.h"
#include "gfx/geom.h"
#include "gfx/raster.h"
#include "gfx/resolve.h"
#include "gfx/scene.h"

namespace gfx::cells {

// One grid cell. Grids are row-major: index = row * columns + column.
struct Cell {
  char32_t ch = U' ';     // 0: the right half of a wide character written to its left
  float size = 1.0f;      // text size of the item that wrote ch (1 for other items)
  FontId font = 0;
  std::uint8_t bold = 0, italic = 0, underline = 0, dim = 0;
  Rgba fg{1, 1, 1, 1};
  Rgba bg{0, 0, 0, 0};    // render() starts every cell at the scene's background

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Grid = std::vector<Cell>;

// What the cells sink draws into.
struct Context {
  Grid& grid;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  raster::ClipMaskCache masks;  // this pass's clip masks, at one cell per unit
};

// Draws the scene into a new grid of columns x rows cells (clip seed (0, 0, columns, rows),
// flattening tolerance 0.2).
Grid render(const Scene& scene, std::uint32_t columns, std::uint32_t rows);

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

// The grid as UTF-8 text: one line per run of `columns` cells (the last may be shorter),
// ch = 0 skipped, trailing Unicode white space removed, every line ending in a line feed.
// columns = 0 gives the empty string.
std::string to_text(std::span<const Cell> grid, std::uint32_t columns);

// The characters of a run of cells, skipping ch = 0.
std::string chars_to_string(std::span<const Cell> run);

// Columns a character takes: 0 for combining and other zero-width characters, 2 for East Asian
// wide and fullwidth ones, 1 otherwise; every code point below U+00A0 takes 1.
std::uint32_t display_width(char32_t c);

}  // namespace gfx::cells
