// One build: the frame clock, the whole-cell viewport and what it clears, the scroll offsets
// layout asks for, focus upkeep with its history, and the per-element state that lives only
// as long as its element keeps being painted.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../support/script_app.h"
#include "ui/runtime/frame_build.h"

namespace ui::runtime {
namespace {

using element::Arena;
using element::Element;
using element::element_id;
using test::at;
using test::ScriptMsg;
using test::ScriptRuntime;
using test::ScriptState;

// Builds once at time t over `viewport`, whatever changed.
void build(ScriptRuntime& rt, double t, gfx::Vec2 viewport = {120, 40}, bool pixels = true) {
  auto in = at(t, viewport, pixels);
  // The message handed in along with the frame makes it build even when no input arrived. Tests
  // rely on this: they edit `ui_state` or the view's data directly, then call this to see the next
  // build act on the change.
  rt.frame_with(in, {ScriptMsg{"quiet build"}});
}

TEST(FrameBuild, FrameDtIsTheTimeSinceTheLastBuildAtMostATenthOfASecond) {
  struct Case {
    std::string name;
    double from, to;
    float expected;
  };
  // The step is clamped at both ends: 1.0 to 4.0 is 3 s but counts as 0.1, and 4.0 to 3.0 counts
  // as 0 instead of -1. NaN needs its own case because every ordered comparison with it is false,
  // so a plain clamp could let it through.
  const Case cases[] = {
      {"one frame", 1.0, 1.0 + 1.0 / 60.0, 1.0f / 60.0f},
      {"a pause of three seconds", 1.0, 4.0, 0.1f},
      {"time going backwards", 4.0, 3.0, 0.0f},
      {"a NaN time", 1.0, std::numeric_limits<double>::quiet_NaN(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiState s;
    // This first call only sets the time the second one measures from; its own step is not
    // checked.
    advance_clock(s, c.from);
    // Both animation requests are planted between the two calls, so the checks below prove that
    // advancing the clock drops them. Minus infinity lies before every finite time, so nothing
    // counts as animating until something asks again.
    s.continuous_redraw = true;
    s.animate_until = 99;
    advance_clock(s, c.to);
    EXPECT_NEAR(s.frame_dt, c.expected, 1e-6f);
    EXPECT_FALSE(s.continuous_redraw);
    EXPECT_EQ(s.animate_until, -std::numeric_limits<double>::infinity());
  }
}

TEST(FrameBuild, OnlyAWholeCellResizeClearsTheMemosAndTheSelection) {
  auto rt = ScriptRuntime{ScriptState{}};
  rt.app.view = [](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(element::text<ScriptMsg>(a, "kept").memo_key(7));
  };
  // A selection is planted before each build, so finding none afterwards means that build cleared
  // it. Time stays at 0.0 throughout, leaving the width as the only input that differs between
  // calls.
  auto resize = [&](float width) {
    rt.ui_state.selection = TextSelection{};
    build(rt, 0.0, {width, 40});
    return !rt.ui_state.selection.has_value();  // cleared
  };
  // The result is ignored here: this build only establishes 120 x 40 cells as the size to compare
  // with and fills the memo through the keyed text.
  resize(120.4f);
  ASSERT_GT(rt.ui_state.layout_memo.size(), 0u);
  EXPECT_FALSE(resize(120.9f)) << "120.4 -> 120.9: the same whole cells";
  EXPECT_GT(rt.ui_state.layout_memo.size(), 0u);
  EXPECT_TRUE(resize(121.0f)) << "120.9 -> 121.0: a new whole cell";
  EXPECT_EQ(rt.ui_state.layout_cells, (std::pair<std::uint64_t, std::uint64_t>{121, 40}));
}

// Converting a float outside the target's range to an integer is undefined behaviour in C++, so
// the limits have to be applied before the cast. 1e30 is finite but far above the 64-bit maximum
// of about 1.8e19, so it saturates just as infinity does.
TEST(FrameBuild, WholeCellsTruncateAndSaturate) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  using Cells = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(whole_cells({120.9f, 0.5f}), (Cells{120, 0}));
  EXPECT_EQ(whole_cells({-3, nan}), (Cells{0, 0}));
  EXPECT_EQ(whole_cells({inf, 1e30f}), (Cells{UINT64_MAX, UINT64_MAX}));
}

// A column of buttons "b<i>" for every i in the state's `shown` list.
struct Buttons {
  std::vector<int> shown;
};

ScriptState::View buttons_view(const Buttons& b) {
  // The list is captured by reference, so a test can edit it between builds and the next build
  // shows the change. The `Buttons` object must therefore outlive every build that uses this view.
  return [&b](const ScriptState&, Arena& a, float, float) {
    Element<ScriptMsg> col = element::column<ScriptMsg>(a);
    for (int i : b.shown) {
      // All the buttons share one label and one message; the index alone gives each its own id,
      // the same one `b(i)` computes.
      col = std::move(col).child(
          element::button<ScriptMsg>(a, "b", ScriptMsg{"b"}).id_indexed("b", static_cast<std::uint64_t>(i)));
    }
    return col;
  };
}

ElementId b(int i) { return element_id("b", static_cast<std::uint64_t>(i)); }

TEST(FrameBuild, FocusFallsBackToTheMostRecentElementStillPresent) {
  Buttons shown{{1, 2, 3}};
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = buttons_view(shown);
  double t = 0;
  // Each build appends the current focus to the history, so three builds leave it ordered from
  // oldest to newest.
  for (int i : {1, 2, 3}) {
    rt.ui_state.focus = b(i);
    build(rt, t += 0.1);
  }
  EXPECT_EQ(rt.ui_state.focus_history, (std::vector<ElementId>{b(1), b(2), b(3)}));

  shown.shown = {1, 3};
  // The focus is put on a button that the coming build no longer paints, which forces the search
  // back through the history from its newest end.
  rt.ui_state.focus = b(2);
  build(rt, t += 0.1);
  EXPECT_EQ(rt.ui_state.focus, b(3)) << "b2 left: the most recently focused one still painted";
  EXPECT_EQ(rt.ui_state.focus_history, (std::vector<ElementId>{b(1), b(2), b(3)}))
      << "b3 taken off the end and put back as focused; b2 stays until the history is searched past it";

  shown.shown = {};
  // With nothing painted, b3, b2 and b1 are each taken off in turn and rejected, so the search
  // ends with no focus.
  build(rt, t += 0.1);
  EXPECT_EQ(rt.ui_state.focus, std::nullopt);
  EXPECT_TRUE(rt.ui_state.focus_history.empty()) << "the history is used up on the way";
}

TEST(FrameBuild, FocusHistoryHoldsEachElementOnceAndTheLastSixteen) {
  Buttons shown;
  // Seventeen buttons are one more than the history holds, so focusing them all in turn must push
  // out exactly one entry, b0.
  for (int i = 0; i < 17; ++i) shown.shown.push_back(i);
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = buttons_view(shown);
  double t = 0;
  rt.ui_state.focus = b(0);
  build(rt, t += 0.1);
  build(rt, t += 0.1);
  EXPECT_EQ(rt.ui_state.focus_history, std::vector<ElementId>{b(0)}) << "focused twice, listed once";
  for (int i = 1; i < 17; ++i) {
    rt.ui_state.focus = b(i);
    build(rt, t += 0.1);
  }
  // The size is asserted, not just expected, because front() and back() on an empty vector are
  // undefined.
  ASSERT_EQ(rt.ui_state.focus_history.size(), 16u);
  EXPECT_EQ(rt.ui_state.focus_history.front(), b(1)) << "the oldest went";
  EXPECT_EQ(rt.ui_state.focus_history.back(), b(16));
}

// A scroll container "list" over 30 rows and a text input "name", both shown while `present`.
struct Page {
  bool present = true;
};

ScriptState::View page_view(const Page& p) {
  return [&p](const ScriptState&, Arena& a, float, float) {
    Element<ScriptMsg> col = element::column<ScriptMsg>(a);
    // When absent, the column is returned without children, so neither id is painted in that
    // build.
    if (!p.present) return col;
    return std::move(col)
        .child(element::scroll(a, element::column<ScriptMsg>(a).height(element::SizeSpec::fixed(30)))
                   .id("list")
                   .height(element::SizeSpec::fixed(10)))
        .child(element::text_input<ScriptMsg>(a, "value", [](std::string) { return ScriptMsg{"quiet"}; }).id("name"));
  };
}

TEST(FrameBuild, AnElementAbsentForOneBuildLosesItsState) {
  Page page;
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = page_view(page);
  build(rt, 0.0);
  const ElementId list = element_id("list"), name = element_id("name");
  // State is planted only after a build has painted both elements. The offset of 12 lies within
  // the scrollable range of 30 - 10 = 20 rows, so clamping would not alter it.
  rt.ui_state.scroll_offsets[list] = {0, 12};
  rt.ui_state.carets[name] = 3;
  build(rt, 0.1);
  EXPECT_EQ(rt.ui_state.scroll_offsets.at(list), (gfx::Vec2{0, 12})) << "kept while painted";
  EXPECT_EQ(rt.ui_state.carets.at(name), 3u);
  EXPECT_EQ(rt.ui_state.scroll_max.at(list), (gfx::Vec2{0, 20}));

  page.present = false;  // a page switch...
  build(rt, 0.2);
  page.present = true;  // ...and back
  build(rt, 0.3);
  // The entry exists again after the return, holding zero; at() would throw if it were missing.
  EXPECT_EQ(rt.ui_state.scroll_offsets.at(list), (gfx::Vec2{0, 0})) << "back at the top";
  // The old caret is forgotten: a field painted afresh puts its caret at the end of its value.
  EXPECT_EQ(rt.ui_state.carets.at(name), 5u) << "caret forgotten";
}

TEST(FrameBuild, AnEmptyTreeEmptiesEveryPrunedMapAndDropsFocusPressAndHover) {
  Page page;
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = page_view(page);
  build(rt, 0.0);
  UiState& s = rt.ui_state;
  const ElementId name = element_id("name");
  // One id is used for every kind of state, even kinds a text input would not normally have, since
  // pruning goes by whether the id was painted.
  s.focus = s.pressed = s.hovered = name;
  for (auto* m : {&s.carets, &s.anchors, &s.focus_tokens}) (*m)[name] = 1;
  s.appear_starts[name] = 0.0;
  s.hover_amounts[name] = 0.5f;
  s.scroll_targets[name] = s.scroll_velocities[name] = {1, 1};
  s.rect_transitions[name] = RectTransition{};
  s.shown_texts[name] = "value";
  s.notified_scroll[name] = element::ScrollMetrics{};
  s.scrolled_now.insert(name);

  page.present = false;
  build(rt, 0.1);
  EXPECT_FALSE(s.focus || s.pressed || s.hovered);
  EXPECT_TRUE(s.appear_starts.empty() && s.hover_amounts.empty() && s.scroll_targets.empty() &&
              s.scroll_velocities.empty() && s.scroll_max.empty() && s.rect_transitions.empty() &&
              s.carets.empty() && s.anchors.empty() && s.shown_texts.empty() && s.focus_tokens.empty() &&
              s.scroll_offsets.empty() && s.notified_scroll.empty());
  EXPECT_TRUE(s.seen_ids.empty() || (s.seen_ids.size() == 1 && !s.seen_ids.contains(name)))
      << "only the root's fallback id at most";
  EXPECT_TRUE(s.scrolled_now.contains(name)) << "dispatch, not the build, empties scrolled_now";
}

TEST(FrameBuild, ScrollRequestsAndPixelSnappingReachLayout) {
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = [](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(
        element::scroll(a, element::column<ScriptMsg>(a)
                               .height(element::SizeSpec::fixed(30))
                               .child(element::spacer<ScriptMsg>(a).height(element::SizeSpec::fixed(5)))
                               .child(element::text<ScriptMsg>(a, "row").id("row")))
            .id("list")
            .height(element::SizeSpec::fixed(10)));
  };
  const ElementId list = element_id("list");
  build(rt, 0.0);
  // 53 pixels are 53 / 16 = 3.3125 cells, so the row at 5 lands at 1.6875; unsnapped it would land
  // at 1.67.
  rt.ui_state.scroll_offsets[list] = {0, 3.33f};
  build(rt, 0.1);  // 8 x 16 pixels a cell: 3.33 cells are 53.28 pixels, shown at 53
  const HitRecord<ScriptMsg>* row = nullptr;
  for (const auto& r : rt.hit_records) {
    // The pointer refers into `hit_records`, so it is read before the next build replaces the
    // records.
    if (r.id == element_id("row")) row = &r;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(row->rect.y, 5.0f - 53.0f / 16.0f) << "content moved by whole pixels";
  EXPECT_EQ(rt.ui_state.scroll_offsets.at(list), (gfx::Vec2{0, 3.33f})) << "stored unrounded";

  build(rt, 0.2, {120, 40}, false);  // no pixel grid: the offset as stored
  for (const auto& r : rt.hit_records) {
    if (r.id == element_id("row")) {
      EXPECT_FLOAT_EQ(r.rect.y, 5.0f - 3.33f);
    }
  }
}

TEST(FrameBuild, WithoutAPixelGridCentredChildrenSitOnWholeCells) {
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = [](const ScriptState&, Arena& a, float, float) {
    return element::row<ScriptMsg>(a)
        .align(element::Align::Centre)
        .child(element::text<ScriptMsg>(a, "abc").id("t"));
  };
  auto x_of_text = [&] {
    for (const auto& r : rt.hit_records) {
      if (r.id == element_id("t")) return r.rect.x;
    }
    // A missing text gives -1, which matches neither expected position, so the checks fail instead
    // of passing by accident.
    return -1.0f;
  };
  build(rt, 0.0, {10, 4}, false);
  EXPECT_EQ(x_of_text(), 3.0f) << "(10 - 3) / 2 snapped down";
  build(rt, 0.1, {10, 4}, true);
  // At 8 pixels a cell, 3.5 cells are 28 whole pixels, so the half cell can stay.
  EXPECT_EQ(x_of_text(), 3.5f);
}

TEST(FrameBuild, AnimationTimesAreDoubles) {
  // Half a fade of 0.12 s after three weeks: a float clock could only say 0 or 1.
  const double weeks = 3 * 7 * 24 * 3600.0;
  ScriptRuntime rt{ScriptState{}};
  rt.app.view = [](const ScriptState&, Arena& a, float, float) {
    return element::column<ScriptMsg>(a).child(element::text<ScriptMsg>(a, "fading").id("f").transition(0.12f));
  };
  build(rt, weeks);
  EXPECT_DOUBLE_EQ(rt.ui_state.appear_starts.at(element_id("f")), weeks);
  // The float literal matters: 0.12f differs from the double 0.12 by about 2.7e-9, which at this
  // size is more than the four representable steps EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(rt.ui_state.animate_until, weeks + 0.12f);
  EXPECT_TRUE(is_animating(rt.ui_state, weeks + 0.06));
  EXPECT_FALSE(is_animating(rt.ui_state, weeks + 0.13));
}

}  // namespace
}  // namespace ui::runtime
