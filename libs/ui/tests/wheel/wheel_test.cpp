// The wheel over scroll containers: the smooth approach to the wheel's target built frame by
// frame, the latch that keeps a container for a quarter second, the choice of container by the
// delta's direction, and the precise sideways swipe that becomes alt+Left or alt+Right.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/dispatch_bench.h"
#include "../support/scroll_frames.h"
#include "ui/runtime/pointer_scroll.h"

namespace ui::test {
namespace {

using V = std::vector<Msg>;
using Strings = std::vector<std::string>;
using runtime::ElementId;

Record scroller(ElementId id, gfx::Rect r, float content_w, float content_h) {
  Record h = rec(id, r, HitKind::Scroll);
  h.extent_w = content_w;
  h.extent_h = content_h;
  return h;
}

InputEvent precise(float x, float y, float dx, float dy) {
  return wev::Wheel{gfx::window::WheelUnit::Pixels, {x, y}, {dx, dy}};
}

std::optional<gfx::Vec2> target_of(const DispatchBench& b, ElementId id) {
  auto it = b.state.scroll_targets.find(id);
  if (it == b.state.scroll_targets.end()) return std::nullopt;
  return it->second;
}

TEST(Wheel, ALineApproachesItsTargetAndSettlesAtTheFifteenthBuild) {
  ScrollFrames f{list_view(30)};
  f.next();
  f.next({wheel_at({5, 5}, {0, 3})});
  EXPECT_EQ(f.ui().scroll_targets.at(element::element_id("list")), (gfx::Vec2{0, 3}));
  const float k = 1.0f - std::exp(-1.0f / 60.0f / 0.06f);  // about 24 % of the way per build
  EXPECT_NEAR(k, 0.2425f, 1e-4f);
  for (int build = 1; build < 15; ++build) {
    EXPECT_NEAR(f.offset().y, 3.0f * (1.0f - std::pow(1.0f - k, float(build))), 1e-4f) << "build " << build;
    EXPECT_FALSE(f.stats().reused);
    f.next();
  }
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 3})) << "within 0.05 of the target at the 15th build: it lands on it";
  EXPECT_TRUE(f.ui().scroll_targets.empty());
  EXPECT_EQ(f.rows()[0].substr(0, 6), "row 03") << "the content moved with the offset";
  EXPECT_EQ(f.rows()[9].substr(0, 6), "row 12");
  EXPECT_TRUE(f.next().reused) << "settled: the next frame hands out the same scene";
}

TEST(Wheel, LatchKeepsTheContainerForAQuarterSecond) {
  DispatchBench b;
  b.add(scroller(1, {0, 0, 20, 10}, 20, 40));  // the page
  b.add(scroller(2, {0, 2, 20, 4}, 20, 20));   // a list inside it, drawn above
  struct Step {
    double now;
    gfx::Vec2 at;
    std::optional<gfx::Vec2> page, list;  // targets after the event
  } steps[] = {
      {0.0, {5, 0.5f}, gfx::Vec2{0, 3}, std::nullopt},   // over the page only
      {0.1, {5, 3}, gfx::Vec2{0, 6}, std::nullopt},      // over the list, but the page is latched
      {0.3, {5, 3}, gfx::Vec2{0, 9}, std::nullopt},      // 0.2 s after the last use: still latched
      {0.6, {5, 3}, gfx::Vec2{0, 9}, gfx::Vec2{0, 3}},   // 0.3 s later: the innermost again
      {0.7, {5, 0.5f}, gfx::Vec2{0, 9}, gfx::Vec2{0, 6}},  // the list keeps it now
  };
  for (const Step& s : steps) {
    b.state.now = s.now;
    EXPECT_EQ(b.send({wheel(s.at.x, s.at.y, 0, 3)}), V{});
    EXPECT_EQ(target_of(b, 1), s.page) << "at " << s.now;
    EXPECT_EQ(target_of(b, 2), s.list) << "at " << s.now;
  }
  b.records[0].layer = 1;  // a modal above: the latched list is out of reach
  b.state.now = 0.8;
  b.send({wheel(5, 0.5f, 0, 3)});
  EXPECT_EQ(b.state.wheel_latch.id, 1u) << "the latch falls back to what lies under the pointer";
}

TEST(Wheel, TheDeltasDirectionChoosesTheContainer) {
  // A vertical list with a sideways strip drawn over its upper part.
  const Record list = scroller(1, {0, 0, 20, 10}, 20, 40);
  const Record strip = scroller(2, {0, 0, 20, 2}, 60, 2);
  struct Case {
    const char* name;
    bool with_list;
    gfx::Vec2 at, delta;
    std::optional<gfx::Vec2> list, strip;  // targets
  } cases[] = {
      {"down over both: the list scrolls", true, {5, 1}, {0, 3}, gfx::Vec2{0, 3}, std::nullopt},
      {"mostly down with a sideways part over the strip alone", false, {5, 1}, {1, 3}, std::nullopt, gfx::Vec2{1, 0}},
      {"straight down over the strip alone: latched, nothing moves", false, {5, 1}, {0, 3}, std::nullopt,
       gfx::Vec2{0, 0}},
      {"mostly sideways over both: the strip", true, {5, 1}, {4, 1}, std::nullopt, gfx::Vec2{4, 0}},
      {"sideways over the list alone: on to the swipe", true, {5, 5}, {4, 1}, std::nullopt, std::nullopt},
      {"over nothing", false, {5, 5}, {0, 3}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    DispatchBench b;
    if (c.with_list) b.add(list);
    b.add(strip);
    b.state.swipe.state = runtime::Swipe::kAccumulating;
    b.send({wheel(c.at.x, c.at.y, c.delta.x, c.delta.y)});
    EXPECT_EQ(target_of(b, 1), c.list) << c.name;
    EXPECT_EQ(target_of(b, 2), c.strip) << c.name;
    EXPECT_EQ(b.state.wheel_latch.latched, c.list || c.strip) << c.name;
    // A wheel that scrolls, and one that is no precise swipe, leave the swipe idle.
    EXPECT_EQ(b.state.swipe.state, runtime::Swipe::kIdle) << c.name;
    EXPECT_TRUE(b.state.scroll_offsets.empty()) << c.name << ": the offset moves only in the next build";
  }
}

TEST(Wheel, PreciseSidewaysSwipeSendsAltArrowOncePerGesture) {
  struct Case {
    const char* name;
    bool bound;
    std::vector<std::pair<double, float>> deltas;  // (now, dx)
    V sent;
    std::uint8_t state;  // of the swipe at the end
  } cases[] = {
      {"three of 5 within a quarter second", true, {{0.0, 5}, {0.05, 5}, {0.1, 5}}, {"forward"},
       runtime::Swipe::kFired},
      {"the same gesture goes on: nothing more", true, {{0.0, 5}, {0.05, 5}, {0.1, 5}, {0.15, 5}, {0.2, 5}},
       {"forward"}, runtime::Swipe::kFired},
      {"a pause ends the gesture: a new one fires again", true,
       {{0.0, 5}, {0.05, 5}, {0.1, 5}, {0.4, 5}, {0.45, 5}, {0.5, 5}}, {"forward", "forward"},
       runtime::Swipe::kFired},
      {"to the left", true, {{0.0, -7}, {0.1, -7}}, {"back"}, runtime::Swipe::kFired},
      {"too slow to add up", true, {{0.0, 5}, {0.3, 5}, {0.6, 5}}, {}, runtime::Swipe::kAccumulating},
      {"nothing bound: every further delta tries again", false, {{0.0, 5}, {0.05, 5}, {0.1, 5}, {0.15, 5}}, {},
       runtime::Swipe::kAccumulating},
  };
  for (const Case& c : cases) {
    DispatchBench b;
    Record page = rec(9, {0, 0, 80, 25});
    if (c.bound) {
      page.own_extras().key_bindings.push_back({element::KeySpec::alt_named(NamedKey::Right), "forward"});
      page.own_extras().key_bindings.push_back({element::KeySpec::alt_named(NamedKey::Left), "back"});
    }
    b.add(page);
    b.add(scroller(1, {0, 0, 20, 10}, 20, 40));  // scrolls, but not sideways
    V sent;
    for (const auto& [now, dx] : c.deltas) {
      b.state.now = now;
      V got = b.send({precise(5, 5, dx, 1)});
      sent.insert(sent.end(), got.begin(), got.end());
    }
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(b.state.swipe.state, c.state) << c.name;
    EXPECT_TRUE(b.state.scroll_targets.empty()) << c.name;
  }
}

TEST(Wheel, OnlyAPreciseMostlySidewaysDeltaIsASwipe) {
  struct Case {
    const char* name;
    InputEvent event;
  } cases[] = {
      {"a wheel of lines", wheel(5, 5, 20, 0)},
      {"less than twice as much sideways", precise(5, 5, 20, 10.5f)},
  };
  for (const Case& c : cases) {
    DispatchBench b;
    Record page = rec(9, {0, 0, 80, 25});
    page.own_extras().key_bindings.push_back({element::KeySpec::alt_named(NamedKey::Right), "forward"});
    b.add(page);
    b.state.swipe = runtime::Swipe{10, 0.0, runtime::Swipe::kAccumulating};
    EXPECT_EQ(b.send({c.event}), V{}) << c.name;
    EXPECT_EQ(b.state.swipe.state, runtime::Swipe::kIdle) << c.name;
  }
}

TEST(Wheel, ContentThatFitsStaysAtZero) {
  DispatchBench b;
  b.add(scroller(1, {0, 0, 20, 10}, 20, 10));
  b.send({wheel(5, 5, 0, 3)});
  EXPECT_EQ(target_of(b, 1), (gfx::Vec2{0, 0}));
  b.state.frame_dt = 1.0f / 60.0f;
  runtime::pointer_scroll::smooth_scroll_step(b.state);
  EXPECT_EQ(b.state.scroll_offsets[1], (gfx::Vec2{0, 0}));
  EXPECT_TRUE(b.state.scroll_targets.empty());
}

TEST(Wheel, TurnsAddUpOnTheTargetWithinRange) {
  DispatchBench b;
  b.add(scroller(1, {0, 0, 20, 10}, 20, 30));  // 20 to scroll
  b.send({wheel(5, 5, 0, 9), wheel(5, 5, 0, 9)});
  EXPECT_EQ(target_of(b, 1), (gfx::Vec2{0, 18})) << "the second turn starts from the first's target";
  b.send({wheel(5, 5, 0, 9)});
  EXPECT_EQ(target_of(b, 1), (gfx::Vec2{0, 20}));
  b.send({wheel(5, 5, 0, -90)});
  EXPECT_EQ(target_of(b, 1), (gfx::Vec2{0, 0}));
}

// A list inside a page, half scrolled out of the page's view: its record shows only the visible
// half, yet it scrolls exactly as far as its content reaches, and the approach ends.
TEST(Wheel, AClippedListScrollsToItsRealEnd) {
  ScrollFrames f{[](const ScriptState&, element::Arena& a, float, float) {
    auto rows = element::column<ScriptMsg>(a);
    for (int i = 0; i < 30; ++i) rows = std::move(rows).child(element::text<ScriptMsg>(a, "row " + std::to_string(i)));
    auto list = element::scroll<ScriptMsg>(a, std::move(rows)).id("list").height(element::SizeSpec::fixed(10));
    auto page = element::column<ScriptMsg>(a)
                    .child(element::spacer<ScriptMsg>(a).height(element::SizeSpec::fixed(5)))
                    .child(std::move(list))
                    .child(element::spacer<ScriptMsg>(a).height(element::SizeSpec::fixed(20)));
    return element::column<ScriptMsg>(a).child(
        element::scroll<ScriptMsg>(a, std::move(page)).id("page").height(element::SizeSpec::fixed(10)));
  }};
  f.next();
  f.next({wheel_at({5, 7}, {0, 40})});
  EXPECT_EQ(f.ui().scroll_targets.at(element::element_id("list")), (gfx::Vec2{0, 20}));
  EXPECT_LE(f.until_reused(120), 60) << "the approach ends";
  EXPECT_EQ(f.offset("list"), (gfx::Vec2{0, 20}));
  EXPECT_EQ(f.offset("page"), (gfx::Vec2{0, 0}));
}

// The content shrinks while the approach is under way (new data arrived): the offset settles
// on the new end instead of chasing a target it can never reach.
TEST(Wheel, ContentShrinkingUnderwayStillSettles) {
  ScrollFrames f{list_view(40)};
  f.next();
  f.next({wheel_at({5, 5}, {0, 30})});
  f.next();
  f.rt.app.view = list_view(12);
  ++f.rt.app.revision;
  EXPECT_LE(f.until_reused(120), 60);
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 2}));
  EXPECT_TRUE(f.ui().scroll_targets.empty());
  EXPECT_TRUE(f.ui().scroll_velocities.empty());
}

}  // namespace
}  // namespace ui::test
