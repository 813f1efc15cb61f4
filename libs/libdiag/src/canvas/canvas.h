#pragma once
// libdiag::canvas::Canvas: a fixed grid of character cells that the box-drawing renderers draw
// on, and its plain-text form.
//
//   Canvas c = BASE_TRY(Canvas::create(width, height));   // refused over kMaxCells
//   c.draw_box(0, 0, 4, 3);
//   c.put_text(1, 1, "hi");
//   std::string text = c.to_text();
//
// One Unicode scalar value a cell, whatever its display width. Every write clips per cell:
// cells outside the grid are skipped and the rest of the operation goes on, so callers never
// check coordinates. Coordinates are unsigned, so only the right and bottom edges clip.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace libdiag::canvas {

// A canvas holds at most this many cells (16 MiB): a short text can ask for a drawing of
// billions of cells (a long label spreading a thousand actors apart); such a drawing is
// refused with an error instead of exhausting memory.
inline constexpr uint64_t kMaxCells = uint64_t{1} << 22;

class Canvas {
 public:
  // Every cell a space; "diagram too large: {w} x {h} cells, the limit is {kMaxCells}" over the cap.
  static base::Result<Canvas> create(uint64_t width, uint64_t height);

  uint64_t width() const { return width_; }
  uint64_t height() const { return height_; }
  bool inside(uint64_t x, uint64_t y) const { return x < width_ && y < height_; }
  char32_t at(uint64_t x, uint64_t y) const { return inside(x, y) ? cells_[y * width_ + x] : U' '; }

  void set(uint64_t x, uint64_t y, char32_t c);
  void hline(uint64_t x, uint64_t y, uint64_t count, char32_t c);  // (x..x+count-1, y)
  void vline(uint64_t x, uint64_t y, uint64_t count, char32_t c);  // (x, y..y+count-1)
  // Outline only, nothing unless w >= 2 and h >= 2. Solid: ┌┐└┘ ─ │; dashed: ┌┐└┘ - :
  void draw_box(uint64_t x, uint64_t y, uint64_t w, uint64_t h);
  void draw_dashed_box(uint64_t x, uint64_t y, uint64_t w, uint64_t h);
  // One character a cell rightwards from (x, y).
  void put_text(uint64_t x, uint64_t y, std::string_view text);
  // Rows joined by "\n", each without trailing U+0020, trailing empty rows dropped.
  std::string to_text() const;

 private:
  Canvas(uint64_t w, uint64_t h) : width_(w), height_(h), cells_(w * h, U' ') {}
  void box(uint64_t x, uint64_t y, uint64_t w, uint64_t h, char32_t horizontal, char32_t vertical);
  uint64_t width_, height_;
  std::vector<char32_t> cells_;
};

// The first n characters of a text (all of it when shorter).
std::string take_chars(std::string_view text, uint64_t n);
std::string chars_to_string(const std::vector<char32_t>& chars);
// Characters (Unicode scalar values) in a text.
uint64_t char_count(std::string_view text);

}  // namespace libdiag::canvas
