// The lowering memo inside the lowering walk and the runtime: a replayed card looks exactly
// like a painted one, moves with its clip, misses while interaction or a transition touches it,
// keeps the drag image, and is cleared by a whole-cell resize.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../support/lower_harness.h"
#include "ui/runtime/lower/lower.h"
#include "ui/runtime/lower/memo.h"
#include "ui/runtime/runtime.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::LowerHarness;
using test::TestMsg;

constexpr std::uint64_t kCardKey = 42;
constexpr std::uint64_t kPayload = 7;

struct Shape {
  float top = 0;     // cells above the scroll area: moves the card together with its clip
  float inner = 0;   // cells above the card inside the scroll area: moves it under a fixed clip
  bool transition = false;  // an element with a transition inside the card
};

// The view keys the card by its content: a card with the animated title is another card.
std::uint64_t card_key(Shape s) { return s.transition ? kCardKey + 1 : kCardKey; }

// A card (title, a button, a drag handle) inside a 20 x 8 scroll area below a spacer.
Element<TestMsg> page(Arena& a, Shape s) {
  Element<TestMsg> handle = row<TestMsg>(a).id("handle").height(SizeSpec::fixed(1)).drag_payload(kPayload).child(
      text<TestMsg>(a, "::"));
  Element<TestMsg> title = text<TestMsg>(a, "Card title");
  if (s.transition) title = std::move(title).id("title").transition(0.2f);
  Element<TestMsg> card = column<TestMsg>(a)
                              .id("card")
                              .memo_key(card_key(s))
                              .width(SizeSpec::fixed(16))
                              .bg({0.2f, 0.2f, 0.3f, 1})
                              .padding(Padding::all(1))
                              .child(std::move(title))
                              .child(button<TestMsg>(a, "Open", TestMsg{"open"}).id("open"))
                              .child(std::move(handle));
  Element<TestMsg> inside = column<TestMsg>(a).child(spacer<TestMsg>(a).height(SizeSpec::fixed(s.inner))).child(std::move(card));
  return column<TestMsg>(a)
      .child(spacer<TestMsg>(a).height(SizeSpec::fixed(s.top)))
      .child(scroll<TestMsg>(a, std::move(inside)).width(SizeSpec::fixed(20)).height(SizeSpec::fixed(8)));
}

struct MemoHarness : LowerHarness {
  LowerMemo<TestMsg> lower_memo;
  MemoHarness() { memo = &lower_memo; }
  void show(Shape s) { frame([&](Arena& a) { return page(a, s); }, 30, 14); }
  std::uint64_t hits() const { return lower_memo.stats().hits; }
  std::uint64_t misses() const { return lower_memo.stats().misses; }
};

// The same frame painted without any memo.
std::unique_ptr<LowerHarness> painted(Shape s) {
  auto h = std::make_unique<LowerHarness>();
  h->frame([&](Arena& a) { return page(a, s); }, 30, 14);
  return h;
}

const HitRecord<TestMsg>* record_of(const LowerHarness& h, std::string_view key) {
  return h.record(element_id(key));
}

TEST(MemoWalk, AReplayLooksExactlyLikeAPainting) {
  MemoHarness h;
  h.show({});
  EXPECT_EQ(h.misses(), 1u);
  EXPECT_TRUE(h.lower_memo.contains(kCardKey));
  h.show({});
  EXPECT_EQ(h.hits(), 1u);

  const auto fresh_frame = painted({});
  const LowerHarness& fresh = *fresh_frame;
  EXPECT_EQ(test::describe_all(h.scene), test::describe_all(fresh.scene));
  ASSERT_EQ(h.records.size(), fresh.records.size());
  for (std::size_t i = 0; i < h.records.size(); ++i) {
    EXPECT_EQ(h.records[i].id, fresh.records[i].id);
    EXPECT_EQ(h.records[i].rect, fresh.records[i].rect);
    EXPECT_EQ(h.records[i].press, fresh.records[i].press);
  }
  EXPECT_EQ(h.focus, fresh.focus);
  EXPECT_EQ(h.painted, fresh.painted);
}

TEST(MemoWalk, ACardMovedWithItsClipIsReplayedInATranslation) {
  MemoHarness h;
  h.show({});
  h.show({.top = 3});
  EXPECT_EQ(h.hits(), 1u);
  const auto fresh_frame = painted({.top = 3});
  const LowerHarness& fresh = *fresh_frame;
  EXPECT_EQ(h.grid(), fresh.grid());
  EXPECT_NE(test::kinds(h.scene).find("PushTransform"), std::string::npos);
  EXPECT_EQ(record_of(h, "open")->rect, record_of(fresh, "open")->rect);
  EXPECT_EQ(record_of(h, "open")->rect.y, 3.0f + 2.0f);  // scroll at 3, padding 1, title 1
}

TEST(MemoWalk, ACardMovedUnderAFixedClipIsPaintedAndStoredAgain) {
  MemoHarness h;
  h.show({});
  h.show({.inner = 2});
  EXPECT_EQ(h.hits(), 0u);
  EXPECT_EQ(h.grid(), painted({.inner = 2})->grid());
  h.show({.inner = 2});
  EXPECT_EQ(h.hits(), 1u);
}

TEST(MemoWalk, ThePaletteIsPartOfTheSituation) {
  MemoHarness h;
  h.show({});
  h.state.palette = light_theme();
  h.show({});
  EXPECT_EQ(h.hits(), 0u);
  h.show({});
  EXPECT_EQ(h.hits(), 1u);
}

TEST(MemoWalk, MissesWhileAnElementInsideIsHoveredOrFadingAndStoresNothing) {
  MemoHarness h;
  h.show({});
  const std::uint64_t stores = h.lower_memo.stats().stores;
  h.state.hovered = element_id("open");
  h.state.hover_amounts[element_id("open")] = 1.0f;
  h.show({});
  EXPECT_EQ(h.hits(), 0u);
  h.state.hovered.reset();
  h.state.hover_amounts[element_id("open")] = 0.5f;  // fading out
  h.show({});
  EXPECT_EQ(h.hits(), 0u);
  EXPECT_EQ(h.lower_memo.stats().stores, stores);
  h.state.hover_amounts.clear();
  h.show({});
  EXPECT_EQ(h.hits(), 1u);  // the entry from before the hover
}

TEST(MemoWalk, NothingIsStoredWhileATransitionIsInside) {
  MemoHarness h;
  h.show({.transition = true});
  h.show({.transition = true});
  EXPECT_EQ(h.hits(), 0u);
  EXPECT_EQ(h.lower_memo.stats().stores, 0u);
  EXPECT_FALSE(h.lower_memo.contains(card_key({.transition = true})));
  h.show({});
  h.show({});
  EXPECT_EQ(h.hits(), 1u);
}

TEST(MemoWalk, ACardOutsideItsClipReplaysRecordsButNoDrawing) {
  MemoHarness h;
  h.show({.inner = 20});
  h.show({.inner = 20});
  EXPECT_EQ(h.hits(), 1u);
  EXPECT_EQ(h.grid(), painted({.inner = 20})->grid());
  ASSERT_NE(record_of(h, "open"), nullptr);
  EXPECT_TRUE(h.painted.contains(element_id("card")));
  EXPECT_EQ(h.focus.size(), 1u);
}

// The press went to another element, but carries the payload of the card's drag handle: the
// card must be painted so that the drag image is captured.
TEST(MemoWalk, APressedDragPayloadInsideMissesSoTheDragImageIsCaptured) {
  MemoHarness h;
  h.show({});
  h.state.press_state = Gesture{.target = element_id("elsewhere"), .payload = kPayload};
  h.state.drag_state.phase = DragState::Phase::OverNothing;
  h.show({});
  EXPECT_EQ(h.hits(), 0u);
  ASSERT_TRUE(h.state.drag_image);
  EXPECT_EQ(h.state.drag_image_owner, kPayload);
  EXPECT_FALSE(h.state.drag_image->empty());

  h.state.press_state.reset();
  h.state.drag_state.phase = DragState::Phase::Idle;
  h.show({});
  EXPECT_EQ(h.hits(), 1u);
}

// ---- through the runtime --------------------------------------------------------------------

struct CardApp {
  struct State {
    std::uint64_t revision = 1;
    std::vector<gfx::window::WindowCommand> commands;
  };
  using Action = TestMsg;
  static bool dispatch_action(State&, Action) { return false; }
  static bool update(State&, float) { return false; }
  static Element<Action> view(const State&, Arena& a, float, float, const Theme&) { return page(a, {}); }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

TEST(MemoRuntime, AFractionalResizeKeepsTheMemoAWholeCellClearsIt) {
  Runtime<CardApp> rt(CardApp::State{});
  gfx::window::FrameInput input;
  auto frame_at = [&](float w, float h) {
    input.viewport = {w, h};
    input.time += 1.0f;
    ++rt.app.revision;  // a change, so the frame builds
    rt.frame(input);
  };
  frame_at(30, 14);
  ASSERT_TRUE(rt.lower_memo.contains(kCardKey));
  const MemoStats first = rt.lower_memo.stats();
  frame_at(30.5f, 14.4f);
  EXPECT_EQ(rt.lower_memo.stats().hits, first.hits + 1);
  frame_at(31, 14);
  EXPECT_EQ(rt.lower_memo.stats().hits, first.hits + 1);
  EXPECT_EQ(rt.lower_memo.stats().misses, first.misses + 1);
  EXPECT_TRUE(rt.lower_memo.contains(kCardKey));  // stored again after the clear
}

}  // namespace
}  // namespace ui::runtime::lower
