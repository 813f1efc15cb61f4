// Visual rows of one paragraph of a text input, as ranges of character indexes: what painting
// draws and what Up/Down move the caret between.
#include <cmath>
#include <string>
#include <vector>

#include "layout/line_break.h"
#include "layout/text_cache.h"
#include "layout/text_walk.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace ui::layout {
namespace {

// Linear in the slice: a word's width is summed once, and while it is cut into rows each
// character is added once more (the one that ends a row again as the next row's first). A row
// that starts a fresh line holds the rest of its word exactly when every right edge of that rest
// is within the limit (advances are never negative), so the walk that finds a cut also decides
// whether one is needed; the width it sums is then the rest's, in the same order.
LineRanges compute_ranges(std::span<const char32_t> chars, float width, FontId font) {
  auto rows = std::make_shared<std::vector<LineRange>>();
  AdvanceTable advance(font);
  const float space = advance(U' ');
  const float limit = std::fmax(width, 1.0f) + kFitTolerance;
  const std::size_t n = chars.size();
  auto sum = [&](std::size_t from, std::size_t to) {
    float s = 0.0f;
    for (std::size_t k = from; k < to; ++k) s += advance(chars[k]);
    return s;
  };

  std::size_t line_start = 0;
  float lw = 0.0f;
  std::size_t i = 0;
  while (i < n) {
    std::size_t end = i;
    while (end < n && chars[end] != U' ') ++end;
    const float ww = sum(i, end);
    // The row holds something before this word: earlier words or leading spaces. Counting the
    // spaces (not only lw > 0) keeps an indented row within the width.
    const bool has_content = line_start < i;
    if (has_content && space + lw + ww > limit) {
      rows->push_back({line_start, i - 1});  // ends before the space in front of the word
      line_start = i;
      lw = 0.0f;
    } else if (has_content) {
      lw = lw + space;
    }
    if (i < end && ww + lw > limit) {
      // The first cut is known to be needed from the word's width; after it every row starts
      // empty and the walk decides.
      bool must_cut = true;
      for (;;) {
        std::size_t count = 0;
        float fitted = lw;
        while (i + count < end) {
          const float a = advance(chars[i + count]);
          if (!(fitted + a <= limit)) break;
          fitted = fitted + a;
          ++count;
        }
        if (count == 0) {  // one character wider than the row: the rest stays unbroken
          lw = lw + (must_cut ? ww : sum(i, end));
          break;
        }
        if (!must_cut && i + count == end) {  // the rest fits the row it starts
          lw = fitted;
          break;
        }
        i += count;
        rows->push_back({line_start, i});
        line_start = i;
        lw = 0.0f;
        must_cut = false;
        if (i == end) break;
      }
    } else {
      lw = lw + ww;
    }
    i = end + 1;
  }
  rows->push_back({line_start, n});
  return rows;
}

}  // namespace

LineRanges layout_lines(std::span<const char32_t> chars, float width, FontId font) {
  return text_caches().ranges.get_or_compute(chars_key(chars, width, font),
                                             [&] { return compute_ranges(chars, width, font); });
}

std::size_t input_line_count(std::string_view text, float width, FontId font) {
  const float wrap = std::fmax(width - 4.0f, 1.0f);
  std::size_t rows = 0;
  std::u32string chars;
  for_each_piece(text, '\n', [&](std::string_view piece) {
    chars.clear();
    for_each_char(piece, [&](char32_t c, std::size_t, std::size_t) { chars.push_back(c); });
    rows += layout_lines(chars, wrap, font)->size();
  });
  return rows;
}

}  // namespace ui::layout
