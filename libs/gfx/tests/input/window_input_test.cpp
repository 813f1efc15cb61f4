/*
 * Sends made-up shell events through handle_window_input and checks the state, input queue, pacing
 * state and window calls that result. Handler owns these and passes the same ones along for one
 * event after another, so a modifier change fed first still applies to keys fed later. Zoom
 * shortcuts are consumed, other input is translated into queue entries, and queued input also acts
 * on the pacing deadline. The clock stands still at a fixed instant, so deadlines can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/input.h"

namespace gfx::window {
namespace {

namespace sh = shell;
using pacing::Instant;
using std::chrono::milliseconds;

const Instant kStart = Instant{} + std::chrono::hours(1000);

// Records the set_ime_allowed calls in order, so a test can check both their number and their
// values. The scale is the factor that a zoom reset multiplies with the configured zoom.
class FakeWindow : public sh::ShellWindow {
 public:
  explicit FakeWindow(double scale = 1.0) : scale_(scale) {}
  void set_ime_allowed(bool allowed) override { ime_calls.push_back(allowed); }
  double scale_factor() const override { return scale_; }
  std::vector<bool> ime_calls;

 private:
  double scale_;
};

// The logical character is the one with modifiers applied, the bare one is without them: Shift on
// a key that gives = alone is key("+", "=").
sh::WindowEvent key(const std::string& logical, const std::string& bare, bool repeat = false) {
  return sh::KeyboardInput{sh::ButtonState::Pressed, repeat, sh::Key::character(logical), logical,
                           sh::Key::character(bare)};
}
// The event carries the full set of modifiers, not a change to it: a flag left false counts as
// released, so mods(false, false, true) ends a held Alt.
sh::WindowEvent mods(bool control, bool alt, bool shift, bool super = false) {
  return sh::ModifiersChanged{{control, alt, shift, super}};
}

// The handler's input side, with an idle pacing state and a window unless told otherwise.
struct Handler {
  InputState state;
  InputQueue queue;
  pacing::PacingState pacing = pacing::make_pacing_state(kStart);
  FakeWindow window{1.0};
  bool with_window = true;
  std::optional<float> config_zoom;
  // Declared after pacing, so the initialiser of pacing could not read it; the deadline is
  // therefore set in the constructor body, once both members exist.
  Instant now = kStart + milliseconds(1000);
  // One entry per event fed, modifier changes included, so back() is the answer to the last event.
  std::vector<bool> redraws;

  Handler() { pacing.deadline = now + milliseconds(200); }  // idle: next frame far away

  // with_window is read again for each event, so a test may take the window away between two calls
  // while the rest of the state carries on.
  void feed(const std::vector<sh::WindowEvent>& events) {
    for (const sh::WindowEvent& e : events)
      redraws.push_back(handle_window_input(state, e, queue, pacing, now,
                                            with_window ? &window : nullptr, config_zoom));
  }
};

TEST(WindowInput, ZoomKeysChangeTheLevelAndNeverReachTheUi) {
  struct Case {
    std::string name;
    ZoomLevel start;
    bool set_by_keys;
    std::vector<sh::WindowEvent> events;
    ZoomLevel expected;
    bool expected_set_by_keys;
  };
  // Levels count quarter steps, so 4 is a scale of 1, and they stay within 4 and 24. A fresh press
  // at a limit still marks the level as set by keys, while a repeat leaves both the level and the
  // mark as they were. The reset clears the mark.
  const std::vector<Case> cases = {
      {"ctrl + zooms in", 4, false, {mods(true, false, false), key("+", "+")}, 5, true},
      {"ctrl = zooms in", 4, false, {mods(true, false, false), key("=", "=")}, 5, true},
      {"ctrl shift = zooms in where + is shift =", 6, false,
       {mods(true, false, true), key("+", "=")}, 7, true},
      {"ctrl - zooms out", 6, false, {mods(true, false, false), key("-", "-")}, 5, true},
      {"super - zooms out", 6, false, {mods(false, false, false, true), key("-", "-")}, 5, true},
      {"in at the top stays", 24, false, {mods(true, false, false), key("+", "+")}, 24, true},
      {"out at the bottom stays", 4, false, {mods(true, false, false), key("-", "-")}, 4, true},
      {"repeat changes nothing", 8, false, {mods(true, false, false), key("+", "+", true)}, 8, false},
      {"repeat of zoom out changes nothing", 8, true, {mods(true, false, false), key("-", "-", true)}, 8, true},
      {"ctrl 0 resets to initial zoom", 12, true, {mods(true, false, false), key("0", "0")}, 5, false},
  };
  // GFX_ZOOM has to be unset, since a valid value there takes precedence over config_zoom and
  // would change what Ctrl+0 gives. Without it, 1.25 times the window scale of 1 is five quarter
  // steps, level 5.
  for (const Case& c : cases) {
    ::unsetenv("GFX_ZOOM");
    Handler h;
    h.config_zoom = 1.25f;
    h.state.zoom = c.start;
    h.state.zoom_set_by_keys = c.set_by_keys;
    h.queue.push_back(ev::PointerDown{{1, 1}});  // earlier input stays
    h.feed(c.events);
    EXPECT_EQ(h.state.zoom, c.expected) << c.name;
    EXPECT_EQ(h.state.zoom_set_by_keys, c.expected_set_by_keys) << c.name;
    EXPECT_EQ(h.queue, (InputQueue{ev::PointerDown{{1, 1}}})) << c.name;
    EXPECT_FALSE(h.redraws.back()) << c.name;
    // Queued input would have pulled this deadline in to one frame interval from now.
    EXPECT_EQ(h.pacing.deadline, h.now + milliseconds(200)) << c.name << ": zoom keys are not input";
  }
}

// The reset works out the initial zoom again at the time of the key press: 1.25 * 2.0 = 2.5 gives
// level 10. Without a window the scale counts as 1, and 1.25 gives level 5.
TEST(WindowInput, ZoomResetUsesTheWindowScale) {
  ::unsetenv("GFX_ZOOM");
  Handler h;
  h.window = FakeWindow(2.0);
  h.config_zoom = 1.25f;
  h.state.zoom = 20;
  h.feed({mods(true, false, false), key("0", "0")});
  EXPECT_EQ(h.state.zoom, 10u);
  h.with_window = false;
  h.state.zoom = 20;
  // No modifier event is needed here: Control is still held from the feed before.
  h.feed({key("0", "0")});
  EXPECT_EQ(h.state.zoom, 5u);
}

TEST(WindowInput, ZoomCharactersWithoutCommandAreTyped) {
  Handler h;
  h.feed({key("+", "+"), mods(false, true, false), key("-", "-")});
  EXPECT_EQ(h.state.zoom, 4u);
  // Alt is not a command key, so the minus is queued as text along with its modifiers, in the
  // order control, alt, shift, super.
  const InputQueue expected = {ev::Char{{}, U'+'}, ev::Char{{false, true, false, false}, U'-'}};
  EXPECT_EQ(h.queue, expected);
  // Other characters with command held are ordinary chords.
  Handler c;
  c.feed({mods(true, false, false), key("c", "c")});
  EXPECT_EQ(c.queue, (InputQueue{ev::Char{{true, false, false, false}, U'c'}}));
}

// Only the last queue entry may be replaced by a new move. Merging across a press would lose the
// position the pointer had before it or put the later move ahead of the press.
TEST(WindowInput, PointerMovesMergeOnlyWithAMoveJustBefore) {
  const sh::WindowEvent down = sh::MouseInput{sh::ButtonState::Pressed, sh::MouseButton::Left};
  struct Case {
    std::string name;
    std::vector<sh::WindowEvent> events;
    InputQueue expected;
  };
  // At the default level 4, one cell is 8 by 16 window units, so a cursor at 24, 48 is at {3, 3}.
  // A button event has no position of its own and takes that of the last move; leaving the window
  // is queued as a move to {-1, -1}.
  const std::vector<Case> cases = {
      {"three moves leave the last",
       {sh::CursorMoved{8, 16}, sh::CursorMoved{16, 32}, sh::CursorMoved{24, 48}},
       {ev::PointerMove{{3, 3}}}},
      {"a move after a press stays",
       {sh::CursorMoved{8, 16}, down, sh::CursorMoved{16, 32}, sh::CursorMoved{24, 48}},
       {ev::PointerMove{{1, 1}}, ev::PointerDown{{1, 1}}, ev::PointerMove{{3, 3}}}},
      {"leaving merges with the move before",
       {sh::CursorMoved{8, 16}, sh::CursorLeft{}},
       {ev::PointerMove{{-1, -1}}}},
      {"touch moves merge too",
       {sh::Touch{sh::TouchPhase::Moved, 8, 16, 0}, sh::Touch{sh::TouchPhase::Moved, 16, 32, 0}},
       {ev::PointerMove{{2, 2}}}},
  };
  for (const Case& c : cases) {
    Handler h;
    h.feed(c.events);
    EXPECT_EQ(h.queue, c.expected) << c.name;
  }
}

// Pressing Alt turns the IME off and ends a running composition; releasing it passes on
// ime_wanted. Only a change of Alt itself makes a call, so the first three modifier events give
// false, then true.
TEST(WindowInput, AltTogglesImeOnTheWindow) {
  Handler h;
  h.state.ime_wanted = true;
  h.feed({sh::ImePreedit{"ka", std::nullopt}});
  EXPECT_TRUE(h.state.composing);
  h.feed({mods(false, true, false)});  // Alt pressed
  EXPECT_TRUE(h.state.alt_held);
  EXPECT_FALSE(h.state.composing);
  h.feed({mods(false, true, true)});  // Shift added, Alt unchanged: no IME call
  h.feed({mods(false, false, true)});  // Alt released
  EXPECT_FALSE(h.state.alt_held);
  EXPECT_EQ(h.window.ime_calls, (std::vector<bool>{false, true}));

  // Released Alt restores exactly what the UI wants.
  h.state.ime_wanted = false;
  // The press still sends false although the UI wants no IME, and the release sends false again,
  // which adds two entries to the record.
  h.feed({mods(false, true, false), mods(false, false, false)});
  EXPECT_EQ(h.window.ime_calls, (std::vector<bool>{false, true, false, false}));
}

TEST(WindowInput, AltWithoutWindowOnlyEndsComposition) {
  Handler h;
  h.with_window = false;
  h.feed({sh::ImePreedit{"ka", std::nullopt}, mods(false, true, false)});
  EXPECT_FALSE(h.state.composing);
  EXPECT_TRUE(h.state.alt_held);
  // The fake window still exists in the handler but was not passed on, so the state changes must
  // happen without it.
  EXPECT_TRUE(h.window.ime_calls.empty());
}

// The flag is worked out afresh from each modifier event: going straight from Super to Control
// keeps it set, and Alt with Shift does not count.
TEST(WindowInput, CommandHeldFollowsControlOrSuper) {
  Handler h;
  h.feed({mods(false, false, false, true)});
  EXPECT_TRUE(h.state.command_held);
  h.feed({mods(true, false, false, false)});
  EXPECT_TRUE(h.state.command_held);
  h.feed({mods(false, true, true, false)});
  EXPECT_FALSE(h.state.command_held);
}

TEST(WindowInput, QueuedInputWakesPacing) {
  Handler h;
  // A cell is 16 by 32 window units at this level, so 32, 64 lands on {2, 2}; at level 4 it would
  // be {4, 4}.
  h.state.zoom = 8;  // translation runs at the handler's zoom
  h.feed({sh::CursorMoved{32, 64}});
  EXPECT_EQ(h.queue, (InputQueue{ev::PointerMove{{2, 2}}}));
  EXPECT_TRUE(h.redraws.back());
  EXPECT_EQ(h.pacing.deadline, h.now + pacing::kFrameInterval);

  // A frame is now due within one interval: more input draws nothing extra.
  h.feed({sh::MouseInput{sh::ButtonState::Pressed, sh::MouseButton::Left}});
  EXPECT_FALSE(h.redraws.back());
  EXPECT_EQ(h.queue.size(), 2u);

  // Events that queue nothing leave pacing alone.
  Handler idle;
  // Any value other than 0 would do: on_input resets the count to 0, so an unchanged 50 shows that
  // it was not called, even for the zoom key.
  idle.pacing.idle_frames = 50;
  idle.feed({sh::Focused{true}, mods(true, false, false), key("=", "=")});
  EXPECT_EQ(idle.redraws, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(idle.pacing.idle_frames, 50u);
}

}  // namespace
}  // namespace gfx::window
