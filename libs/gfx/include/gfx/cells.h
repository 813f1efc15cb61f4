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
#include <span>
#include <string>
#include <vector>

#include "gfx/geom.h"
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

// Draws the scene into a new grid of columns x rows cells (clip seed (0, 0, columns, rows),
// flattening tolerance 0.2).
Grid render(const Scene& scene, std::uint32_t columns, std::uint32_t rows);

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
