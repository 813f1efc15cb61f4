// A new runtime around a small test application: every field at its initial value, the first
// frames it builds, the palette it hands the view, and the order in which messages, the update
// and window commands pass through a frame.

#include "ui/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui::runtime {
namespace {

using gfx::window::WindowCommand;

// Owns a text, so a message copied shallowly would show.
struct TestAction {
  std::string text;
};

struct TestState {
  // Grows by one per dispatched action and stays put in update(), so three messages leave it at 3.
  // The runtime reads it through revision() and keeps the value it last built in built_revision.
  std::uint64_t revision = 0;
  bool light = false;
  // Filled by dispatch_action and drained by the runtime, which is why window_commands() hands out
  // a mutable reference.
  std::vector<WindowCommand> commands;
  std::vector<std::string> log;  // actions in the order received, and "update <t>"
  bool quit_in_update = false;
  struct ViewCall {
    float w, h;
    // Kept as an address so a test can tell a lent palette from a copy. The background beside it
    // is a copy, because a later build may refill the palette behind this pointer.
    const Theme* theme;
    gfx::Rgba background;
  };
  // Mutable because view() receives a const state but still has to record each call.
  mutable std::vector<ViewCall> views;
};

struct TestApp {
  using State = TestState;
  using Action = TestAction;

  // The revision rises for every action, even one without another effect such as "a", and also for
  // "quit". Only "quit" returns true, which ends the frame.
  static bool dispatch_action(State& s, Action a) {
    s.log.push_back(a.text);
    ++s.revision;
    if (a.text == "theme") s.light = !s.light;
    if (a.text == "minimise") s.commands.push_back(WindowCommand::minimize());
    if (a.text == "drag") s.commands.push_back(WindowCommand::drag_window());
    return a.text == "quit";
  }
  static bool update(State& s, float t) {
    // std::to_string prints six decimals, so a time of 0.1f is logged as "update 0.100000". The
    // revision is left alone here, so an update by itself does not force a build.
    s.log.push_back("update " + std::to_string(t));
    return s.quit_in_update;
  }
  static element::Element<Action> view(const State& s, element::Arena& arena, float w, float h, const Theme& theme) {
    s.views.push_back({w, h, &theme, theme.background});
    // Three elements without explicit ids. The last test in this file counts on exactly these
    // three entries in seen_ids.
    return element::column<Action>(arena)
        .child(element::text<Action>(arena, "hello"))
        .child(element::button<Action>(arena, "ok", Action{"ok"}));
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State& s) { return s.light; }
};
// Checks the concept before the explicit instantiation below, so a hook with the wrong signature
// is reported here and not deep inside the runtime.
static_assert(Application<TestApp>);

}  // namespace

// Every member compiles for the test application.
template class Runtime<TestApp>;

namespace {

using TestRuntime = Runtime<TestApp>;

// Assigning a fresh input between frames also drops the events and commands of the previous one,
// so in.commands holds what a single frame sent.
gfx::window::FrameInput input_at(float t, gfx::Vec2 viewport = {120, 40}) {
  gfx::window::FrameInput in;
  in.time = t;
  in.viewport = viewport;
  return in;
}

TEST(RuntimeNew, EveryFieldStartsAtItsInitialValue) {
  TestState state;
  state.revision = 7;
  state.log.push_back("before");
  TestRuntime rt(std::move(state));
  EXPECT_EQ(rt.app.revision, 7u) << "the state is moved in as it was";
  EXPECT_EQ(rt.app.log, std::vector<std::string>{"before"});
  EXPECT_FALSE(rt.has_frame);
  // Equal to the revision of a default TestState, so comparing revisions alone could not tell that
  // nothing has been built yet. The next test covers that case.
  EXPECT_EQ(rt.built_revision, 0u);
  EXPECT_EQ(rt.ime_state.wanted, ImeState::Wanted::NeverRequested);
  EXPECT_TRUE(rt.hit_records.empty());
  EXPECT_TRUE(rt.focus_order.empty());
  EXPECT_TRUE(rt.spare_commands.empty());
  EXPECT_EQ(rt.cached_scene, nullptr);
  EXPECT_EQ(rt.last_viewport, (gfx::Vec2{0, 0}));
  EXPECT_TRUE(rt.animating);
  EXPECT_EQ(rt.arena.live_elements(), 0u);

  const UiState& s = rt.ui_state;
  // The operands are joined with ||, so a single field that starts out set fails the whole line.
  EXPECT_FALSE(s.focus || s.notified_focus || s.hovered || s.pressed || s.held_scroll || s.layout_cells);
  EXPECT_FALSE(s.press_state || s.selected_text || s.selection || s.pointer || s.drag_image || s.drag_image_owner);
  EXPECT_FALSE(s.wheel_latch.latched);
  EXPECT_EQ(s.drag_state.phase, DragState::Phase::Idle);
  EXPECT_EQ(s.scrollbar_drag.axis, 2) << "no axis";
  EXPECT_EQ(s.swipe.state, 2) << "idle";
  EXPECT_TRUE(s.focus_history.empty());
  EXPECT_EQ(s.layout_memo.size(), 0u);
  EXPECT_TRUE(s.carets.empty() && s.anchors.empty() && s.shown_texts.empty() && s.scroll_offsets.empty() &&
              s.scrolled_now.empty() && s.focus_tokens.empty() && s.notified_scroll.empty() &&
              s.appear_starts.empty() && s.hover_amounts.empty() && s.scroll_targets.empty() &&
              s.scroll_velocities.empty() && s.scroll_max.empty() && s.rect_transitions.empty() &&
              s.exit_candidates.empty() && s.exit_ghosts.empty() && s.seen_ids.empty());
  EXPECT_EQ(s.ime_serial, 0u);
  EXPECT_EQ(s.palette, dark_theme());
  EXPECT_EQ(s.now, 0.0f);
  EXPECT_EQ(s.last_build_time, 0.0f);
  EXPECT_EQ(s.frame_dt, 0.0f);
  EXPECT_EQ(s.animate_until, 0.0f);
  EXPECT_FALSE(s.copy_requested || s.continuous_redraw);
  // One grid cell of 8 x 4 with nothing in it: a pointer before the first build finds nothing.
  EXPECT_EQ(s.hit_grid.cols(), 1u);
  EXPECT_EQ(s.hit_grid.rows(), 1u);
  EXPECT_EQ(s.hit_grid.cell_width(), 8.0f);
  EXPECT_EQ(s.hit_grid.cell_height(), 4.0f);
  // The point {1, 1} lies inside the only cell, so the null result comes from the empty records
  // and not from a position off the grid.
  EXPECT_EQ(s.hit_grid.records_at(std::span<const HitRecord<TestAction>>(rt.hit_records), {1, 1}).next(), nullptr);
}

// Each step changes one thing against the frame before it: the time alone reuses the scene, while
// a new viewport or a running animation builds.
TEST(RuntimeNew, TheFirstFrameBuildsThenAnIdleFrameReusesTheScene) {
  TestRuntime rt{TestState{}};
  auto in = input_at(0.0f);
  gfx::SharedScene first = rt.frame(in);
  ASSERT_TRUE(first) << "revision 0 and no input still build";
  EXPECT_EQ(rt.last_frame().builds, 1u);
  EXPECT_EQ(first->background, dark_theme().background);
  EXPECT_TRUE(rt.has_frame);
  EXPECT_FALSE(rt.animating) << "the build found nothing moving";
  EXPECT_EQ(rt.last_viewport, (gfx::Vec2{120, 40}));

  in = input_at(0.1f);
  EXPECT_EQ(rt.frame(in), first) << "the very same shared scene";
  EXPECT_TRUE(rt.last_frame().reused);
  EXPECT_EQ(rt.last_frame().builds, 0u);
  EXPECT_EQ(rt.app.views.size(), 1u) << "a reused frame calls no view";
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"update 0.000000", "update 0.100000"}))
      << "the update runs every frame";

  in = input_at(0.2f, {120.1f, 40});
  EXPECT_NE(rt.frame(in), first) << "a viewport changed by a fraction of a cell builds";
  EXPECT_EQ(rt.app.views.back().w, 120.1f);

  // Viewport and revision stay as they were, so this entry is the only reason for the build at
  // 0.3. No element of the view has id 5, so that build removes the entry and the frame at 0.4 can
  // reuse its scene.
  rt.ui_state.hover_amounts[5] = 0.5f;  // a highlight still fading
  in = input_at(0.3f, {120.1f, 40});
  gfx::SharedScene fading = rt.frame(in);
  EXPECT_EQ(rt.last_frame().builds, 1u);
  in = input_at(0.4f, {120.1f, 40});
  EXPECT_EQ(rt.frame(in), fading) << "the build dropped the entry of an element it did not paint";
}

TEST(RuntimeNew, TheViewGetsTheViewportAndThePaletteOfTheThemeFlag) {
  TestState light;
  light.light = true;
  TestRuntime rt(std::move(light));
  EXPECT_EQ(rt.ui_state.palette, dark_theme()) << "refilled by the first build, not before";
  auto in = input_at(0.0f, {80, 25});
  gfx::SharedScene s = rt.frame(in);
  ASSERT_EQ(rt.app.views.size(), 1u);
  EXPECT_EQ(rt.app.views[0].w, 80.0f);
  EXPECT_EQ(rt.app.views[0].h, 25.0f);
  EXPECT_EQ(rt.app.views[0].theme, &rt.ui_state.palette) << "lent, not copied";
  EXPECT_EQ(rt.app.views[0].background, light_theme().background);
  // Pins the colour itself. The comparison with light_theme() above would still pass if that
  // function returned something else.
  EXPECT_EQ(s->background, (gfx::Rgba{0.96f, 0.96f, 0.97f, 1.0f}));

  in = input_at(0.1f, {80, 25});
  // The action flips light from true to false, so this frame goes back to the dark palette.
  s = rt.frame_with(in, {TestAction{"theme"}});
  EXPECT_EQ(s->background, (gfx::Rgba{0.05f, 0.055f, 0.08f, 1.0f})) << "the next build after the toggle";
  // With cells of 8 x 4, a viewport of 80 x 25 gives 80 / 8 = 10 columns and 25 / 4 = 6.25,
  // rounded up to 7 rows, so the last partial row is covered too.
  EXPECT_EQ(rt.ui_state.hit_grid.cols(), 10u) << "the grid is rebuilt over the build's viewport";
  EXPECT_EQ(rt.ui_state.hit_grid.rows(), 7u);
}

TEST(RuntimeNew, MessagesGoToTheDispatcherInOrderThenABuildThenTheUpdate) {
  TestRuntime rt{TestState{}};
  auto in = input_at(0.5f);
  rt.frame_with(in, {TestAction{"a"}, TestAction{"minimise"}, TestAction{"drag"}});
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"a", "minimise", "drag", "update 0.500000"}));
  EXPECT_EQ(rt.last_frame().dispatched, 3u);
  EXPECT_EQ(rt.last_frame().builds, 2u) << "one after the event's messages, one for the frame";
  // Three actions raised the revision from 0 to 3 and the update added nothing, so the last build
  // saw 3.
  EXPECT_EQ(rt.built_revision, 3u);
  // On this first frame the runtime adds two commands of its own, the cursor and the input method
  // setting, after the two that the actions queued.
  ASSERT_EQ(in.commands.size(), 4u) << "the application's commands go to the window, in order, then the runtime's";
  EXPECT_EQ(in.commands[0], WindowCommand::minimize());
  EXPECT_EQ(in.commands[1], WindowCommand::drag_window());
  EXPECT_EQ(in.commands[2], WindowCommand::set_cursor(gfx::window::CursorKind::Default));
  EXPECT_EQ(in.commands[3], WindowCommand::ime_allowed(false));
  EXPECT_TRUE(rt.app.commands.empty()) << "taken out of the state";
}

// A quit can come from a message or from the update. Either way frame() returns a null scene, so a
// caller has to check for it before drawing.
TEST(RuntimeNew, AQuittingMessageEndsTheFrameAtOnce) {
  TestRuntime rt{TestState{}};
  auto in = input_at(0.0f);
  EXPECT_EQ(rt.frame_with(in, {TestAction{"minimise"}, TestAction{"quit"}, TestAction{"after"}}), nullptr);
  EXPECT_TRUE(rt.last_frame().quit);
  // The quitting message itself is counted: "minimise" and "quit" make 2, and "after" is never
  // handed over.
  EXPECT_EQ(rt.last_frame().dispatched, 2u);
  EXPECT_EQ(rt.last_frame().builds, 0u);
  EXPECT_EQ(rt.app.log, (std::vector<std::string>{"minimise", "quit"})) << "no later message, no update";
  EXPECT_TRUE(in.commands.empty()) << "commands still in the state are not taken on a quit";

  TestState quitting;
  quitting.quit_in_update = true;
  TestRuntime ends(std::move(quitting));
  in = input_at(0.0f);
  EXPECT_EQ(ends.frame(in), nullptr) << "the update can ask to quit too";
  // Without messages the update runs before the frame's only build, so quitting there leaves no
  // frame behind.
  EXPECT_FALSE(ends.has_frame);
}

TEST(RuntimeNew, AnEventWithoutMessagesDispatchesNothingButKeepsTheFrameFromReusing) {
  TestRuntime rt{TestState{}};
  auto in = input_at(0.0f);
  rt.frame(in);
  in = input_at(0.1f);
  rt.frame(in);
  // Needs a name of its own: in.events is a span that owns nothing, so the event has to live until
  // frame() returns.
  const gfx::window::InputEvent down = gfx::window::ev::PointerDown{{1, 1}};
  in = input_at(0.2f);
  in.events = std::span<const gfx::window::InputEvent>(&down, 1);
  // Taken before the call, since the frame may replace cached_scene.
  gfx::SharedScene before = rt.cached_scene;
  EXPECT_NE(rt.frame(in), before);
  EXPECT_EQ(rt.last_frame().dispatched, 0u);
  EXPECT_EQ(rt.last_frame().builds, 1u) << "no build for the event itself, one for the frame";
}

}  // namespace
}  // namespace ui::runtime

namespace ui::runtime {
namespace {

// Fills the state by hand with ids that the view never paints, then runs one build. Focus has a
// history to fall back on, 2 and then 1, but neither is painted, so it ends up empty instead of
// moving to an earlier element.
TEST(RuntimeNew, ABuildThatPaintsNoIdDropsFocusPressHoverAndEveryPerElementEntry) {
  TestRuntime rt{TestState{}};
  UiState& s = rt.ui_state;
  s.focus = 9;
  s.focus_history = {1, 2, 9};
  s.pressed = 3;
  s.hovered = 4;
  s.carets[9] = 2;
  s.scroll_offsets[7] = {0, 3};
  s.notified_scroll[7] = {};
  s.appear_starts[1] = 0.5f;
  auto in = input_at(0.0f);
  rt.frame(in);
  EXPECT_FALSE(s.focus);
  EXPECT_TRUE(s.focus_history.empty()) << "no earlier focus is present either";
  EXPECT_FALSE(s.pressed || s.hovered);
  EXPECT_TRUE(s.carets.empty() && s.scroll_offsets.empty() && s.notified_scroll.empty() && s.appear_starts.empty());
  EXPECT_EQ(s.seen_ids.size(), 3u) << "only what this build painted: the column, its text and its button";
  // Guards the checks above: if a painted element happened to get one of these ids, its entries
  // would rightly survive the build.
  for (ElementId stale : {1, 2, 3, 4, 7, 9}) EXPECT_FALSE(s.seen_ids.contains(static_cast<ElementId>(stale)));
}

}  // namespace
}  // namespace ui::runtime
