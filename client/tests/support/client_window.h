#pragma once
// The client's runtime driven as a window drives it, without one: each frame gets input events
// (characters, named keys, pointer presses and releases, wheels) at a viewport in cells with
// the window's pixel grid, and the hit records of the frame on screen say where things are.
//
//   ClientWindow w(state);             96 x 36 cells of 10 x 20 pixels: a 960 x 720 window at
//                                      the client's zoom
//   w.frame({events...})               one frame; w.settle() frames until entry animations end
//   w.type("/mom")  w.key(NamedKey::Down)  w.ctrl(U'6')  w.click(id)
//   w.record(id)                       the frame's hit record of an element, or null
//   w.resize(cells)                    the window's new size in cells, from the next frame on
//   w.app()                            the application state inside the runtime
//
// Header only: a .cpp in this folder would make it a test program of its own.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "entry/app.h"
#include "gfx/input.h"

namespace quarndesk::testing {

class ClientWindow {
 public:
  using Record = ui::runtime::HitRecord<state::Action>;

  explicit ClientWindow(state::AppState s, gfx::Vec2 cells = {96.0f, 36.0f}, gfx::Vec2 cell_px = {10.0f, 20.0f})
      : runtime_(std::move(s)), cells_(cells), cell_px_(cell_px) {}

  gfx::SharedScene frame(std::vector<gfx::window::InputEvent> events = {}) {
    gfx::window::FrameInput in;
    in.time = time_;
    in.viewport = cells_;
    in.cell_size = cell_px_;
    in.events = events;
    time_ += 1.0 / 60.0;
    last_ = runtime_.frame(in);
    return last_;
  }
  // Half a second of frames: pages slide in and modals fade in for less.
  void settle() {
    for (int i = 0; i < 30; ++i) frame();
  }

  void type(std::string_view text) {
    std::vector<gfx::window::InputEvent> events;
    for (std::size_t at = 0; at < text.size();) {
      const base::Utf8Step step = base::utf8_next(text, at);
      events.emplace_back(gfx::window::ev::Char{{}, step.scalar});
      at += step.length;
    }
    frame(std::move(events));
  }
  void key(gfx::window::NamedKey k, std::uint8_t function_number = 0) {
    frame({gfx::window::ev::Key{{k, function_number}, {}}});
  }
  void ctrl(char32_t c) { frame({gfx::window::ev::Char{{.command = true}, c}}); }
  // A press and release at the middle of the element's record; false when it has none.
  [[nodiscard]] bool click(ui::element::ElementId id) {
    const Record* r = record(id);
    if (!r) return false;
    const gfx::Vec2 p{r->rect.x + r->rect.w / 2.0f, r->rect.y + r->rect.h / 2.0f};
    frame({gfx::window::ev::PointerDown{p}, gfx::window::ev::PointerUp{p}});
    return true;
  }

  const Record* record(ui::element::ElementId id) const {
    for (const Record& r : runtime_.hit_records) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }

  void resize(gfx::Vec2 cells) { cells_ = cells; }

  state::AppState& app() { return runtime_.app; }
  ClientRuntime& runtime() { return runtime_; }
  const gfx::Scene& scene() const { return *last_; }
  gfx::Vec2 cells() const { return cells_; }
  gfx::Vec2 cell_px() const { return cell_px_; }

 private:
  ClientRuntime runtime_;
  gfx::Vec2 cells_;
  gfx::Vec2 cell_px_;
  double time_ = 0.0;
  gfx::SharedScene last_;
};

}  // namespace quarndesk::testing
