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
//   screen.focus()                        // the focused element's id, if any
//   screen.app()                          // the application state after those frames
//
// Header-only; include it as "support/runtime_screen.h".

#include <gtest/gtest.h>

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

  // One frame with these events (none: an idle frame).
  void frame(std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in = ui::test::at(t_, viewport_);
    in.events = std::move(events);
    t_ += 1.0 / 60.0;
    rt_.frame(in);
  }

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

  // The window's new size, from the next frame on.
  void resize(gfx::Vec2 viewport) { viewport_ = viewport; }
  gfx::Vec2 viewport() const { return viewport_; }

  std::optional<ui::element::ElementId> focus() const { return rt_.ui_state.focus; }
  const state::AppState& app() const { return rt_.app; }
  ClientRuntime& runtime() { return rt_; }

 private:
  ClientRuntime rt_;
  gfx::Vec2 viewport_;
  double t_ = 0.0;
};

}  // namespace quarndesk::test
