/*
 * Maps carets to lines, columns, words and visual rows, and pointer positions back to carets. A
 * caret is a character index from 0 to the size of the text, and indices past the end are clamped.
 * Vertical moves find the logical line first, break it into rows for the given width, and then
 * work on columns inside those rows. Hit testing has two roads, one walking plain characters from
 * the top and one using the index and rows of a ShownText; both finish in column_at_x and follow
 * the same rules.
 */
#include "ui/edit/caret.h"

#include <algorithm>
#include <cmath>

#include "layout/line_break.h"
#include "layout/unicode.h"
#include "ui/edit/shown_text.h"
#include "ui/edit/text_edit.h"
#include "ui/layout/text.h"

namespace ui::edit {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool is_space(char32_t c) { return layout::char_class(c) == layout::CharClass::WhiteSpace; }

// The visual rows of the logical line [from, to) of t.
layout::LineRanges rows_of(Chars t, std::size_t from, std::size_t to, float width, gfx::FontId font) {
  return layout::layout_lines(t.subspan(from, to - from), width, font);
}

// The row holding column `col`: the first with start <= col <= end (a caret at a wrap point
// belongs to the earlier row), the last row when none does.
std::size_t row_of(const std::vector<layout::LineRange>& rows, std::size_t col) {
  for (std::size_t m = 0; m < rows.size(); ++m) {
    if (rows[m].start <= col && col <= rows[m].end) return m;
  }
  // Needs at least one row, since size() - 1 would wrap around on an empty list.
  return rows.size() - 1;
}

// Clamps to the end of the row: in a row from 10 to 14, column 2 gives 12 and column 7 gives 14.
std::size_t in_row(const layout::LineRange& r, std::size_t col) { return r.start + std::min(r.end - r.start, col); }

}  // namespace

// Looks only at the character before i, so a caret on a line feed belongs to the line it ends: in
// "ab\ncd", 2 gives 0 and 3 gives 3.
std::size_t line_start(Chars t, std::size_t i) {
  i = std::min(i, t.size());
  while (i > 0 && t[i - 1] != U'\n') --i;
  return i;
}

// Stops on the line feed, not after it: in "ab\ncd", both 0 and 2 give 2.
std::size_t line_end(Chars t, std::size_t i) {
  i = std::min(i, t.size());
  while (i < t.size() && t[i] != U'\n') ++i;
  return i;
}

LineColumn line_and_column(Chars t, std::size_t i) {
  i = std::min(i, t.size());
  LineColumn lc;
  for (std::size_t k = 0; k < i; ++k) {
    if (t[k] == U'\n') {
      ++lc.line;
      lc.column = 0;
    } else {
      ++lc.column;
    }
  }
  return lc;
}

std::size_t prev_word_boundary(Chars t, std::size_t i) {
  std::size_t j = std::min(i, t.size());
  while (j > 0 && is_space(t[j - 1])) --j;
  // Only spaces lay before the caret; without this return the next line would read t[-1].
  if (j == 0) return 0;
  const layout::CharClass k = layout::char_class(t[j - 1]);
  while (j > 0 && layout::char_class(t[j - 1]) == k) --j;
  return j;
}

std::size_t next_word_boundary(Chars t, std::size_t i) {
  const std::size_t n = t.size();
  if (i >= n) return n;
  std::size_t j = i;
  while (j < n && is_space(t[j])) ++j;
  if (j == n) return n;
  const layout::CharClass k = layout::char_class(t[j]);
  while (j < n && layout::char_class(t[j]) == k) ++j;
  return j;
}

// Here first is the number of characters scrolled off to the left, and x is measured from the left
// edge of the shown text. With first = 3, a point on the "…" gives 3 and the measuring goes on
// from character 4.
std::size_t column_at_x(Chars line, std::size_t first, float x, gfx::FontId font) {
  const std::size_t len = line.size();
  std::size_t start = 0;
  if (first > 0) {
    // The painter shows "…" in place of the first shown character.
    const float e = layout::measure_width(kEllipsis, font);
    if (x < e) return std::min(first, len);
    x -= e;
    start = first + 1;
  }
  if (start >= len) return len;
  float d = 0.0f;
  for (std::size_t i = start; i < len; ++i) {
    const float w = layout::char_width(line[i], font);
    // The middle of a character decides the side: with widths of 10, x = 4 gives the caret before
    // the first character and x = 6 the one after it.
    if (x < d + w / 2.0f) return i;
    d += w;
  }
  return len;
}

std::size_t vertical_move(Chars t, std::size_t caret, int direction, float width, gfx::FontId font) {
  const std::size_t n = t.size();
  caret = std::min(caret, n);
  const std::size_t ls = line_start(t, caret);
  const std::size_t le = line_end(t, caret);
  const std::size_t col = caret - ls;
  const layout::LineRanges rows = rows_of(t, ls, le, width, font);
  const std::size_t m = row_of(*rows, col);
  const std::size_t d = col - (*rows)[m].start;
  if (direction < 0) {
    if (m > 0) return ls + in_row((*rows)[m - 1], d);
    // On the first row of the first line there is nowhere to go, so the caret stays.
    if (ls == 0) return caret;
    // ls - 1 is the line feed that ends the previous line, so line_start finds that line's start
    // from it.
    const std::size_t ps = line_start(t, ls - 1);
    const layout::LineRanges prev = rows_of(t, ps, ls - 1, width, font);
    return ps + in_row(prev->back(), col);
  }
  if (m + 1 < rows->size()) return ls + in_row((*rows)[m + 1], d);
  if (le >= n) return caret;
  const std::size_t ns = le + 1;
  const layout::LineRanges next = rows_of(t, ns, line_end(t, ns), width, font);
  return ns + in_row(next->front(), col);
}

// Leaves 2 units on each side, matching the 2 that caret_at_point takes off x. The floor of 1 also
// replaces a NaN width.
float InputGeometry::wrap_width() const { return std::fmax(rect.w - 4.0f, 1.0f); }

namespace {

// The visual row under a point of a multi-line input, counted over the whole text. NaN gives
// row 0.
std::uint64_t row_under(const InputGeometry& g, float y) {
  // A row is one unit high, below a top edge of one unit. With rect.y = 10, y = 13.5 and
  // scroll_line = 4, this gives 2.5, so row 2 of the view and row 6 of the text.
  const float below = std::fmax(y - g.rect.y - 1.0f, 0.0f);
  const double rows_down = std::floor(static_cast<double>(below));
  // The limit is 2^64: converting a double that large to uint64_t is undefined, so it saturates
  // first.
  std::uint64_t r = rows_down >= 1.8446744073709552e19 ? UINT64_MAX : static_cast<std::uint64_t>(rows_down);
  return r > UINT64_MAX - g.scroll_line ? UINT64_MAX : r + g.scroll_line;
}

}  // namespace

std::size_t caret_at_point(ShownText& shown, const InputGeometry& g, float x, float y) {
  // fmax drops a NaN, so such an x counts as the left edge.
  const float a = std::fmax(x - g.rect.x - 2.0f, 0.0f);
  const std::string_view t = shown.text.view();
  const TextIndex& index = shown.index_of();
  const std::size_t n = index.chars();
  if (!g.multi_line) {
    // The characters from the one before the first shown (which "…" stands for) on.
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(g.scroll_column, n));
    const std::size_t from = first > 0 ? first - 1 : 0;
    // Bounds how many characters are converted for one click; a point to the right of them gives
    // `to`.
    const std::size_t to = std::min(n, first + kLineReach);
    const std::size_t b = index.byte_of(t, from);
    const std::u32string shown_chars = chars_of(t.substr(b, index.byte_of(t, to) - b));
    // When scrolled, first - from is 1, so column_at_x still accounts for the "…": with first = 5,
    // from is 4 and a point on the "…" gives 4 + 1 = 5.
    return from + column_at_x(shown_chars, first - from, a, g.font);
  }
  const std::uint64_t r = row_under(g, y);
  const TextRows& rows = shown.rows_at(g.wrap_width(), g.font);
  if (r >= rows.count()) return n;
  const std::size_t line = rows.line_of_row(static_cast<std::size_t>(r));
  const TextRows::Row row = rows.row(static_cast<std::size_t>(r));
  // Row columns count from the start of their logical line, so the line's own character index is
  // added before looking up bytes.
  const std::size_t line_from = index.char_of(t, index.line_start(line));
  const std::size_t b0 = index.byte_of(t, line_from + row.start);
  const std::size_t b1 = index.byte_of(t, line_from + row.end);
  return line_from + row.start + column_at_x(chars_of(t.substr(b0, b1 - b0)), 0, a, g.font);
}

std::size_t caret_at_point(Chars t, const InputGeometry& g, float x, float y) {
  const float a = std::fmax(x - g.rect.x - 2.0f, 0.0f);
  if (!g.multi_line) return column_at_x(t, static_cast<std::size_t>(std::min<std::uint64_t>(g.scroll_column, t.size())), a, g.font);

  const std::uint64_t r = row_under(g, y);

  const float width = g.wrap_width();
  std::size_t line_from = 0;
  std::uint64_t rows_before = 0;
  while (true) {
    const std::size_t line_to = line_end(t, line_from);
    const layout::LineRanges rows = rows_of(t, line_from, line_to, width, g.font);
    // r is never below rows_before here, because earlier lines holding r have already returned;
    // the subtraction cannot wrap.
    if (r < rows_before + rows->size()) {
      const layout::LineRange& row = (*rows)[static_cast<std::size_t>(r - rows_before)];
      return line_from + row.start + column_at_x(t.subspan(line_from + row.start, row.end - row.start), 0, a, g.font);
    }
    rows_before += rows->size();
    if (line_to >= t.size()) return t.size();
    line_from = line_to + 1;
  }
}

}  // namespace ui::edit
