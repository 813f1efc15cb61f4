#pragma once
// The visual rows of a multi-line text input's text at one wrap width and font: every line
// broken as the layout breaks one paragraph of an input, worked out once per text (and after
// an edit only for the lines it touched), so that a frame reads only the rows it shows.
//
//   TextRows::of(text, index, width, font)      every line broken
//   spliced(after, before_index, after_index, splice)
//                              the rows of the text after the splice: the lines the splice
//                              touched broken again, the others kept
//   width() font()             what they were broken at
//   count()                    rows in all (a line has at least one)
//   first_row(line)            the first row of a line; first_row(lines) = count()
//   line_of_row(r)             the line a row belongs to (r < count())
//   row(r)                     its characters [start, end) counted from its line's start; a
//                              space at which the row was broken belongs to no row
//   row_in_line(line, column)  the row of that line holding the column: the first with
//                              start <= column <= end (a caret at a break belongs to the
//                              earlier row), its last row when none does

#include <cstddef>
#include <string_view>
#include <vector>

#include "gfx/geom.h"
#include "ui/edit/text_index.h"

namespace ui::edit {

class TextRows {
 public:
  struct Row {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Row&, const Row&) = default;
  };

  TextRows() = default;
  static TextRows of(std::string_view text, const TextIndex& index, float width, gfx::FontId font);
  TextRows spliced(std::string_view after, const TextIndex& before, const TextIndex& after_index,
                   const Splice& s) const;

  float width() const { return width_; }
  gfx::FontId font() const { return font_; }
  std::size_t count() const { return rows_.size(); }
  std::size_t first_row(std::size_t line) const { return first_row_[line]; }
  std::size_t line_of_row(std::size_t r) const;
  Row row(std::size_t r) const { return rows_[r]; }
  std::size_t row_in_line(std::size_t line, std::size_t column) const;

  friend bool operator==(const TextRows&, const TextRows&) = default;

 private:
  // Breaks lines [from, to) of the text and appends their rows (first_row_ left to the caller).
  void break_lines(std::string_view text, const TextIndex& index, std::size_t from, std::size_t to,
                   std::vector<Row>& out, std::vector<std::size_t>& counts) const;

  std::vector<std::size_t> first_row_{0};  // per line, then the total
  std::vector<Row> rows_{};
  float width_ = 1.0f;
  gfx::FontId font_ = 0;
};

}  // namespace ui::edit
