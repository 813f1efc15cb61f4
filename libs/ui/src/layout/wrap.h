#pragma once
// Wrap containers: children left to right like a row, a new line whenever the next child would
// not fit the width; lines stack downwards. Measuring and arranging a wrap container are the
// wrap cases of measure and arrange (layout.h); this header gives the line breaking itself.
//
//   WrapLine                              children [first, end) of one line
//   wrap_lines(widths, available, gap)    the lines of children with these natural widths
//
// A child's natural width is its fixed width, else its intrinsic width, never limited to the
// container. The first child of a line never moves, so a child wider than the line stands
// alone on it. Widths are compared with the limit with a tolerance of 0.001 cell.

#include <cstddef>
#include <span>
#include <vector>

namespace ui::layout {

struct WrapLine {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the line's last child
  friend bool operator==(const WrapLine&, const WrapLine&) = default;
};

// No children give no lines; every child is on exactly one line, in child order.
std::vector<WrapLine> wrap_lines(std::span<const float> natural_widths, float available_width, float gap);

// The end of the line that starts at `first` (first < widths.size()).
std::size_t wrap_line_end(std::span<const float> natural_widths, std::size_t first, float available_width, float gap);

}  // namespace ui::layout
