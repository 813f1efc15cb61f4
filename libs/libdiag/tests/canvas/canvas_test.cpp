// The character canvas: clipped runs, boxes and text, the text form, the area cap, and the two
// text helpers.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas.h"

namespace {

using libdiag::canvas::Canvas;

// For sizes within the cap only: the result is unwrapped even when the expectation has failed.
Canvas make(uint64_t w, uint64_t h) {
  auto c = Canvas::create(w, h);
  EXPECT_TRUE(c.ok());
  return *c;
}

// A box needs two cells each way, so a width or height of 1 leaves the canvas blank. In the last
// case x + w wraps round to 3, so clipping that trusted the plain sum could draw inside the
// canvas.
TEST(DiagCanvas, BoxesClipAtTheEdges) {
  const struct {
    const char* name;
    uint64_t cw, ch;
    bool dashed;
    uint64_t x, y, w, h;
    const char* text;
  } cases[] = {
      {"smallest_box", 2, 2, false, 0, 0, 2, 2, "┌┐\n└┘"},
      {"cut_at_right_and_bottom", 3, 3, false, 1, 0, 4, 3, " ┌─\n │\n └─"},
      {"dashed", 4, 3, true, 0, 0, 4, 3, "┌--┐\n:  :\n└--┘"},
      {"too_narrow_draws_nothing", 4, 4, false, 0, 0, 1, 3, ""},
      {"too_low_draws_nothing", 4, 4, false, 0, 0, 3, 1, ""},
      {"far_outside", 4, 4, false, UINT64_MAX - 1, UINT64_MAX - 1, 5, 5, ""},
  };
  for (const auto& c : cases) {
    Canvas cv = make(c.cw, c.ch);
    if (c.dashed) cv.draw_dashed_box(c.x, c.y, c.w, c.h);
    else cv.draw_box(c.x, c.y, c.w, c.h);
    EXPECT_EQ(cv.to_text(), c.text) << c.name;
  }
}

TEST(DiagCanvas, TextAndRunsClip) {
  Canvas cv = make(5, 2);
  // Columns 3 and 4 are all that is left of the row, so two of the five letters stay.
  cv.put_text(3, 0, "hello");
  cv.put_text(0, 2, "gone");  // y equal to the height
  cv.hline(0, 1, 9, U'=');
  cv.vline(9, 0, 2, U'!');
  cv.hline(0, 5, 2, U'x');
  EXPECT_EQ(cv.to_text(), "   he\n=====");
}

TEST(DiagCanvas, PutTextOneCharacterACell) {
  Canvas cv = make(6, 1);
  // Seven bytes make four characters, and the cells are counted by character: the two-byte and
  // three-byte ones take one cell each.
  cv.put_text(0, 0, "h\xC3\xA9\xE2\x82\xAC!");
  EXPECT_EQ(cv.at(1, 0), U'\u00E9');
  EXPECT_EQ(cv.at(2, 0), U'\u20AC');
  EXPECT_EQ(cv.to_text(), "h\xC3\xA9\xE2\x82\xAC!");
}

TEST(DiagCanvas, TextForm) {
  Canvas fresh = make(3, 4);
  // Blank rows at the end are dropped, so an untouched canvas has no text at all.
  EXPECT_EQ(fresh.to_text(), "");
  Canvas top = make(3, 4);
  top.draw_box(0, 0, 3, 2);
  EXPECT_EQ(top.to_text(), "┌─┐\n└─┘");  // two lines, no trailing line feed
  Canvas gap = make(2, 3);
  gap.set(0, 0, U'a');
  gap.set(0, 2, U'b');
  EXPECT_EQ(gap.to_text(), "a\n\nb");  // empty rows in between stay
  Canvas odd = make(3, 2);
  odd.set(0, 0, U'a');
  odd.set(1, 0, U'\t');
  odd.set(0, 1, U'b');
  odd.set(1, 1, U'\u00A0');
  EXPECT_EQ(odd.to_text(), "a\t\nb\xC2\xA0");  // only U+0020 is trailing space
}

TEST(DiagCanvas, AreaIsCapped) {
  using libdiag::canvas::kMaxCells;
  // Both sizes are exactly 4194304 cells, which shows that the cap itself is allowed and that only
  // the area counts, not the shape.
  EXPECT_TRUE(Canvas::create(kMaxCells, 1).ok());
  EXPECT_TRUE(Canvas::create(2048, 2048).ok());
  const struct {
    uint64_t w, h;
    const char* error;
  } refused[] = {
      {kMaxCells + 1, 1, "diagram too large: 4194305 x 1 cells, the limit is 4194304"},
      {2049, 2048, "diagram too large: 2049 x 2048 cells, the limit is 4194304"},
      // The product would wrap to a small number in 64 bits.
      {uint64_t{1} << 32, (uint64_t{1} << 32) + 1, "diagram too large: 4294967296 x 4294967297 cells, the limit is 4194304"},
  };
  for (const auto& r : refused) {
    auto c = Canvas::create(r.w, r.h);
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error(), r.error);
  }
  // No width means an area of 0, so even the largest height passes the cap, and the text form must
  // not write a line feed for every row.
  EXPECT_EQ(Canvas::create(0, UINT64_MAX)->to_text(), "");
}

TEST(DiagCanvas, TextHelpers) {
  using libdiag::canvas::chars_to_string;
  using libdiag::canvas::take_chars;
  // The count is in characters: two of them are three bytes here, and a cut by bytes would split
  // the second one.
  EXPECT_EQ(take_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(take_chars("h\xC3\xA9llo", 10), "h\xC3\xA9llo");
  EXPECT_EQ(take_chars("h\xC3\xA9llo", 0), "");
  // The three characters take one, three and four bytes in UTF-8.
  EXPECT_EQ(chars_to_string({U'a', U'\u2500', U'\U0001F600'}), "a\xE2\x94\x80\xF0\x9F\x98\x80");
}

}  // namespace
