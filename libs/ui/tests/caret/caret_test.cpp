#include <gtest/gtest.h>

#include <string>

#include "ui/edit/caret.h"
#include "ui/edit/text_edit.h"

namespace ui::edit {
namespace {

std::u32string u(std::string_view s) { return chars_of(s); }

TEST(Caret, WordBoundaries) {
  struct Case {
    const char* text;
    std::size_t at;
    std::size_t prev, next;
  } cases[] = {
      {"foo  bar", 5, 0, 8},    // the spaces before bar are skipped, then foo
      {"a.b", 3, 2, 3},
      {"a.b", 2, 1, 3},
      {"a.b", 0, 0, 1},
      {"x == y", 4, 2, 6},      // a run of punctuation is one unit
      {"foo bar", 3, 0, 7},
      {"foo bar", 7, 4, 7},
      {"foo_bar9 x", 0, 0, 8},  // low line and digits belong to the word
      {"one\ntwo", 4, 0, 7},    // line feeds are whitespace
      {"", 0, 0, 0},
      {"caf\xc3\xa9 \xce\xb1\xce\xb2", 4, 0, 7},  // letters beyond ASCII are word characters
  };
  for (const Case& c : cases) {
    const std::u32string t = u(c.text);
    EXPECT_EQ(prev_word_boundary(t, c.at), c.prev) << c.text << " @" << c.at;
    EXPECT_EQ(next_word_boundary(t, c.at), c.next) << c.text << " @" << c.at;
  }
}

TEST(Caret, LinesAndColumns) {
  const std::u32string t = u("ab\ncd\n");
  EXPECT_EQ(line_and_column(t, 4), (LineColumn{1, 1}));
  EXPECT_EQ(line_and_column(t, 6), (LineColumn{2, 0}));
  EXPECT_EQ(line_start(t, 4), 3u);
  EXPECT_EQ(line_start(t, 2), 0u);
  EXPECT_EQ(line_end(t, 0), 2u);
  EXPECT_EQ(line_end(t, 3), 5u);
  EXPECT_EQ(line_end(t, 6), 6u);
  EXPECT_EQ(line_end(t, 99), 6u);
}

TEST(Caret, ColumnAtX) {
  const std::u32string t = u("abc");
  EXPECT_EQ(column_at_x(t, 0, 0.4f, 0), 0u);
  EXPECT_EQ(column_at_x(t, 0, 0.5f, 0), 1u);
  EXPECT_EQ(column_at_x(t, 0, 2.6f, 0), 3u);
  const std::u32string long_text = u("0123456789abcdef");
  EXPECT_EQ(column_at_x(long_text, 5, 0.9f, 0), 5u);  // inside the "…" standing for character 5
  EXPECT_EQ(column_at_x(long_text, 5, 1.2f, 0), 6u);  // just after it
  EXPECT_EQ(column_at_x(u("\xe4\xb8\x80\xe4\xb8\x80"), 0, 1.5f, 0), 1u);  // wide characters take 2 cells
}

TEST(Caret, VerticalMoves) {
  const std::u32string t = u("abcdef\nxyz");
  EXPECT_EQ(vertical_move(t, 5, +1, 40, 0), 10u);  // column 5 into a 3-character line: its end
  EXPECT_EQ(vertical_move(t, 9, -1, 40, 0), 2u);
  EXPECT_EQ(vertical_move(t, 2, -1, 40, 0), 2u);   // first row of the first line
  EXPECT_EQ(vertical_move(t, 9, +1, 40, 0), 9u);   // last row of the last line
  // One logical line wrapped at 4 cells: "abc " | "def " | "gh"; the column within the row moves.
  const std::u32string w = u("abc def gh");
  EXPECT_EQ(vertical_move(w, 5, +1, 4, 0), 9u);
  EXPECT_EQ(vertical_move(w, 9, -1, 4, 0), 5u);
  EXPECT_EQ(vertical_move(w, 1, +1, 4, 0), 5u);
}

TEST(Caret, CaretAtPointSingleLine) {
  const std::u32string t = u("hello");
  InputGeometry g{{10, 3, 20, 1}, false, 0, 0, 0};
  EXPECT_EQ(caret_at_point(t, g, 5, 3.5f), 0u);  // left of the text area: the first shown index
  EXPECT_EQ(caret_at_point(t, g, 12.4f, 3.5f), 0u);
  EXPECT_EQ(caret_at_point(t, g, 13.5f, 3.5f), 2u);
  EXPECT_EQ(caret_at_point(t, g, 29, 3.5f), 5u);
  g.scroll_column = 2;
  EXPECT_EQ(caret_at_point(t, g, 5, 3.5f), 2u);
}

TEST(Caret, CaretAtPointMultiLine) {
  const std::u32string t = u("abc def gh\nxy");  // rows at width 4: "abc" "def" "gh" | "xy"
  InputGeometry g{{0, 0, 8, 6}, true, 0, 0, 0};
  EXPECT_EQ(caret_at_point(t, g, 3.2f, 1.5f), 1u);
  EXPECT_EQ(caret_at_point(t, g, 3.2f, 2.5f), 5u);
  EXPECT_EQ(caret_at_point(t, g, 9.0f, 4.5f), 13u);
  EXPECT_EQ(caret_at_point(t, g, 2.0f, 9.5f), 13u);  // below the last row: the end
  g.scroll_line = 2;
  EXPECT_EQ(caret_at_point(t, g, 2.0f, 1.5f), 8u);
}

}  // namespace
}  // namespace ui::edit
