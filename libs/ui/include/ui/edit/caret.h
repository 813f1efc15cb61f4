#pragma once
// Caret geometry and word boundaries of text inputs: pure functions shared by text editing and
// the text-input painter. Texts are arrays of characters (Unicode scalar values); every index
// lies between two characters (0 is the start, n the end); distances are in cells.
//
//   line_start(t, i)                 just after the last line feed before i; 0 when none
//   line_end(t, i)                   the first line feed at or after i; n when none
//   line_and_column(t, i)            line feeds before i, characters since the last of them
//   prev_word_boundary(t, i)         start of the word (or run of other characters) before i,
//                                    whitespace directly before i skipped
//   next_word_boundary(t, i)         end of the word (or run) after i, whitespace skipped
//   column_at_x(line, first, x, f)   the index nearest to x on one line shown from `first`
//                                    (which shows as "…" when first > 0)
//   vertical_move(t, caret, dir, w, f)   the caret one visual row up (-1) or down (+1) in a
//                                    text wrapped at width w; unmoved at the first or last row
//   InputGeometry                    where a text input's text lies: its laid-out rectangle
//                                    (never the clipped part), the shown window, the font
//   caret_at_point(t, g, x, y)       the index under a window position inside the input
//   caret_at_point(shown, g, x, y)   the same for the text an input showed, read through its
//                                    index and rows: only the row under the point is read
//
// Line feeds are whitespace, so word moves cross lines. Indexes beyond n are taken as n.

#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/geom.h"

namespace ui::edit {

using Chars = std::span<const char32_t>;

struct LineColumn {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

std::size_t line_start(Chars t, std::size_t i);
std::size_t line_end(Chars t, std::size_t i);
LineColumn line_and_column(Chars t, std::size_t i);
std::size_t prev_word_boundary(Chars t, std::size_t i);
std::size_t next_word_boundary(Chars t, std::size_t i);
std::size_t column_at_x(Chars line, std::size_t first, float x, gfx::FontId font);
std::size_t vertical_move(Chars t, std::size_t caret, int direction, float width, gfx::FontId font);

// How many characters a single line reads on either side of its caret (painting) or after its
// first shown character (the pointer): far more than any row shows, so that no frame reads a
// long value whole. Only a run this long of characters without width could show fewer.
inline constexpr std::size_t kLineReach = 4096;

// A text input's text starts 2 cells inside its left edge; a multi-line input's first row lies
// 1 cell below its top edge, rows are 1 cell high and wrap at max(width - 4, 1).
struct InputGeometry {
  gfx::Rect rect{};  // the whole laid-out rectangle, also where a clip hides part of it
  bool multi_line = false;
  std::uint64_t scroll_column = 0;  // single line: first character shown
  std::uint64_t scroll_line = 0;    // multi-line: first visual row shown
  gfx::FontId font = 0;

  float wrap_width() const;
};

std::size_t caret_at_point(Chars t, const InputGeometry& g, float x, float y);

struct ShownText;
std::size_t caret_at_point(ShownText& shown, const InputGeometry& g, float x, float y);

}  // namespace ui::edit
