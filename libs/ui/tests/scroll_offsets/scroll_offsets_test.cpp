// Where a scroll container's content sits: the remembered offset, requests (to an offset, to
// the end, revealing a rectangle), the overscroll room, what is stored for the next build and
// the pixel snapping of what layout receives.

#include "ui/runtime/scroll_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ui/layout/layout.h"

namespace ui::runtime {
namespace {

using element::ScrollMode;
using element::ScrollRequest;
using layout::ScrollArea;

// Any id serves, as long as kId + 1 can stand for a different container.
constexpr ElementId kId = 42;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A container 10 wide and 10 high over content 30 x 30 unless a case says otherwise.
ScrollArea area(float content_w = 30, float content_h = 30, float w = 10, float h = 10) {
  // The origin is away from zero, so a resolver that mixed the container's position into the
  // offset would fail. With the default sizes the content can scroll 30 - 10 = 20 on each axis.
  return ScrollArea{gfx::Rect{3, 4, w, h}, content_w, content_h};
}

struct Case {
  std::string name;
  // Empty means no entry in scroll_offsets at all, which is not the same as a remembered {0, 0}.
  std::optional<gfx::Vec2> stored;       // the remembered offset before the build
  std::optional<ScrollRequest> request;  // the element's request
  ScrollArea where;
  gfx::Vec2 expected;  // returned and stored (no cell size)
};

// The range on each axis is content minus container, at least 0. A remembered offset may lie 4
// cells outside it, so 25 becomes 24 and -7 becomes -4. A request gets no such room: 50 stops at
// 20 and -3 at 0.
TEST(ScrollOffsets, ResolvesRememberedOffsetsAndRequests) {
  // Revealing rows 12 to 14 in a view 10 high needs 14 - 10 = 4 when coming from 0, and 12 when
  // coming from 15. A rectangle 15 high cannot fit, so its start at 6 wins. The cast modes 7 and
  // -5 expect the same treatment as Reveal. A NaN content size counts as a range of 0, which still
  // leaves room for the stored 3.
  const Case cases[] = {
      {"nothing stored starts at the origin", std::nullopt, std::nullopt, area(), {0, 0}},
      {"a stored offset is kept", gfx::Vec2{2, 5}, std::nullopt, area(), {2, 5}},
      {"four cells of room past the end", gfx::Vec2{0, 25}, std::nullopt, area(), {0, 24}},
      {"four cells of room before the start", gfx::Vec2{-7, -7}, std::nullopt, area(), {-4, -4}},
      {"content smaller than the container keeps only the room", gfx::Vec2{9, 9}, std::nullopt, area(5, 5), {4, 4}},
      {"a request to an offset", gfx::Vec2{1, 1}, ScrollRequest{ScrollMode::ToOffset, 3, 7, 0, 0}, area(), {3, 7}},
      {"a request beyond the end stops at the end", std::nullopt, ScrollRequest{ScrollMode::ToOffset, 50, -3, 0, 0}, area(), {20, 0}},
      {"content smaller than the container: a request resolves to 0", gfx::Vec2{2, 2}, ScrollRequest{ScrollMode::ToOffset, 3, 3, 0, 0},
       area(8, 4), {0, 0}},
      {"to the end keeps the horizontal offset", gfx::Vec2{6, 1}, ScrollRequest{ScrollMode::ToEnd, 0, 0, 0, 0}, area(), {6, 20}},
      {"to the end of short content", gfx::Vec2{0, 3}, ScrollRequest{ScrollMode::ToEnd, 0, 0, 0, 0}, area(10, 4), {0, 0}},
      {"reveal below the view scrolls down by the least", gfx::Vec2{0, 0}, ScrollRequest{ScrollMode::Reveal, 0, 12, 5, 2}, area(),
       {0, 4}},
      {"reveal above the view scrolls up to its top", gfx::Vec2{0, 15}, ScrollRequest{ScrollMode::Reveal, 0, 12, 5, 2}, area(), {0, 12}},
      {"reveal of a rectangle already shown moves nothing", gfx::Vec2{0, 5}, ScrollRequest{ScrollMode::Reveal, 0, 12, 5, 2}, area(),
       {0, 5}},
      {"reveal of a rectangle larger than the view shows its start", gfx::Vec2{0, 0}, ScrollRequest{static_cast<ScrollMode>(7), 0, 6, 2, 15},
       area(), {0, 6}},
      {"reveal to the right", gfx::Vec2{0, 0}, ScrollRequest{static_cast<ScrollMode>(-5), 14, 0, 3, 1}, area(), {7, 0}},
      {"an overscrolled offset is pulled into range by a request", gfx::Vec2{0, 23}, ScrollRequest{ScrollMode::Reveal, 0, 0, 1, 1},
       area(), {0, 0}},
      {"a NaN content size scrolls nowhere", gfx::Vec2{0, 3}, std::nullopt, area(kNaN, kNaN), {0, 3}},
      {"a NaN request goes to the start", gfx::Vec2{5, 5}, ScrollRequest{ScrollMode::ToOffset, kNaN, kNaN, 0, 0}, area(), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, since the call writes the resolved offset back and would feed it
    // to the next one.
    UiState s;
    if (c.stored) s.scroll_offsets[kId] = *c.stored;
    const ScrollRequest* request = c.request ? &*c.request : nullptr;
    // Without a cell size nothing is snapped, so the returned and the stored offset can be
    // compared with the same value.
    const gfx::Vec2 got = scroll_offset_for(s, std::nullopt, kId, request, c.where);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(s.scroll_offsets.at(kId), c.expected) << "the resolved offset is remembered";
  }
}

TEST(ScrollOffsets, StoresTheScrollableRange) {
  UiState s;
  // 30 - 10 = 20 across and 12 - 10 = 2 down. The second call overwrites this entry, with NaN on
  // one axis and 5 - 10 = -5 on the other.
  scroll_offset_for(s, std::nullopt, kId, nullptr, area(30, 12, 10, 10));
  EXPECT_EQ(s.scroll_max.at(kId), (gfx::Vec2{20, 2}));
  scroll_offset_for(s, std::nullopt, kId, nullptr, area(kNaN, 5, 10, 10));
  EXPECT_EQ(s.scroll_max.at(kId), (gfx::Vec2{0, 0})) << "NaN and negative differences give 0";
}

TEST(ScrollOffsets, ToTheEndFollowsGrowingContentUntilTheUserScrolls) {
  UiState s;
  // The same request is passed on every build and worked out against the current content: 30 - 10
  // = 20, then 35 - 10 = 25.
  const ScrollRequest end{ScrollMode::ToEnd, 0, 0, 0, 0};
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &end, area(10, 30)).y, 20.0f);
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &end, area(10, 35)).y, 25.0f) << "a longer list stays at the bottom";

  // The user scrolled up during this input event: the request stands aside...
  s.scroll_offsets[kId] = {0, 12};
  // While the id is in this set the remembered offset wins over the request. The resolver leaves
  // the id in place, so the second call below still gives 12.
  s.scrolled_now.insert(kId);
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &end, area(10, 40)).y, 12.0f);
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &end, area(10, 45)).y, 12.0f) << "for as long as it is moving";
  // ...until dispatch empties the set at the next input event.
  s.scrolled_now.clear();
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &end, area(10, 45)).y, 35.0f);
}

TEST(ScrollOffsets, AnOtherContainerMovingDoesNotHoldBackARequest) {
  UiState s;
  s.scrolled_now.insert(kId + 1);
  const ScrollRequest to{ScrollMode::ToOffset, 0, 9, 0, 0};
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, kId, &to, area()).y, 9.0f);
}

TEST(ScrollOffsets, AnElementWithoutIdStartsAtTheOriginEveryBuildAndLeavesNothing) {
  UiState s;
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, std::nullopt, nullptr, area()), (gfx::Vec2{0, 0}));
  const ScrollRequest to{ScrollMode::ToOffset, 4, 6, 0, 0};
  // A request works without an id, but there is no key to remember it under, so the next call is
  // back at the origin.
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, std::nullopt, &to, area()), (gfx::Vec2{4, 6}));
  EXPECT_EQ(scroll_offset_for(s, std::nullopt, std::nullopt, nullptr, area()), (gfx::Vec2{0, 0}));
  EXPECT_TRUE(s.scroll_offsets.empty());
  EXPECT_TRUE(s.scroll_max.empty());
}

TEST(ScrollOffsets, SnapsTheReturnedOffsetToWholePixelsButStoresItUnrounded) {
  struct Snap {
    std::string name;
    gfx::Vec2 stored;
    gfx::Vec2 cell_px;
    gfx::Vec2 expected;
  };
  const Snap cases[] = {
      {"33.3 pixels give 33", {3.33f, 0}, {10, 20}, {3.3f, 0}},
      {"half a pixel rounds away from zero", {0, 0.025f}, {10, 20}, {0, 0.05f}},
      {"negative halves round away from zero", {-0.05f, -0.025f}, {10, 20}, {-0.1f, -0.05f}},
      {"a zero cell size leaves the offset as it is", {1.23f, 4.56f}, {0, 0}, {1.23f, 4.56f}},
      {"a NaN cell size leaves the offset as it is", {1.23f, 4.56f}, {kNaN, kNaN}, {1.23f, 4.56f}},
  };
  for (const Snap& c : cases) {
    SCOPED_TRACE(c.name);
    UiState s;
    s.scroll_offsets[kId] = c.stored;
    const gfx::Vec2 got = scroll_offset_for(s, c.cell_px, kId, nullptr, area());
    // Compared with a tolerance because the result went through a multiplication and a division.
    // The stored offset below is untouched and has to match exactly.
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
    EXPECT_EQ(s.scroll_offsets.at(kId), c.stored);
  }
}

// Through layout: the resolver reads the element's id and request, and the content is placed
// at the offset it returns.
using Msg = int;

TEST(ScrollOffsets, LayoutPlacesTheContentWhereTheResolverSays) {
  element::Arena arena;
  element::Element<Msg> tree =
      element::scroll(arena, element::column<Msg>(arena).height(element::SizeSpec::fixed(30)))
          .id("list")
          .height(element::SizeSpec::fixed(10))
          .scroll_request(ScrollMode::Reveal, gfx::Rect{0, 12, 5, 2});
  UiState s;
  // With cells 20 pixels high the offset of 4 is 80 whole pixels, so snapping does not alter the
  // result here.
  ScrollOffsetResolver<Msg> offsets(s, gfx::Vec2{10, 20});
  const layout::LayoutBox box = layout::arrange(tree, gfx::Rect{0, 0, 20, 10}, offsets, false);
  ASSERT_EQ(box.children.size(), 1u);
  // The rectangle ends at 12 + 2 = 14 and the view is 10 high, so the offset is 4 and the content
  // starts at 0 - 4.
  EXPECT_EQ(box.children[0].rect.y, -4.0f) << "content moved up by the revealing offset";
  EXPECT_EQ(s.scroll_offsets.at(element::element_id("list")), (gfx::Vec2{0, 4}));
  EXPECT_EQ(s.scroll_max.at(element::element_id("list")), (gfx::Vec2{0, 20}));
}

}  // namespace
}  // namespace ui::runtime
