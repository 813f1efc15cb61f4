#pragma once
// The client's runtime driven headless with real input events, as the window layer would hand
// them over: a press is found by an element's id in the hit records of the frame on screen,
// never by fixed cells.
//
//   RuntimeScreen screen(state);          // a runtime around the state, past every entry animation
//   RuntimeScreen screen(state, {120, 40}, 2);   // the same after two frames only
//   screen.click(element_id("strategies", "row", 0));   // pointer down and up at its centre
//   screen.key(NamedKey::Down);           // a named key without modifiers
//   screen.resize({58, 36});              // the window's size from the next frame on
//   screen.wait(0.5);                     // the user waits: the next frame comes 0.5 s later
//   screen.wheel({5, 5}, 3);              // the wheel, and frames until its scroll settles
//   screen.click_at({12, 4});             // pointer down and up at a cell position
//   screen.watch([](RuntimeScreen& s) {...}) // called after every frame
//   screen.focus()                        // the focused element's id, if any
//   screen.cell_size()                    // device pixels a cell (8 x 16)
//   screen.app()                          // the application state after those frames
//
// Header-only; include it as "support/runtime_screen.h".

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "../../../libs/ui/tests/support/script_app.h"
#include "entry/app.h"
#include "gfx/input.h"
#include "ui/element/id.h"

namespace quarndesk::test {

class RuntimeScreen {
 public:
  // `settle` idle frames first: the default outlasts every entry animation; a test that only
  // presses keys and clicks by the records on screen may take fewer.
  explicit RuntimeScreen(state::AppState s, gfx::Vec2 viewport = {120, 40}, int settle = 60)
      : rt_(std::move(s)), viewport_(viewport) {
    for (int i = 0; i < settle; ++i) frame();
  }

  // One frame with these events (none: an idle frame); then the watcher, when one is set.
  void frame(std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in = ui::test::at(t_, viewport_);
    in.events = std::move(events);
    last_ = t_;
    t_ += 1.0 / 60.0;
    rt_.frame(in);
    if (watcher_) watcher_(*this);
  }
  // Called after every frame from now on (none: no longer).
  void watch(std::function<void(RuntimeScreen&)> watcher) { watcher_ = std::move(watcher); }

  // Pointer down and up at the centre of the element's hit record, in one frame; false (and a
  // test failure) when the frame on screen has no such record.
  bool click(ui::element::ElementId id) {
    for (const auto& r : rt_.hit_records) {
      if (r.id != id) continue;
      const gfx::Vec2 at{r.rect.x + r.rect.w / 2, r.rect.y + r.rect.h / 2};
      frame({gfx::window::ev::PointerDown{at}, gfx::window::ev::PointerUp{at}});
      return true;
    }
    ADD_FAILURE() << "no element " << id << " on screen";
    return false;
  }

  void key(gfx::window::NamedKey k) { frame({gfx::window::ev::Key{{k, 0}, {}}}); }

  // Pointer down and up at `at` (cells), in one frame.
  void click_at(gfx::Vec2 at) { frame({gfx::window::ev::PointerDown{at}, gfx::window::ev::PointerUp{at}}); }

  // The wheel at `at`, `lines` cells down (negative: up), then frames a tenth of a second apart
  // until the scroll it started has settled (at most five).
  void wheel(gfx::Vec2 at, float lines) {
    frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, at, {0, lines}}});
    for (int i = 0; i < 5 && !rt_.ui_state.scroll_targets.empty(); ++i) {
      wait(0.1 - 1.0 / 60.0);
      frame();
    }
  }

  // The user waits: the clock moves on by `seconds` before the next frame (no frame runs).
  void wait(double seconds) { t_ += seconds; }
  // The time the next frame runs at, and the time the last one ran at, seconds since start.
  double time() const { return t_; }
  double last_frame_time() const { return last_; }

  // The window's new size, from the next frame on.
  void resize(gfx::Vec2 viewport) { viewport_ = viewport; }
  gfx::Vec2 viewport() const { return viewport_; }
  // Device pixels a cell in every frame.
  gfx::Vec2 cell_size() const { return ui::test::at(0).cell_size; }

  std::optional<ui::element::ElementId> focus() const { return rt_.ui_state.focus; }
  const state::AppState& app() const { return rt_.app; }
  ClientRuntime& runtime() { return rt_; }

 private:
  ClientRuntime rt_;
  gfx::Vec2 viewport_;
  double t_ = 0.0;
  double last_ = 0.0;
  std::function<void(RuntimeScreen&)> watcher_;
};

}  // namespace quarndesk::test
