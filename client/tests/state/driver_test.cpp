// Driving the client frame by frame through the UI runtime.

#include <gtest/gtest.h>

#include <vector>

#include "state/state.h"
#include "support/driver.h"

namespace quarndesk::state {
namespace {

using gfx::window::WindowCommand;
using ui::element::WindowCode;

// Wraps a general action into the Action that frame() takes, so the lists below stay short.
Action general(GeneralAction a) { return Action{std::move(a)}; }

// The sign-in screen of a start without a saved session: nothing on it moves by itself.
AppState sign_in_screen() {
  AppState s = default_app_state();
  s.login = LoginForm{};
  return s;
}

// The quit is counted as dispatched: the theme toggle is 1, the quit is 2, and the help toggle
// behind it is not reached.
TEST(Driver, AQuitEndsTheFrameAndDropsTheRest) {
  Driver d(default_app_state());
  FrameReport r = d.frame(0.5f, {general(general::ToggleTheme{}), general(general::Quit{}),
                                 general(general::ToggleHelp{})});
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(r.dispatched, 2u);
  EXPECT_TRUE(d.state().light_theme);
  EXPECT_FALSE(d.state().show_help) << "actions after the quit are dropped";
  EXPECT_EQ(d.state().frame_time, 0.0f) << "no update after a quit";
  EXPECT_FALSE(d.built_revision());
  EXPECT_TRUE(d.ended());

  // The end is lasting: a further frame reports the quit again and dispatches nothing.
  FrameReport later = d.frame(1.0f, {general(general::ToggleHelp{})});
  EXPECT_TRUE(later.quit);
  EXPECT_EQ(later.dispatched, 0u);
  EXPECT_FALSE(d.state().show_help);
}

TEST(Driver, WindowCodesBecomeCommandsTakenAfterTheActionsAndCloseQuits) {
  Driver d(sign_in_screen());
  FrameReport r = d.frame(0.0f, {general(general::Window{WindowCode::Maximise}),
                                 general(general::Window{WindowCode::Drag}),
                                 general(general::Window{WindowCode::Minimise})});
  EXPECT_FALSE(r.quit);
  ASSERT_EQ(r.commands.size(), 5u) << "the state's three, then the runtime's cursor and input-method requests";
  // The kinds come out as 2, 0, 1 for Maximise, Drag, Minimise, so the commands keep the order of
  // the actions. Comparing them as numbers also pins the enumerators' values.
  EXPECT_EQ(static_cast<int>(r.commands[0].kind), 2);
  EXPECT_EQ(static_cast<int>(r.commands[1].kind), 0);
  EXPECT_EQ(static_cast<int>(r.commands[2].kind), 1);
  EXPECT_EQ(r.commands[3].kind, gfx::window::WindowCommand::Kind::SetCursor);
  EXPECT_EQ(r.commands[4].kind, gfx::window::WindowCommand::Kind::ImeAllowed);
  EXPECT_TRUE(d.state().window_commands.empty()) << "the runtime takes the whole list";
  // An idle frame brings no commands at all, so the cursor and input-method requests are not
  // repeated while nothing changes.
  EXPECT_TRUE(d.frame(0.1f).commands.empty());

  // The Minimise comes before the Close, yet it is lost with the rest of the frame.
  FrameReport close =
      d.frame(0.2f, {general(general::Window{WindowCode::Minimise}), general(general::Window{WindowCode::Close})});
  EXPECT_TRUE(close.quit);
  EXPECT_TRUE(close.commands.empty()) << "a quit ends the frame before the state's commands are taken";
}

TEST(Driver, TheViewIsRebuiltWhenTheRevisionMovesAndTheUpdateSeesTheFrameTime) {
  Driver d(sign_in_screen());
  FrameReport first = d.frame(0.0f);
  EXPECT_TRUE(first.rebuilt) << "the first frame always builds a view";
  // No action and nothing moving by itself leaves the revision alone, so the view already built is
  // kept. This is why the test starts from the sign-in screen.
  EXPECT_FALSE(d.frame(0.1f).rebuilt);
  FrameReport changed = d.frame(0.2f, {general(general::ToggleHelp{})});
  EXPECT_TRUE(changed.rebuilt);
  EXPECT_EQ(d.built_revision(), d.state().revision);
  EXPECT_FLOAT_EQ(d.state().frame_time, 0.2f);
  EXPECT_FALSE(d.frame(0.3f).rebuilt);
}

}  // namespace
}  // namespace quarndesk::state
