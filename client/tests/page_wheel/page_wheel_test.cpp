// The mouse wheel scrolls the client's own containers through the UI runtime: a wheel turned
// over a long strategies list moves what lies under the pointer, frame by frame, until it rests.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "entry/app.h"
#include "state/state.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

// The number is padded to three digits because the test looks rows up by substring: unpadded, a
// search for strategy-3 would also hit strategy-30. Up to 999 the names have equal length, so none
// is contained in another.
api::StrategyOverview overview(int i) {
  api::StrategyOverview o;
  char name[32];
  std::snprintf(name, sizeof name, "strategy-%03d", i);
  o.name = name;
  o.type = "intraday";
  o.status = "running";
  return o;
}

TEST(PageWheel, WheelOverALongListScrollsIt) {
  state::AppState s = test::signed_in();
  s.page = state::Page::Strategies;
  std::vector<api::StrategyOverview> list;
  for (int i = 0; i < 200; ++i) list.push_back(overview(i));
  s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  ClientRuntime rt(std::move(s));
  double t = 0.0;
  // Draws one frame and returns its text rows. Each call moves the clock on by a sixtieth of a
  // second, so animations advance by the number of calls and not by real time.
  auto frame = [&](std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in;
    in.time = t;
    in.viewport = {120, 40};
    in.cell_size = {8, 16};
    in.events = events;
    t += 1.0 / 60.0;
    gfx::SharedScene scene = rt.frame(in);
    return test::grid(*scene, 120, 40);
  };
  for (int i = 0; i < 60; ++i) frame();  // past every entry animation
  auto shows = [](const std::vector<std::string>& grid, std::string_view text) {
    for (const auto& line : grid)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  // The first row has to be on screen before the wheel turns, or its absence afterwards would
  // prove nothing.
  const std::vector<std::string> before = frame();
  ASSERT_TRUE(shows(before, "strategy-000"));

  frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, {60, 25}, {0, 6}}});
  EXPECT_FALSE(rt.ui_state.scroll_targets.empty()) << "the wheel reached a scroll container";
  int frames = 0;
  // A reused frame is the sign that nothing moves any more. The cap of 200 frames, about 3.3
  // seconds of the test's clock, turns a scroll that never settles into a failure instead of a
  // hang.
  while (!rt.last_frame().reused && frames < 200) {
    frame();
    ++frames;
  }
  EXPECT_LT(frames, 200) << "the scroll comes to rest";
  bool moved = false;
  // One container at 5 cells or more is enough; the threshold sits one cell below the 6 asked for.
  for (const auto& [id, offset] : rt.ui_state.scroll_offsets) moved = moved || offset.y >= 5.0f;
  EXPECT_TRUE(moved) << "a container moved by the wheel's 6 cells";
  const std::vector<std::string> after = frame();
  EXPECT_FALSE(shows(after, "strategy-000")) << "the first rows went up out of sight";
  EXPECT_TRUE(shows(after, "strategy-033")) << "and later ones came into view";
}

}  // namespace
}  // namespace quarndesk
