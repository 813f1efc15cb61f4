#pragma once
// A lowering bench for tests: lays a tree out over a viewport and lowers it the way a frame
// build does, keeping the scene, hit records, focus order and painted ids for inspection.
//
//   LowerHarness h;
//   h.state.hovered = ...;                       // any UI state the test needs
//   h.frame([&](Arena& a) { return column<TestMsg>(a).child(...); }, 20, 5);
//   h.scene / h.records / h.focus / h.painted    this frame's output
//   h.grid()                                     the text of the scene as rows (scene_grid.h)
//
// frame() advances the clock by `dt` (1/60 s by default) and, like the frame build, hands this
// frame's painted ids on as the next frame's seen ids; lower() does the layout and lowering part
// for a tree built elsewhere. BasicLowerHarness<Msg> serves trees of other message types. Header-only; include it as
// "../support/lower_harness.h".

#include <functional>
#include <string>
#include <vector>

#include "../support/scene_grid.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/runtime/lower/lower.h"
#include "ui/runtime/ui_state.h"

namespace ui::test {

// Owns a text, so a message copied shallowly would show.
struct TestMsg {
  std::string text;
  friend bool operator==(const TestMsg&, const TestMsg&) = default;
};

// Msg is the tree's message type; LowerHarness is the one of these tests.
template <class Msg>
struct BasicLowerHarness {
  using Build = std::function<element::Element<Msg>(element::Arena&)>;

  element::Arena arena;
  runtime::UiState state;
  gfx::Scene scene;
  std::vector<runtime::HitRecord<Msg>> records;
  std::vector<runtime::FocusEntry> focus;
  runtime::IdSet painted;
  runtime::IdMap<runtime::TransitionRecord> transitions;
  runtime::lower::LowerMemo<Msg>* memo = nullptr;  // lower through a lowering memo when set
  layout::LayoutBox box;
  float w = 0.0f, h = 0.0f;

  // One frame: the tree `build` makes, laid out with the scroll offsets `offsets` gives.
  void frame(const Build& build, float width, float height, float dt = 1.0f / 60.0f,
             layout::ScrollOffsetFn offsets = layout::ScrollOffsetFn::none()) {
    {
      element::Element<Msg> root = build(arena);
      lower(root, width, height, dt, offsets);
    }
    arena.reset();
    state.seen_ids = painted;
  }

  // Lays out and lowers a tree built elsewhere (in any arena), as one frame `dt` after the last.
  void lower(element::Element<Msg>& root, float width, float height, float dt = 1.0f / 60.0f,
             layout::ScrollOffsetFn offsets = layout::ScrollOffsetFn::none()) {
    w = width;
    h = height;
    scene.commands.clear();
    records.clear();
    focus.clear();
    painted.clear();
    transitions.clear();
    state.frame_dt = dt;
    state.now += dt;
    state.animate_until = -1.0f / 0.0f;
    state.continuous_redraw = false;
    box = layout::arrange(root, gfx::Rect{0.0f, 0.0f, width, height}, offsets, true);
    runtime::lower::lower_tree<Msg>(state, scene, {records, focus}, painted, transitions, root, box,
                                    gfx::Vec2{width, height}, memo);
  }

  std::vector<std::string> grid() const {
    return text_grid(scene, static_cast<int>(w), static_cast<int>(h));
  }

  const runtime::HitRecord<Msg>* record(runtime::ElementId id) const {
    for (const auto& r : records) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
};

using LowerHarness = BasicLowerHarness<TestMsg>;

}  // namespace ui::test
