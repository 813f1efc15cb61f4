/*
 * Pins down where text breaks, seen as strings from wrap_to_width and as character ranges from
 * layout_lines, and how many rows input_line_count gives. The tables use font 0, where a letter
 * takes one cell and the ideographs here take two, so the expected breaks can be counted by hand.
 * The Proportional fixture repeats the main cases with a loaded font, whose widths the tests
 * measure instead of writing them down. The two breakers differ on purpose in the expectations: a
 * line feed ends a line in the first and is an ordinary character in the second.
 */
#include "layout/line_break.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/text_cache.h"
#include "ui/layout/text.h"

namespace {

using Lines = std::vector<std::string>;
using Ranges = std::vector<ui::layout::LineRange>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Returns the lines by value, so what a test holds does not depend on the text caches, which some
// tests reset.
Lines wrap(const std::string& text, float width, gfx::FontId font = 0) {
  return *ui::layout::wrap_to_width(text, width, font);
}

// The ranges are half-open: {0, 5} and {6, 11} for "hello world" leave out the space at index 5,
// where the row broke.
Ranges rows(const std::u32string& chars, float width, gfx::FontId font = 0) {
  return *ui::layout::layout_lines(chars, width, font);
}

TEST(WrapToWidth, CodeFont) {
  struct Case { const char* name; std::string text; float width; Lines lines; };
  // A double space counts as an empty word between two spaces. In "abcd  efgh" at 5, "abcd" plus
  // one space plus the empty word is 5 and fits; "efgh" would need 10, so it starts a new line and
  // the first keeps one space.
  const Case cases[] = {
      {"two words at 7", "hello world", 7, {"hello", "world"}},
      {"two words at 11", "hello world", 11, {"hello world"}},
      {"long word broken inside, width rounded down", "abcdefg", 4.9f, {"abcd", "efg"}},
      {"word broken across three lines", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"rest of a broken word continues the line", "ab cdefgh", 4, {"ab", "cdef", "gh"}},
      {"ideograph wider than the line stands alone", "\u4E00", 1.5f, {"\u4E00"}},
      {"ideographs break between characters", "\u4E00\u4E8C\u4E09", 4, {"\u4E00\u4E8C", "\u4E09"}},
      {"empty text gives one empty line", "", 10, {""}},
      {"trailing line feed gives an empty last line", "ab\n", 10, {"ab", ""}},
      {"two line feeds give an empty line between", "a\n\nb", 10, {"a", "", "b"}},
      {"indent kept with the first word", "    abc", 10, {"    abc"}},
      {"indent that does not fit with the word", "    abcdefgh", 10, {"    ", "abcdefgh"}},
      {"only spaces: one line", "    ", 10, {"    "}},
      {"only spaces longer than the line: pieces of the width", std::string(25, ' '), 10,
       {std::string(10, ' '), std::string(10, ' '), std::string(5, ' ')}},
      {"two spaces kept when there is room", "a  b", 10, {"a  b"}},
      {"double space at the break: the empty word keeps one", "abcd  efgh", 5, {"abcd ", "efgh"}},
      {"width below 1 counts as 1", "ab", 0.2f, {"a", "b"}},
      {"NaN width counts as 1", "ab", kNaN, {"a", "b"}},
      {"carriage return is a character", "a\r", 10, {"a\r"}},
  };
  for (const Case& c : cases) {
    // Starts each case from empty caches, so its lines cannot come from an earlier case.
    ui::layout::reset_text_caches_for_test();
    EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.name;
  }
}

TEST(WrapToWidth, HugeWidthKeepsEverything) {
  // Neither width fits an integer type such as size_t, so turning it straight into a cell count
  // would be undefined behaviour.
  EXPECT_EQ(wrap("one two three", std::numeric_limits<float>::infinity()), Lines{"one two three"});
  EXPECT_EQ(wrap("one two three", 3e38f), Lines{"one two three"});
}

class Proportional : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::layout::reset_text_caches_for_test();
    const std::optional<gfx::FontId> f = gfx::font::primary_font();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
    // default font 0 by mistake.
    ASSERT_TRUE(f.has_value());
    font = *f;
    space = gfx::font::char_advance(U' ', font);
  }
  float w(const std::string& s) const { return gfx::font::text_width(s, font); }
  gfx::FontId font = 0;
  float space = 0;
};

TEST_F(Proportional, WrapsAtTheSumOfWordAndSpaceWidths) {
  const float both = space + w("hello") + w("world");  // the line's width with both words
  // The three widths enclose the tolerance: missing 0.0005 still fits, missing 0.01 breaks the
  // line.
  EXPECT_EQ(wrap("hello world", both, font), Lines{"hello world"});
  EXPECT_EQ(wrap("hello world", both - 0.0005f, font), Lines{"hello world"});  // tolerance
  EXPECT_EQ(wrap("hello world", both - 0.01f, font), (Lines{"hello", "world"}));
  EXPECT_EQ(wrap("", 10, font), Lines{""});
  EXPECT_EQ(wrap("a\n", 10, font), (Lines{"a", ""}));
  EXPECT_EQ(wrap("  ab", 10, font), Lines{"  ab"});
}

TEST_F(Proportional, LongWordPiecesFitTheWidth) {
  const std::string word = "incomprehensibilities";
  // The small extra keeps rounding in the summed advances from pushing the "p" to the next line.
  const float width = w("incomp") + 0.0001f;
  const Lines lines = wrap(word, width, font);
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "incomp");
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(w(l), width + 0.001f) << l;
    joined += l;
  }
  // The pieces joined together give back the word, so a break inside a word neither drops a
  // character nor adds one.
  EXPECT_EQ(joined, word);
}

TEST_F(Proportional, CharacterWiderThanTheLineStandsAlone) {
  // W is wider than one cell: at width 1 it cannot be broken, and the rest of its word stays
  // with it.
  ASSERT_GT(w("W"), 1.001f);
  EXPECT_EQ(wrap("WW", 1, font), Lines{"WW"});
  EXPECT_EQ(wrap("W W", 1, font), (Lines{"W", "W"}));
}

TEST(LayoutLines, CodeFont) {
  struct Case { const char* name; std::u32string chars; float width; Ranges ranges; };
  // A break at a space leaves a hole of one index between rows, while a break inside a word does
  // not: {0, 4}, {4, 8}. Two ideographs need 4 cells, so at width 3 each has its own row.
  const Case cases[] = {
      {"two words at 7", U"hello world", 7, {{0, 5}, {6, 11}}},
      {"two words at 20", U"hello world", 20, {{0, 11}}},
      {"empty slice", U"", 10, {{0, 0}}},
      {"long word broken", U"abcdefghij", 4, {{0, 4}, {4, 8}, {8, 10}}},
      {"wide characters", U"\u4E00\u4E8C\u4E09", 3, {{0, 1}, {1, 2}, {2, 3}}},
      {"wide character alone in width 1", U"\u4E00", 1, {{0, 1}}},
      {"line feed is an ordinary character", U"a\nb", 10, {{0, 3}}},
      {"inner double space stays in the row", U"a  b", 10, {{0, 4}}},
      {"trailing space stays in the row", U"ab ", 10, {{0, 3}}},
      {"NaN width counts as 1", U"ab", kNaN, {{0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(c.chars, c.width), c.ranges) << c.name;
}

// Leading spaces take their width: an indented line (pretty-printed JSON in a configuration
// editor) wraps inside the input instead of running past its right edge unseen.
TEST(LayoutLines, IndentedRowsStayWithinTheWidth) {
  struct Case { const char* name; std::u32string chars; float width; Ranges ranges; };
  // The space at the break belongs to neither row, even within an indent: four spaces and "abcd"
  // at 4 give a row of three spaces, then the word from index 4. With a single leading space that
  // leaves the empty row {0, 0}.
  const Case cases[] = {
      {"indent and a word that fit", U"  ab cd", 5, {{0, 4}, {5, 7}}},
      {"indent wider than the room for the word", U"    abcd", 4, {{0, 3}, {4, 8}}},
      {"single leading space and a full word", U" abc", 3, {{0, 0}, {1, 4}}},
      {"json member", U"    \"name\": 1", 12, {{0, 11}, {12, 13}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(c.chars, c.width), c.ranges) << c.name;

  const std::u32string json = U"{\n  \"strategy\": {\n      \"window\": 20,\n        \"threshold\": 0.25\n  }\n}";
  for (float width : {6.0f, 9.0f, 14.0f, 20.0f}) {
    std::size_t start = 0;
    while (start <= json.size()) {
      // On the last line find returns npos, which min turns into the text's length; start then
      // becomes one past it and ends the loop.
      const std::size_t end = std::min(json.find(U'\n', start), json.size());
      const std::u32string line = json.substr(start, end - start);
      for (const ui::layout::LineRange& r : rows(line, width)) {
        // A row is never wider than the width, unless it is one character.
        if (r.end - r.start > 1) {
          // The characters of this text take one cell each, so the length of a range is also its
          // width.
          EXPECT_LE(static_cast<float>(r.end - r.start), width);
        }
      }
      start = end + 1;
    }
  }
}

TEST_F(Proportional, LayoutLinesUsesCachedAdvances) {
  const std::u32string text = U"hello world";
  const float both = space + w("hello") + w("world");
  EXPECT_EQ(rows(text, both, font), (Ranges{{0, 11}}));
  EXPECT_EQ(rows(text, both - 0.01f, font), (Ranges{{0, 5}, {6, 11}}));
  // SetUp emptied the caches, so this entry was added during the test.
  EXPECT_TRUE(ui::layout::text_caches().advances.contains(ui::layout::advance_key(U'h', font)));
}

TEST(InputLineCount, RowsOfEveryParagraph) {
  struct Case { const char* name; std::string text; float width; std::size_t count; };
  // The text gets the input's width less 4: "hello world" has 11 characters, so it wraps at 14 (10
  // cells) and fits at 15 (11 cells). A width of 2 would leave -2, which counts as 1, so "abc"
  // takes three rows.
  const Case cases[] = {
      {"one line feed, short lines", "ab\ncd", 30, 2},
      {"empty text", "", 30, 1},
      {"trailing line feed", "a\n", 30, 2},
      {"wraps at width - 4", "hello world", 14, 2},
      {"fits at width - 4", "hello world", 15, 1},
      {"narrow input wraps at 1 cell", "abc", 2, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::layout::input_line_count(c.text, c.width, 0), c.count) << c.name;
  }
}

}  // namespace
