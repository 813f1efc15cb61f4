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
// frame's painted ids on as the next frame's seen ids. Header-only; include it as
// "../support/lower_harness.h".

#include <functional>
#include <string>
#include <vector>

#include "../support/scene_grid.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/lower/lower.h"
#include "ui/runtime/ui_state.h"

namespace ui::test {

// Owns a text, so a message copied shallowly would show.
struct TestMsg {
  std::string text;
  friend bool operator==(const TestMsg&, const TestMsg&) = default;
};

struct LowerHarness {
  using Build = std::function<element::Element<TestMsg>(element::Arena&)>;

  element::Arena arena;
  runtime::UiState state;
  gfx::Scene scene;
  std::vector<runtime::HitRecord<TestMsg>> records;
  std::vector<runtime::FocusEntry> focus;
  runtime::IdSet painted;
  runtime::IdMap<runtime::TransitionRecord> transitions;
  runtime::lower::LowerMemo<TestMsg>* memo = nullptr;  // lower through a lowering memo when set
  layout::LayoutBox box;
  float w = 0.0f, h = 0.0f;

  void frame(const Build& build, float width, float height, float dt = 1.0f / 60.0f) {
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
    {
      element::Element<TestMsg> root = build(arena);
      box = layout::arrange(root, gfx::Rect{0.0f, 0.0f, width, height}, layout::ScrollOffsetFn::none(), true);
      runtime::lower::lower_tree<TestMsg>(state, scene, {records, focus}, painted, transitions, root, box,
                                          gfx::Vec2{width, height}, memo);
    }
    arena.reset();
    state.seen_ids = painted;
  }

  std::vector<std::string> grid() const {
    return text_grid(scene, static_cast<int>(w), static_cast<int>(h));
  }

  const runtime::HitRecord<TestMsg>* record(runtime::ElementId id) const {
    for (const auto& r : records) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
};

}  // namespace ui::test
