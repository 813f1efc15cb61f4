#pragma once
// libdiag::render::graph::edges: every edge of a laid-out graph routed as box-drawing
// characters between the boxes already on the canvas, with arrow heads and labels.
//
// Right and left layouts use the horizontal family of routes (stacked, backward, long,
// adjacent), down and up the vertical one (side by side, backward, adjacent, long). Later
// edges overwrite earlier ones, except that a corner landing on a straight run becomes a tee;
// labels are written after the last edge, on top of everything. All arithmetic saturates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "libdiag/diagram.h"
#include "render/graph/layout.h"

namespace libdiag::render::graph::edges {

// A node's box on the grid.
struct Rect {
  uint64_t x = 0, y = 0, w = 0, h = 0;
  uint64_t cx() const { return x + w / 2; }
  uint64_t cy() const { return y + h / 2; }
  uint64_t right() const { return x + w - 1; }   // right border column
  uint64_t bottom() const { return y + h - 1; }  // bottom border row
};

void draw_edges(canvas::Canvas& canvas, const layout::GraphLayout& layout, Direction direction);

// A corner that meets a straight run becomes a tee: on '─' ┌┐→┬ └┘→┴; on '│' ┌└→├ ┐┘→┤.
void put_corner(canvas::Canvas& canvas, uint64_t x, uint64_t y, char32_t corner);
// One blank row below the lowest box overlapping columns (lo, hi); 1 when none does.
uint64_t clear_row_below(const layout::GraphLayout& layout, uint64_t lo, uint64_t hi);
// One blank column right of the rightmost box overlapping rows (lo, hi); 1 when none does.
uint64_t clear_col_right(const layout::GraphLayout& layout, uint64_t lo, uint64_t hi);
// The source and target boxes of an edge, none when either has no position or box.
std::optional<std::pair<Rect, Rect>> edge_ends(const layout::GraphLayout& layout, const layout::LayoutEdge& edge);

}  // namespace libdiag::render::graph::edges
