#pragma once
// Breaking text into lines that fit a width: greedy word wrapping at spaces (U+0020), with words
// longer than a line broken inside. Widths and fonts as in ui/layout/text.h; results are shared
// with this thread's text caches and stay valid after the cache has dropped them.
//
//   wrap_to_width(text, width, font)     line strings of a text (paragraphs split at U+000A)
//   layout_lines(chars, width, font)     visual rows of one paragraph as character ranges
//   input_line_count(text, width, font)  visual rows of a multi-line text input of outer width
//
// No operation fails: a character wider than the whole line is placed on a line of its own, and
// that line is wider than the width.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/geom.h"

namespace ui::layout {

using WrappedLines = std::shared_ptr<const std::vector<std::string>>;

// The width is at least 1 cell (NaN counts 1). Every paragraph gives at least one line; the
// spaces at which lines were broken are dropped. A paragraph's leading spaces are kept in front
// of its first word.
WrappedLines wrap_to_width(std::string_view text, float width, gfx::FontId font);

// [start, end) character indexes; a space at which the row was broken belongs to no range.
struct LineRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};
using LineRanges = std::shared_ptr<const std::vector<LineRange>>;

// A line feed is an ordinary character here (callers split paragraphs). Leading spaces of a row
// take their width, so an indented line wraps instead of running past the edge. An empty slice
// gives the one range (0, 0).
LineRanges layout_lines(std::span<const char32_t> chars, float width, gfx::FontId font);

// Each U+000A-separated piece is laid out at max(width - 4, 1) (the input's frame and padding)
// and the rows are added up.
std::size_t input_line_count(std::string_view text, float width, gfx::FontId font);

}  // namespace ui::layout
