// Measuring and arranging columns, rows, stacks, scroll elements and leaves on small trees.
// Texts use the code font (one cell per ASCII character), so every width is exact.

#include "ui/layout/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "ui/element/element.h"

namespace ui::layout {
namespace {

using element::Align;
using element::CrossAlign;
using element::Padding;
using element::SizeSpec;
using E = element::Element<int>;

// NaN compares unequal even to itself, so it is used here as an input and not as an expected
// value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Googletest builds a new fixture for each test, so each one starts with its own arena. The arena
// is a member and therefore outlives the elements that a test body holds as locals. The helpers
// fix the message type to int.
class Layout : public ::testing::Test {
 protected:
  E column() { return element::column<int>(arena); }
  E row() { return element::row<int>(arena); }
  E stack() { return element::stack<int>(arena); }
  E text(const char* t) { return element::text<int>(arena, t); }
  E wrapped(const char* t) { return element::text_wrapped<int>(arena, t); }
  // A leaf of a fixed size.
  E block(float w, float h) { return element::spacer<int>(arena).width(SizeSpec::fixed(w)).height(SizeSpec::fixed(h)); }
  E scroll(E child) { return element::scroll<int>(arena, std::move(child)); }

  // Arranges without scroll offsets, and without snapping unless asked. The result is a temporary:
  // reading place(...).children[i] within one expression is fine, but keeping a reference to that
  // child is not.
  static LayoutBox place(const element::Node& n, Rect r, bool snap = false) {
    return arrange_memo(n, r, ScrollOffsetFn::none(), snap);
  }

  element::Arena arena;
};

// Compares with exact equality, so the numbers in the tests are chosen to be exact in a float,
// such as 4.5. Each side has its own expectation, so a failure tells which one is off.
void expect_rect(const Box& b, Rect want, const char* what = "") {
  EXPECT_EQ(b.rect.x, want.x) << what;
  EXPECT_EQ(b.rect.y, want.y) << what;
  EXPECT_EQ(b.rect.w, want.w) << what;
  EXPECT_EQ(b.rect.h, want.h) << what;
}

// Padding is given as top, right, bottom, left: "abc" with {1, 2, 3, 4} is 3 + 2 + 4 = 9 wide and
// 1 + 1 + 3 = 5 high. A scale multiplies the width exactly but rounds the rows up, so four cells
// at 1.5 give 6 by 2.
TEST_F(Layout, IntrinsicSizeOfLeaves) {
  // Four bytes per pixel. The assertion must come before the cases, because they dereference the
  // bitmap.
  auto bitmap = gfx::Bitmap::from_rgba(64, 32, gfx::bitmap::Bytes(64 * 32 * 4, 255));
  ASSERT_TRUE(bitmap);
  struct Case {
    const char* name;
    E e;
    Size want;
  };
  Case cases[] = {
      {"text: widest line by lines", text("ab\nabcd"), {4, 2}},
      {"wrapping text is not wrapped", wrapped("hello world"), {11, 1}},
      {"scaled text: rows per line round up", text("abcd").text_scale(1.5f), {6, 2}},
      {"button: label + 4", element::button<int>(arena, "ok", 1), {6, 1}},
      {"toggle: label + 2.5", element::toggle<int>(arena, "dark", true, 1), {6.5f, 1}},
      {"text input", element::text_input<int>(arena, "x", [](std::string) { return 0; }), {20, 2}},
      {"multi-line text input", element::text_input<int>(arena, "x", [](std::string) { return 0; }).multi_line(), {20, 5}},
      {"spacer", element::spacer<int>(arena), {0, 0}},
      {"canvas", element::canvas<int>(arena, [](gfx::Scene&, float, float, float) {}), {20, 10}},
      {"image: pixels / 8 by pixels / 16", element::image<int>(arena, *bitmap), {8, 2}},
      {"icon", element::icon<int>(arena, "M0 0L1 1", 1), {4, 2}},
      {"rich text: sum of spans", element::rich_text<int>(arena, {{.text = "ab"}, {.text = "cde"}}), {5, 1}},
      {"rich text scaled", element::rich_text<int>(arena, {{.text = "ab"}}).text_scale(2.5f), {5, 3}},
      {"padding adds", text("abc").padding(Padding{1, 2, 3, 4}), {9, 5}},
      {"fixed includes padding", text("abc").padding(Padding::all(1)).width(SizeSpec::fixed(10)), {10, 3}},
      {"flex is content here", text("abc").width(SizeSpec::flex(2)), {3, 1}},
  };
  for (Case& c : cases) {
    EXPECT_EQ(intrinsic_size(c.e), c.want) << c.name;
    // Wrapping text is left out because it is the one case here whose size depends on the offered
    // width. The tag is tested first, since std::get throws when the payload is of another kind.
    if (c.e.tag() != element::KindTag::Text || !std::get<element::TextPayload>(c.e.kind).wrap) {
      EXPECT_EQ(measure(c.e, 1.0f), c.want) << c.name << " (measure ignores the width)";
    }
  }
}

// A column takes the widest child and adds up the heights and gaps: 1 + 1 + 3 plus two gaps of 1
// is 7. A row does the same with the axes swapped, a stack takes the maximum of both, and a scroll
// element reports its whole content.
TEST_F(Layout, IntrinsicSizeOfContainers) {
  E col = column().gap(1).child(text("abc")).child(text("abcde")).child(block(2, 3));
  EXPECT_EQ(intrinsic_size(col), (Size{5, 1 + 1 + 3 + 2}));
  E r = row().gap(1).child(text("abc")).child(block(2, 3));
  EXPECT_EQ(intrinsic_size(r), (Size{6, 3}));
  E st = stack().child(text("abc")).child(block(2, 3));
  EXPECT_EQ(intrinsic_size(st), (Size{3, 3}));
  E sc = scroll(block(7, 30));
  EXPECT_EQ(intrinsic_size(sc), (Size{7, 30}));
}

// A fixed width includes the padding and overrides the offered width, be that 100 or 5. Fixed 10
// leaves 8 for the text, so two lines plus 2 of padding make 4 rows; fixed 11 leaves 9, so one
// line makes 3.
TEST_F(Layout, FixedWidthWithPaddingOffersTheRestToItsContent) {
  // "aaaa bbbb" is 9 cells: it fits 8 only on two lines.
  E col = column().width(SizeSpec::fixed(10)).padding(Padding::all(1)).child(wrapped("aaaa bbbb"));
  EXPECT_EQ(measure(col, 100), (Size{10, 4}));
  E wide = column().width(SizeSpec::fixed(11)).padding(Padding::all(1)).child(wrapped("aaaa bbbb"));
  EXPECT_EQ(measure(wide, 5), (Size{11, 3}));
}

// Left 4 and right 2 make 6, top 1 and bottom 3 make 4. The gap of 5 must not show up, since it
// only counts between children.
TEST_F(Layout, EmptyContainersMeasureTheirPaddingOnly) {
  const Padding pad{1, 2, 3, 4};
  E kinds[] = {column().padding(pad).gap(5), row().padding(pad).gap(5), stack().padding(pad).gap(5),
               element::wrap<int>(arena).padding(pad).gap(5)};
  for (E& e : kinds) {
    EXPECT_EQ(measure(e, 50), (Size{6, 4}));
    EXPECT_EQ(intrinsic_size(e), (Size{6, 4}));
    const LayoutBox b = place(e, Rect{1, 2, 30, 20});
    EXPECT_TRUE(b.children.empty());
    // An arranged empty container reports its rectangle's size as the content size, not its
    // padding.
    EXPECT_EQ(b.content_size, (Size{30, 20}));
  }
}

// The small left padding narrows the inside of the element to test the tolerance: 7 - 0.0005 cells
// still take a 7-cell word on one line, 7 - 0.002 do not. Text that had to wrap reports the full
// offered width, so "hello world" at 7 is 7 wide although its longest line has 5 cells.
TEST_F(Layout, WrappingText) {
  struct Case {
    const char* name;
    const char* text;
    float pad_left;
    float available;
    Size want;
  };
  const Case cases[] = {
      {"two words at 7", "hello world", 0, 7, {7, 2}},
      {"fits whole", "hello world", 0, 11, {11, 1}},
      {"0.0005 over the width still fits", "abcdefg", 0.0005f, 7, {7.0005f, 1}},
      {"0.002 over the width wraps", "abcdefg", 0.002f, 7, {7, 2}},
      {"NaN width gives 0: one line per character cell", "abc", 0, kNaN, {0, 3}},
  };
  for (const Case& c : cases) {
    E t = wrapped(c.text).padding(Padding{0, 0, 0, c.pad_left});
    const Size got = measure(t, c.available);
    // The width is compared with a float tolerance because 7.0005 has no exact float value.
    EXPECT_FLOAT_EQ(got.w, c.want.w) << c.name;
    EXPECT_EQ(got.h, c.want.h) << c.name;
  }
  // Scaled: the text wraps at inner / scale and each line takes ceil(scale) rows.
  E scaled = wrapped("hello world").text_scale(2.0f);
  // 14 / 2 leaves 7 cells, so the text takes two lines of two rows each.
  EXPECT_EQ(measure(scaled, 14), (Size{14, 4}));
  // Without wrap the available width is ignored.
  EXPECT_EQ(measure(text("hello world"), 3), (Size{11, 1}));
}

// The row needs 8 + 1 + 8 = 17 but has 10. The gap is kept and the remaining 9 are split between
// the two equal texts, 4.5 each, so the second starts at 4.5 + 1 = 5.5.
TEST_F(Layout, RowShrinksContentChildrenThatDoNotFit) {
  E r = row().gap(1).child(text("12345678")).child(text("12345678"));
  EXPECT_EQ(measure(r, 10).w, 10.0f);
  const LayoutBox b = place(r, Rect{0, 0, 10, 1});
  ASSERT_EQ(b.children.size(), 2u);
  expect_rect(b.children[0], {0, 0, 4.5f, 1});
  expect_rect(b.children[1], {5.5f, 0, 4.5f, 1});
}

// The fixed children and two gaps of 0.5 need 6 + 5 + 1 = 12 of the 10 available. The text shrinks
// to 0 but keeps both gaps around it, so the last child starts at 6.5 + 0 + 0.5 = 7. Measuring
// also gives 12, not a width cut to 10.
TEST_F(Layout, RowWhoseFixedChildrenOverflowGivesContentChildrenNothing) {
  E r = row().gap(0.5f).child(block(6, 1)).child(text("12345678")).child(block(5, 1));
  const LayoutBox b = place(r, Rect{0, 0, 10, 1});
  ASSERT_EQ(b.children.size(), 3u);
  expect_rect(b.children[0], {0, 0, 6, 1});
  expect_rect(b.children[1], {6.5f, 0, 0, 1});
  expect_rect(b.children[2], {7, 0, 5, 1}, "runs past the right edge");
  EXPECT_EQ(measure(r, 10).w, 12.0f);
}

// Three heights of 4 do not fit into 6, yet each child keeps its height, and the third starts at
// 8, past the bottom edge at 6. A row would shrink its content children instead.
TEST_F(Layout, ColumnNeverShrinksItsChildren) {
  E col = column().child(block(3, 4)).child(block(3, 4)).child(block(3, 4));
  const LayoutBox b = place(col, Rect{0, 0, 5, 6});
  ASSERT_EQ(b.children.size(), 3u);
  expect_rect(b.children[1], {0, 4, 3, 4});
  expect_rect(b.children[2], {0, 8, 3, 4}, "below the rectangle");
}

// After the fixed 4, the remaining 16 are split by weight 1 to 3, giving 4 and 12. The spacers are
// 0 high because they have no content and are not stretched across the row. In the column, 10 - 2
// leaves 8 for the only flex child.
TEST_F(Layout, FlexSharesTheRemainingSpace) {
  E r = row()
            .child(block(4, 1))
            .child(element::spacer<int>(arena).width(SizeSpec::flex(1)))
            .child(element::spacer<int>(arena).width(SizeSpec::flex(3)));
  const LayoutBox b = place(r, Rect{0, 0, 20, 2});
  ASSERT_EQ(b.children.size(), 3u);
  expect_rect(b.children[1], {4, 0, 4, 0});
  expect_rect(b.children[2], {8, 0, 12, 0});
  // Measured: flex children share what is left of the available width.
  EXPECT_EQ(measure(r, 20).w, 20.0f);
  // A column shares heights the same way.
  E col = column().child(block(1, 2)).child(element::spacer<int>(arena).height(SizeSpec::flex(1)));
  expect_rect(place(col, Rect{0, 0, 3, 10}).children[1], {0, 2, 0, 8});
}

// The two blocks take 5 of 10, leaving 5 free: centring starts at 2.5, or 2 when snapped, and end
// alignment at 5. A flex child of weight 1 uses up that space, so nothing is left to align. With
// weight 0 it takes nothing, and the 5 stay free.
TEST_F(Layout, MainAxisAlignment) {
  struct Case {
    const char* name;
    Align align;
    bool snap;
    float flex;  // weight of a third child; < 0: none
    float want_x;
  };
  const Case cases[] = {
      {"start", Align::Start, false, -1, 0},
      {"centre", Align::Centre, false, -1, 2.5f},
      {"centre snapped", Align::Centre, true, -1, 2},
      {"end", Align::End, false, -1, 5},
      {"a flex child cancels the alignment", Align::End, false, 1, 0},
      {"flex weights summing to 0 get nothing; alignment applies", Align::End, false, 0, 5},
  };
  for (const Case& c : cases) {
    E r = row().align(c.align).child(block(3, 1)).child(block(2, 1));
    if (c.flex >= 0) r = std::move(r).child(element::spacer<int>(arena).width(SizeSpec::flex(c.flex)));
    const LayoutBox b = place(r, Rect{0, 0, 10, 1}, c.snap);
    EXPECT_EQ(b.children[0].rect.x, c.want_x) << c.name;
    EXPECT_EQ(b.children[1].rect.x, c.want_x + 3) << c.name;
    if (c.flex == 0) {
      EXPECT_EQ(b.children[2].rect.w, 0.0f) << c.name;
    }
  }
}

// The row is 3 high and the text 1, so centring puts it at 1 and end alignment at 2. Stretch only
// widens the column child to the full height; centring the same column uses its measured height of
// 1.
TEST_F(Layout, CrossAxisPlacement) {
  struct Case {
    const char* name;
    CrossAlign cross;
    bool snap;
    bool container;  // a column child instead of a text child
    Rect want;
  };
  const Case cases[] = {
      {"containers stretch", CrossAlign::Stretch, false, true, {0, 0, 2, 3}},
      {"texts keep their height at the start", CrossAlign::Stretch, false, false, {0, 0, 2, 1}},
      {"centre", CrossAlign::Centre, false, false, {0, 1, 2, 1}},
      {"centred containers are measured", CrossAlign::Centre, false, true, {0, 1, 2, 1}},
      {"end", CrossAlign::End, false, false, {0, 2, 2, 1}},
  };
  for (const Case& c : cases) {
    E child = c.container ? column().child(text("ab")) : text("ab");
    E r = row().cross_align(c.cross).child(std::move(child));
    const LayoutBox b = place(r, Rect{0, 0, 10, 3}, c.snap);
    expect_rect(b.children[0], c.want, c.name);
  }
  // Centring rounds down only with snap.
  E r = row().cross_align(CrossAlign::Centre).child(text("ab"));
  // (4 - 1) / 2 is 1.5, which snapping rounds down to 1.
  EXPECT_EQ(place(r, Rect{0, 0, 10, 4}).children[0].rect.y, 1.5f);
  EXPECT_EQ(place(r, Rect{0, 0, 10, 4}, true).children[0].rect.y, 1.0f);
  // A fixed cross size is cut to the cross size; a flex one takes all of it.
  E f = row().child(block(1, 5)).child(element::spacer<int>(arena).height(SizeSpec::flex(1)));
  const LayoutBox fb = place(f, Rect{0, 0, 10, 3});
  EXPECT_EQ(fb.children[0].rect.h, 3.0f);
  EXPECT_EQ(fb.children[1].rect.h, 3.0f);
}

// Padding left and right takes 2 of 7, so the nine cells wrap at 5 into two lines. The next child
// starts at top padding 1 + 2 rows + gap 1 = 4.
TEST_F(Layout, ColumnMeasuresItsChildrenAtItsInnerWidth) {
  E col = column().padding(Padding{1, 1, 0, 1}).gap(1).child(wrapped("aaaa bbbb")).child(text("c"));
  const LayoutBox b = place(col, Rect{0, 0, 7, 20});
  ASSERT_EQ(b.children.size(), 2u);
  expect_rect(b.children[0], {1, 1, 5, 2}, "wrapped at 5: as wide as the column's inside");
  expect_rect(b.children[1], {1, 4, 1, 1});
}

// Measuring adds the padding, 3 + 4 by 1 + 4, but arranging ignores it: each child gets the
// container's full rectangle. A column insets its children instead.
TEST_F(Layout, PaddingOfStackAndScrollDoesNotMoveTheirChildren) {
  E st = stack().padding(Padding::all(2)).child(block(3, 1)).child(text("ab"));
  EXPECT_EQ(measure(st, 20), (Size{7, 5}));
  const LayoutBox sb = place(st, Rect{1, 1, 10, 6});
  expect_rect(sb.children[0], {1, 1, 10, 6});
  expect_rect(sb.children[1], {1, 1, 10, 6});

  E sc = scroll(block(3, 1)).padding(Padding::all(2));
  EXPECT_EQ(measure(sc, 20), (Size{7, 5}));
  expect_rect(place(sc, Rect{1, 1, 10, 6}).children[0], {1, 1, 10, 6});
}

TEST_F(Layout, ScrollAsksForItsOffsetAndLaysOutTheWholeContent) {
  struct Asked {
    ScrollArea area;
    float w = 0, h = 0;
    int calls = 0;
  } asked;
  auto offsets = [&](const element::Node& n, const ScrollArea& a, float w, float h) {
    EXPECT_EQ(n.tag(), element::KindTag::Scroll);
    // The old call count is read before the assignment replaces the struct, so asked holds the
    // last arguments together with the number of calls.
    asked = Asked{a, w, h, asked.calls + 1};
    return gfx::Vec2{0, 3};
  };
  E tall = scroll(column().child(block(4, 12)));
  const LayoutBox b = arrange_memo(tall, Rect{2, 5, 10, 5}, offsets, false);
  EXPECT_EQ(asked.calls, 1);
  EXPECT_EQ(asked.area.rect, (Rect{2, 5, 10, 5}));
  EXPECT_EQ(asked.area.content_w, 10.0f);
  EXPECT_EQ(asked.area.content_h, 12.0f);
  EXPECT_EQ(asked.h, 12.0f);
  ASSERT_EQ(b.children.size(), 1u);
  // The offset of 3 is subtracted from the element's top: 5 - 3 = 2. The child keeps its full
  // height of 12, while the scroll element itself stays 5 high.
  expect_rect(b.children[0], {2, 2, 10, 12});
  EXPECT_EQ(b.content_size, (Size{10, 12}));
  EXPECT_EQ(b.rect, (Rect{2, 5, 10, 5}));

  // Content lower than the viewport is stretched to its height of 5, but content_size still gives
  // the real height of 2.
  E low = scroll(column().child(block(4, 2)));
  const LayoutBox lb = arrange_memo(low, Rect{0, 0, 10, 5}, ScrollOffsetFn::none(), false);
  expect_rect(lb.children[0], {0, 0, 10, 5});
  EXPECT_EQ(lb.content_size, (Size{10, 2}));
}

// The scroll axis keeps the 30 cells of content, and the other axis fills the viewport. Content of
// 4 is widened to 10 for its box, while content_size stays 4, so the two must not be mixed up.
TEST_F(Layout, HorizontalScrollKeepsTheContentsIntrinsicWidth) {
  E wide = scroll(row().child(block(30, 2))).horizontal();
  const LayoutBox b = place(wide, Rect{0, 0, 10, 5});
  expect_rect(b.children[0], {0, 0, 30, 5});
  EXPECT_EQ(b.content_size, (Size{30, 2}));

  E narrow = scroll(row().child(block(4, 2))).horizontal();
  const LayoutBox nb = place(narrow, Rect{0, 0, 10, 5});
  expect_rect(nb.children[0], {0, 0, 10, 5});
  EXPECT_EQ(nb.content_size, (Size{4, 2}));
}

// Each element gives one box, in child order, and leaves have none below them. The assertions on
// the sizes stop the test before a missing child would be indexed.
TEST_F(Layout, BoxesFollowTheTreeShape) {
  E tree = column()
               .child(row().child(text("a")).child(scroll(text("b"))))
               .child(stack().child(element::wrap<int>(arena).child(text("c")).child(text("d"))))
               .child(text("e"));
  const LayoutBox b = place(tree, Rect{0, 0, 40, 20});
  ASSERT_EQ(b.children.size(), 3u);
  ASSERT_EQ(b.children[0].children.size(), 2u);
  EXPECT_EQ(b.children[0].children[1].children.size(), 1u);
  ASSERT_EQ(b.children[1].children.size(), 1u);
  EXPECT_EQ(b.children[1].children[0].children.size(), 2u);
  EXPECT_TRUE(b.children[2].children.empty());
}

TEST_F(Layout, OffsetFailuresPropagateCleanly) {
  E sc = column().child(scroll(text("x")));
  // The return type has to be written out, because a lambda that only throws would otherwise be
  // deduced to return void.
  auto throwing = [](const element::Node&, const ScrollArea&, float, float) -> gfx::Vec2 {
    throw std::runtime_error("offsets unavailable");
  };
  // The scroll element sits inside a column, so the exception has to pass through a nested
  // arrangement before it reaches the caller.
  EXPECT_THROW(arrange_memo(sc, Rect{0, 0, 10, 10}, throwing, false), std::runtime_error);
}

// NaN, infinite and negative sizes and scales: no fault under the sanitizers, and the rules
// that ignore NaN operands keep the results usable.
TEST_F(Layout, NaNAndHugeSizesStayClean) {
  // 3.4e38 is just below the largest float, so adding two such paddings overflows to infinity.
  // Each value is used in turn as padding, gap, scale, flex weight, block size, offered width and
  // rectangle.
  const float odd[] = {kNaN, kInf, -kInf, -5.0f, 0.0f, 3.4e38f};
  for (float v : odd) {
    E tree = column()
                 .padding(Padding{v, v, v, v})
                 .gap(v)
                 .child(row()
                            .align(Align::Centre)
                            .cross_align(CrossAlign::Centre)
                            .child(wrapped("hello world again").text_scale(v))
                            .child(element::spacer<int>(arena).width(SizeSpec::flex(v)))
                            .child(block(v, v)))
                 .child(element::wrap<int>(arena).gap(v).child(block(v, 1)).child(wrapped("a b c").width(SizeSpec::flex(v))))
                 .child(scroll(text("abc")).horizontal())
                 .child(element::rich_text<int>(arena, {{.text = "ab"}}).text_scale(v));
    (void)intrinsic_size(tree);
    for (float avail : odd) (void)measure(tree, avail);
    for (bool snap : {false, true}) {
      const LayoutBox b = place(tree, Rect{v, v, v, v}, snap);
      // Whatever the numbers are, the column must still give one box for each of its four
      // children.
      EXPECT_EQ(b.children.size(), 4u);
      (void)place(tree, Rect{0, 0, 80, 24}, snap);
    }
  }
  // A NaN available width offers 0: the text wraps at its one-cell minimum.
  EXPECT_EQ(measure(column().child(wrapped("ab cd")), kNaN), (Size{0, 4}));
}

}  // namespace
}  // namespace ui::layout
