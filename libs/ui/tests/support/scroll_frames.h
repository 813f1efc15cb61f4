#pragma once
// Scroll containers driven through the whole runtime by a frame clock of our own (never real
// time): frame k runs at k/60 s, with whatever input events the test queues for it.
//
//   ScrollFrames f{list_view(30)};            // "list": 20 x 10 cells over rows "row 00".."row 29"
//   f.next();                                  // frame 0: the first build
//   f.next({wheel_at({5, 5}, {0, 3})});        // frame 1: the wheel, then its build
//   f.offset()  f.stats()  f.rows()            the list's offset, what the frame did, the text
//   f.until_reused(200)                        frames until one hands out the previous scene
//
// Header-only; include it as "../support/scroll_frames.h".

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../support/scene_grid.h"
#include "../support/script_app.h"
#include "ui/element/element.h"
#include "ui/element/id.h"

namespace ui::test {

inline constexpr double kFrame = 1.0 / 60.0;

// A 20 x 10 scroll container "list" at the top left of the window over `rows` text rows
// "row 00", "row 01", ... (one cell high each), `width` cells wide.
inline ScriptState::View list_view(int rows, float width = 20.0f, bool bars_hidden = false) {
  return [rows, width, bars_hidden](const ScriptState&, element::Arena& a, float, float) {
    auto content = element::column<ScriptMsg>(a).width(element::SizeSpec::fixed(width));
    for (int i = 0; i < rows; ++i) {
      char label[16];
      std::snprintf(label, sizeof label, "row %02d", i);
      content = std::move(content).child(element::text<ScriptMsg>(a, label));
    }
    return element::column<ScriptMsg>(a).child(element::scroll<ScriptMsg>(a, std::move(content))
                                                   .id("list")
                                                   .bars_hidden(bars_hidden)
                                                   .width(element::SizeSpec::fixed(20))
                                                   .height(element::SizeSpec::fixed(10)));
  };
}

// A 20 x 10 scroll container "list" over an empty block of content_w x content_h cells (no
// text under the pointer, so a drag scrolls rather than selects); horizontal when the content
// is wider than the container.
inline ScriptState::View block_view(float content_w, float content_h, bool bars_hidden = false) {
  return [=](const ScriptState&, element::Arena& a, float, float) {
    using element::SizeSpec;
    auto content =
        element::spacer<ScriptMsg>(a).width(SizeSpec::fixed(content_w)).height(SizeSpec::fixed(content_h));
    return element::column<ScriptMsg>(a).child(element::scroll<ScriptMsg>(a, std::move(content))
                                                   .id("list")
                                                   .horizontal(content_w > 20)
                                                   .bars_hidden(bars_hidden)
                                                   .width(SizeSpec::fixed(20))
                                                   .height(SizeSpec::fixed(10)));
  };
}

inline gfx::window::InputEvent wheel_at(gfx::Vec2 p, gfx::Vec2 d, bool precise = false) {
  return gfx::window::ev::Wheel{precise ? gfx::window::WheelUnit::Pixels : gfx::window::WheelUnit::Lines, p, d};
}
inline gfx::window::InputEvent press_at(gfx::Vec2 p) { return gfx::window::ev::PointerDown{p}; }
inline gfx::window::InputEvent move_to(gfx::Vec2 p) { return gfx::window::ev::PointerMove{p}; }
inline gfx::window::InputEvent release_at(gfx::Vec2 p) { return gfx::window::ev::PointerUp{p}; }

struct ScrollFrames {
  ScriptRuntime rt;
  int frames = 0;  // frames run so far; the next one runs at frames / 60 s
  gfx::SharedScene scene;
  std::vector<gfx::window::InputEvent> events;  // the events of the frame last run

  explicit ScrollFrames(ScriptState::View view) : rt(ScriptState{}) { rt.app.view = std::move(view); }

  // Runs the next frame with `queued` as its input events; what it did.
  const runtime::FrameStats& next(std::vector<gfx::window::InputEvent> queued = {}) {
    events = std::move(queued);
    gfx::window::FrameInput in = at(frames * kFrame);
    in.events = events;
    ++frames;
    scene = rt.frame(in);
    return rt.last_frame();
  }
  const runtime::FrameStats& stats() const { return rt.last_frame(); }

  // Runs frames without input until one reuses the previous scene (that one included), at most
  // `limit`; the number run.
  int until_reused(int limit) {
    for (int n = 1; n <= limit; ++n) {
      if (next().reused) return n;
    }
    return limit + 1;
  }

  const runtime::UiState& ui() const { return rt.ui_state; }
  gfx::Vec2 offset(const char* id = "list") const {
    const auto& offsets = rt.ui_state.scroll_offsets;
    auto it = offsets.find(element::element_id(id));
    return it == offsets.end() ? gfx::Vec2{} : it->second;
  }
  // The text of the window's top-left 20 x 10 cells, one string per row.
  std::vector<std::string> rows() const { return text_grid(*scene, 20, 10); }
};

}  // namespace ui::test
