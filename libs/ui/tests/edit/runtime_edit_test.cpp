// End to end through the runtime: a text input whose application stores what it is sent. Typed
// characters arrive through on_change, the view shows them, and the caret stays where the edit
// put it across the rebuilds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scene_grid.h"
#include "ui/runtime/runtime.h"

namespace ui::test {
namespace {

struct Action {
  std::string text;
};
struct State {
  std::uint64_t revision = 0;
  std::string name = "ab";
  std::vector<std::string> received;
  std::vector<gfx::window::WindowCommand> commands;
};
struct App {
  using State = test::State;
  using Action = test::Action;
  static bool dispatch_action(State& s, Action a) {
    s.received.push_back(a.text);
    s.name = a.text;
    ++s.revision;
    return false;
  }
  static bool update(State&, float) { return false; }
  static element::Element<Action> view(const State& s, element::Arena& a, float, float, const runtime::Theme&) {
    using namespace element;
    return column<Action>(a).padding(Padding::all(1)).child(
        text_input<Action>(a, s.name, [](std::string t) { return Action{std::move(t)}; })
            .id("name")
            .width(SizeSpec::fixed(20)));
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

using gfx::window::InputEvent;
namespace ev = gfx::window::ev;

gfx::SharedScene frame(runtime::Runtime<App>& rt, std::vector<InputEvent> events, float& t) {
  gfx::window::FrameInput in;
  in.viewport = {30, 4};
  t += 1.0f / 60.0f;
  in.time = t;
  in.events = events;
  return rt.frame(in);
}

TEST(RuntimeEdit, TypedCharactersReachTheApplicationAndTheCaretSurvivesRebuilds) {
  runtime::Runtime<App> rt{State{}};
  float t = 0;
  frame(rt, {}, t);
  const element::ElementId id = element::element_id("name");
  // Click between 'a' and 'b', then type: every character is its own event with a rebuild after it.
  frame(rt, {ev::PointerDown{{4.2f, 1.5f}}, ev::PointerUp{{4.2f, 1.5f}}}, t);
  EXPECT_EQ(rt.ui_state.focus, id);
  EXPECT_EQ(rt.ui_state.carets[id], 1u);
  gfx::SharedScene scene = frame(rt, {ev::Char{{}, U'x'}, ev::Char{{}, U'y'}}, t);
  EXPECT_EQ(rt.app.received, (std::vector<std::string>{"axb", "axyb"}));
  EXPECT_EQ(rt.ui_state.carets[id], 3u);
  ASSERT_TRUE(scene);
  EXPECT_EQ(test::text_grid(*scene, 30, 4)[1].substr(0, 10), "...axyb...");
  // A later frame without input keeps it; a value the application replaces moves it to the end.
  frame(rt, {}, t);
  EXPECT_EQ(rt.ui_state.carets[id], 3u);
  rt.app.name = "reset";
  ++rt.app.revision;
  frame(rt, {}, t);
  EXPECT_EQ(rt.ui_state.carets[id], 5u);
}

}  // namespace
}  // namespace ui::test
