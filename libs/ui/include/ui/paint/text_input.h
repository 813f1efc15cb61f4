#pragma once
// A text input's drawing: its field, the focus border, its text (placeholder, mask, colour
// ranges), the selection and the caret, scrolled so that the caret stays in view.
//
//   paint_text_input(p)          draws the input; returns what it showed (first character of a
//                                single line, first visual row of several) and where the input
//                                lies, which its hit record carries for editing
//   char_positions(chars, font)  n + 1 x offsets: 0, then each character's right edge
//   TextWindow text_window(P, c, n, A, font)
//                                the characters [first, end) a single line shows in width A with
//                                the caret c in view; "…" stands for the first one when first > 0
//                                and for the last one when end < n
//   collect_window_chars(chars, from, to, window, n)
//                                characters [from, to) of the window as text, the ellipses put in
//
// Before drawing, a value that differs from the text the input last showed (the application
// replaced it) moves the caret to the end and drops the selection; the runtime's own edits
// record their text, so typing keeps the caret where the edit put it. A masked input compares its
// real value, so editing a password keeps its caret too.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/geom.h"
#include "ui/paint/element_paint.h"
#include "ui/runtime/hit_record.h"

namespace ui::runtime::lower {

std::optional<TextScroll> paint_text_input(const Paint& p);

std::vector<float> char_positions(std::span<const char32_t> chars, gfx::FontId font);

struct TextWindow {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};
TextWindow text_window(std::span<const float> positions, std::size_t caret, std::size_t n, float width,
                       gfx::FontId font);

std::string collect_window_chars(std::span<const char32_t> chars, std::size_t from, std::size_t to, TextWindow w,
                                 std::size_t n);

}  // namespace ui::runtime::lower
