// The runtime's frame build lowers the application's view: its scene shows the tree, and the
// next frame's dispatch has the hit records and focus order of what was painted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scene_grid.h"
#include "ui/runtime/runtime.h"

namespace ui::runtime {
namespace {

// The equality lets the test compare a record's press action with the expected one.
struct Action {
  std::string text;
  friend bool operator==(const Action&, const Action&) = default;
};
struct State {
  std::uint64_t revision = 0;
  std::vector<gfx::window::WindowCommand> commands;
};
// The smallest application the runtime accepts here: its hooks are static and take the state as an
// argument, so the runtime holds the one State there is.
struct App {
  using State = runtime::State;
  using Action = runtime::Action;
  static bool dispatch_action(State& s, Action) {
    ++s.revision;
    return false;
  }
  static bool update(State&, float) { return false; }
  // Ignores the state, the size and the theme, so each frame gives the same tree. The button alone
  // has an id of its own, by which the test finds it again.
  static element::Element<Action> view(const State&, element::Arena& a, float, float, const Theme&) {
    using namespace element;
    return column<Action>(a)
        .padding(Padding::all(1))
        .child(text<Action>(a, "Strategies"))
        .child(button<Action>(a, "start", Action{"start"}).id("start"));
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

// Runs one frame and follows the button through what it leaves behind: its label in the scene, its
// hit record, its focus entry, its seen id and its place in the hit grid.
TEST(RuntimeLowering, TheFrameBuildDrawsTheViewAndKeepsItsHitRecords) {
  Runtime<App> rt{State{}};
  gfx::window::FrameInput in;
  in.viewport = {16, 4};
  in.time = 0.5f;
  gfx::SharedScene scene = rt.frame(in);
  ASSERT_TRUE(scene);
  EXPECT_EQ(test::text_grid(*scene, 16, 4), (std::vector<std::string>{
                                                "................",
                                                ".Strategies.....",
                                                "...start........",
                                                "................",
                                            }));
  // The dark background follows from light_theme returning false.
  EXPECT_EQ(scene->background, dark_theme().background);
  ASSERT_EQ(rt.hit_records.size(), 2u);
  EXPECT_EQ(rt.hit_records[1].id, element::element_id("start"));
  EXPECT_EQ(rt.hit_records[1].press, Action{"start"});
  ASSERT_EQ(rt.focus_order.size(), 1u);
  EXPECT_EQ(rt.focus_order[0].id, element::element_id("start"));
  EXPECT_TRUE(rt.ui_state.seen_ids.contains(element::element_id("start")));
  // The point is the middle of column 3, row 2, where the "s" of "start" is drawn. The title's
  // record is one row higher, so the button is the one to be found.
  auto under = rt.ui_state.hit_grid.records_at(std::span<const HitRecord<Action>>(rt.hit_records), {3.5f, 2.5f});
  const HitRecord<Action>* top = under.next();
  ASSERT_NE(top, nullptr) << "the hit grid is built over the painted records";
  EXPECT_EQ(top->id, element::element_id("start"));
}

}  // namespace
}  // namespace ui::runtime
