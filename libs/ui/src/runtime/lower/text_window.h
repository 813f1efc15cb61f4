#pragma once
// The part of a single-line text input's value that is shown: the text input painter scrolls it
// so that the caret stays in view.
//
//   char_positions(chars, font)  n + 1 x offsets: 0, then each character's right edge
//   TextWindow text_window(P, c, n, A, font)
//                                the characters [first, end) a single line shows in width A with
//                                the caret c in view; "…" stands for the first one when first > 0
//                                and for the last one when end < n
//   collect_window_chars(chars, from, to, window, n, offset)
//                                characters [from, to) of `chars` as text, the ellipses put in;
//                                chars[k] is character offset + k of the n the window is of
//                                (a painter reads only the characters around the window)

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "gfx/geom.h"

namespace ui::runtime::lower {

std::vector<float> char_positions(std::span<const char32_t> chars, gfx::FontId font);

struct TextWindow {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};
TextWindow text_window(std::span<const float> positions, std::size_t caret, std::size_t n, float width,
                       gfx::FontId font);

std::string collect_window_chars(std::span<const char32_t> chars, std::size_t from, std::size_t to, TextWindow w,
                                 std::size_t n, std::size_t offset = 0);

}  // namespace ui::runtime::lower
