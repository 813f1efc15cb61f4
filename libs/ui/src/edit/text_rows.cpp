/*
 * Holds the visual rows of a whole text for one width and font. rows_ lists the rows of all lines
 * in order, with columns counted from the start of their own line, and first_row_ gives the number
 * of rows before each line, with the total as its last entry. After an edit, spliced breaks only
 * the touched lines again and copies the rest, while a full build breaks every line. The lookups
 * are binary searches over these two sorted lists.
 */
#include "ui/edit/text_rows.h"

#include <algorithm>
#include <string>

#include "layout/line_break.h"
#include "ui/edit/text_edit.h"

namespace ui::edit {

void TextRows::break_lines(std::string_view text, const TextIndex& index, std::size_t from, std::size_t to,
                           std::vector<Row>& out, std::vector<std::size_t>& counts) const {
  std::u32string chars;
  for (std::size_t line = from; line < to; ++line) {
    const std::size_t start = index.line_start(line);
    // Leaves out the line feed, which is the byte before the next line's start; the last line runs
    // to the end of the text.
    const std::size_t end = line + 1 < index.lines() ? index.line_start(line + 1) - 1 : index.bytes();
    chars = chars_of(text.substr(start, end - start));
    const layout::LineRanges ranges = layout::layout_lines(chars, width_, font_);
    for (const layout::LineRange& r : *ranges) out.push_back(Row{r.start, r.end});
    counts.push_back(ranges->size());
  }
}

TextRows TextRows::of(std::string_view text, const TextIndex& index, float width, gfx::FontId font) {
  TextRows out;
  out.width_ = width;
  out.font_ = font;
  std::vector<std::size_t> counts;
  counts.reserve(index.lines());
  out.break_lines(text, index, 0, index.lines(), out.rows_, counts);
  out.first_row_.reserve(counts.size() + 1);
  // Running totals: lines of 2, 1 and 3 rows give 0, 2, 3, 6.
  for (std::size_t c : counts) out.first_row_.push_back(out.first_row_.back() + c);
  return out;
}

TextRows TextRows::spliced(std::string_view after, const TextIndex& before, const TextIndex& after_index,
                           const Splice& s) const {
  // The lines the splice touched: from the one holding its start to the one holding its end,
  // in the old text and in the new one. Lines before and after them keep their rows.
  const std::size_t first = before.line_of(s.from);
  const std::size_t old_last = before.line_of(s.to);
  const std::size_t new_last = after_index.line_of(s.from + s.inserted);
  // The rows must have been made for the text that `before` describes; if the line counts differ,
  // everything is broken anew.
  if (first_row_.size() != before.lines() + 1 || old_last + 1 >= first_row_.size()) {
    return of(after, after_index, width_, font_);
  }

  TextRows out;
  out.width_ = width_;
  out.font_ = font_;
  out.rows_.reserve(rows_.size() + 16);
  out.rows_.assign(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_row_[first]));
  std::vector<std::size_t> counts;
  break_lines(after, after_index, first, new_last + 1, out.rows_, counts);
  // These rows are copied unchanged, because their columns do not depend on where their line lies
  // in the text.
  out.rows_.insert(out.rows_.end(), rows_.begin() + static_cast<std::ptrdiff_t>(first_row_[old_last + 1]),
                   rows_.end());

  // Keeps first + 1 entries, so back() is the number of rows before the first touched line and the
  // sums go on from there.
  out.first_row_.assign(first_row_.begin(), first_row_.begin() + static_cast<std::ptrdiff_t>(first + 1));
  out.first_row_.reserve(after_index.lines() + 1);
  for (std::size_t c : counts) out.first_row_.push_back(out.first_row_.back() + c);
  for (std::size_t line = old_last + 1; line < before.lines(); ++line) {
    // Only the row count of an untouched line carries over; its first row may have shifted.
    out.first_row_.push_back(out.first_row_.back() + (first_row_[line + 1] - first_row_[line]));
  }
  return out;
}

std::size_t TextRows::line_of_row(std::size_t r) const {
  const auto it = std::upper_bound(first_row_.begin(), first_row_.end(), r);
  return static_cast<std::size_t>(it - first_row_.begin()) - 1;
}

std::size_t TextRows::row_in_line(std::size_t line, std::size_t column) const {
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first_row_[line]);
  const auto end = rows_.begin() + static_cast<std::ptrdiff_t>(first_row_[line + 1]);
  // Row ends grow along a line, and each row starts where the one before ended (or one
  // character on, past the space it was broken at).
  const auto it = std::lower_bound(begin, end, column, [](const Row& r, std::size_t c) { return r.end < c; });
  // Same rule as row_of in caret.cpp: with rows 0 to 5 and 6 to 9, column 5 gives the earlier row,
  // and column 12, which no row holds, gives the last.
  if (it == end || it->start > column) return first_row_[line + 1] - 1;
  return static_cast<std::size_t>(it - rows_.begin());
}

}  // namespace ui::edit
