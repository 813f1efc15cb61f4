// Wrap containers: line breaking, measuring (children limited to the width) and arranging
// (children at their natural width, flex growth, per-line alignment).

#include "layout/wrap.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/element/element.h"
#include "ui/layout/layout.h"

namespace ui::layout {
namespace {

using element::Align;
using element::CrossAlign;
using element::Padding;
using element::SizeSpec;
using E = element::Element<int>;

// Each wanted WrapLine is a half-open range of child indices: three children broken after the
// second give {0, 2} and {2, 3}.
TEST(WrapLines, BreakWhenTheNextChildDoesNotFit) {
  struct Case {
    const char* name;
    std::vector<float> widths;
    float available;
    float gap;
    std::vector<WrapLine> want;
  };
  // The two tolerance rows bracket the slack allowed: 4 + 1 + 5.0009 = 10.0009 still fits in 10,
  // while 10.002 breaks.
  const Case cases[] = {
      {"no children, no lines", {}, 10, 1, {}},
      {"4 + 1 + 4 fits 10, the third breaks", {4, 4, 4}, 10, 1, {{0, 2}, {2, 3}}},
      {"a line exactly as wide fits", {4, 5}, 10, 1, {{0, 2}}},
      {"within the tolerance fits", {4, 5.0009f}, 10, 1, {{0, 2}}},
      {"past the tolerance breaks", {4, 5.002f}, 10, 1, {{0, 1}, {1, 2}}},
      {"a first child wider than the line stays alone", {15, 2, 3}, 10, 1, {{0, 1}, {1, 3}}},
      {"every child too wide: one line each", {11, 12}, 10, 0, {{0, 1}, {1, 2}}},
      {"zero width: every child alone", {1, 1}, 0, 0, {{0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_lines(c.widths, c.available, c.gap), c.want) << c.name;
}

// Elements are built in the fixture's arena, which must outlive them and the nodes passed to
// place(). GoogleTest makes a new fixture for each test, so no test sees another's elements.
class Wrap : public ::testing::Test {
 protected:
  E wrap() { return element::wrap<int>(arena); }
  E block(float w, float h) { return element::spacer<int>(arena).width(SizeSpec::fixed(w)).height(SizeSpec::fixed(h)); }
  E text(const char* t) { return element::text<int>(arena, t); }
  // Arranges without scroll offsets. Snapping is off unless asked for, so that fractional
  // positions show up in the result.
  static LayoutBox place(const element::Node& n, Rect r, bool snap = false) {
    return arrange_memo(n, r, ScrollOffsetFn::none(), snap);
  }
  element::Arena arena;
};

TEST_F(Wrap, MeasuresTheWidestLineAndTheLinesHeights) {
  // The first two blocks take 4 + 1 + 4 = 9 of the 10, and the third breaks. The height is 2 for
  // the first line, 1 for the gap and 1 for the second line.
  E w = wrap().gap(1).child(block(4, 1)).child(block(4, 2)).child(block(4, 1));
  EXPECT_EQ(measure(w, 10), (Size{9, 4}));
  // Padding runs top, right, bottom, left: 2 + 4 = 6 across and 1 + 3 = 4 down. Measuring at 16
  // leaves the same 10 inside, hence the same lines.
  E padded = std::move(w).padding(Padding{1, 2, 3, 4});
  EXPECT_EQ(measure(padded, 16), (Size{9 + 6, 4 + 4}));
}

TEST_F(Wrap, MeasuringLimitsChildrenToTheWidthArrangingDoesNot) {
  // A text 15 wide in a container 10 wide: measured at 10 (wrapped onto two lines there),
  // placed at its full 15.
  E w = wrap().child(element::text_wrapped<int>(arena, "aaaaaaa bbbbbbb"));
  EXPECT_EQ(measure(w, 10), (Size{10, 2}));
  const LayoutBox b = place(w, Rect{0, 0, 10, 5});
  EXPECT_EQ(b.children[0].rect, (Rect{0, 0, 15, 1}));
  // Flex children measure at their natural width only.
  E f = wrap().child(text("ab").width(SizeSpec::flex(1)));
  EXPECT_EQ(measure(f, 10), (Size{2, 1}));
}

TEST_F(Wrap, CentredLinesWithSnap) {
  E w = wrap().gap(1).align(Align::Centre).child(block(4, 1)).child(block(4, 2)).child(block(4, 1));
  const LayoutBox b = place(w, Rect{0, 0, 10, 10}, true);
  ASSERT_EQ(b.children.size(), 3u);
  EXPECT_EQ(b.children[0].rect, (Rect{0, 0, 4, 1})) << "free 1: lead 0.5 rounded down";
  EXPECT_EQ(b.children[1].rect, (Rect{5, 0, 4, 2}));
  EXPECT_EQ(b.children[2].rect, (Rect{3, 3, 4, 1})) << "free 6: lead 3, below the 2-high line and the gap";
  const LayoutBox unsnapped = place(w, Rect{0, 0, 10, 10}, false);
  EXPECT_EQ(unsnapped.children[0].rect.x, 0.5f);
  // The line leaves 10 - 4 = 6 free, and End puts all of it in front: 1 + 6 = 7.
  E end = wrap().align(Align::End).child(block(4, 1));
  EXPECT_EQ(place(end, Rect{1, 0, 10, 1}).children[0].rect.x, 7.0f);
}

TEST_F(Wrap, FlexChildrenGrowIntoTheFreeSpaceAndCancelAlignment) {
  E w = wrap().align(Align::End).child(block(5, 1)).child(text("ab").width(SizeSpec::flex(1)));
  // The flex child takes the 10 - 5 - 2 = 3 left over and becomes 5 wide. Nothing is then free for
  // End to shift, so the block stays at 0.
  const LayoutBox b = place(w, Rect{0, 0, 10, 1});
  EXPECT_EQ(b.children[0].rect, (Rect{0, 0, 5, 1}));
  EXPECT_EQ(b.children[1].rect, (Rect{5, 0, 5, 1}));
  // Two flex children share by weight; each keeps its natural width underneath.
  E two = wrap()
              .child(text("ab").width(SizeSpec::flex(1)))
              .child(text("abcd").width(SizeSpec::flex(3)));
  // The natural widths 2 and 4 leave 14 - 6 = 8 free, shared 1 to 3: 2 and 6 more.
  const LayoutBox tb = place(two, Rect{0, 0, 14, 1});
  EXPECT_EQ(tb.children[0].rect.w, 2.0f + 2.0f);
  EXPECT_EQ(tb.children[1].rect, (Rect{4, 0, 4.0f + 6.0f, 1}));
}

TEST_F(Wrap, CrossAlignmentWithinALine) {
  struct Case {
    const char* name;
    CrossAlign cross;
    bool container;
    Rect want;  // of the second child, beside a 3-high block
  };
  const Case cases[] = {
      {"start", CrossAlign::Stretch, false, {2, 0, 1, 1}},
      {"containers stretch to the line", CrossAlign::Stretch, true, {2, 0, 1, 3}},
      {"centre", CrossAlign::Centre, false, {2, 1, 1, 1}},
      {"end", CrossAlign::End, false, {2, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    E child = c.container ? element::column<int>(arena).child(text("x")) : text("x");
    E w = wrap().cross_align(c.cross).child(block(2, 3)).child(std::move(child));
    EXPECT_EQ(place(w, Rect{0, 0, 10, 10}).children[1].rect, c.want) << c.name;
  }
  // A fixed height of 5 makes the line 5 high; a flex height takes the line's height.
  E w = wrap().child(block(2, 5)).child(text("x").height(SizeSpec::flex(1))).child(block(9, 1));
  // The first two children take 2 + 1 = 3, and 9 more would pass 10, so the last block starts a
  // second line below the 5-high one.
  const LayoutBox b = place(w, Rect{0, 0, 10, 20});
  EXPECT_EQ(b.children[1].rect, (Rect{2, 0, 1, 5}));
  EXPECT_EQ(b.children[2].rect, (Rect{0, 5, 9, 1}));
}

TEST_F(Wrap, PaddingAndGapsPlaceTheLines) {
  // Padding leaves 10 - 1 - 2 = 7 across, which 3 + 1 + 3 fills exactly, so the third block
  // breaks. It lands at 20 + 1 + 2 + 1 = 24, below the top padding, the first line's height and
  // the gap.
  E w = wrap().padding(Padding{1, 1, 1, 2}).gap(1).child(block(3, 1)).child(block(3, 2)).child(block(3, 1));
  const LayoutBox b = place(w, Rect{10, 20, 10, 10});
  ASSERT_EQ(b.children.size(), 3u);
  EXPECT_EQ(b.children[0].rect, (Rect{12, 21, 3, 1}));
  EXPECT_EQ(b.children[1].rect, (Rect{16, 21, 3, 2}));
  EXPECT_EQ(b.children[2].rect, (Rect{12, 24, 3, 1}));
  // Lines, gap and padding need only 1 + 2 + 1 + 1 + 1 = 6 of height, yet the size expected here
  // is the full 10 of the rect.
  EXPECT_EQ(b.content_size, (Size{10, 10}));
}

}  // namespace
}  // namespace ui::layout
