// Any bytes as an element tree (every kind, odd sizes, NaN and infinite values among them),
// laid out and lowered for three frames with hover, focus, a press with a drag payload, scroll
// offsets and transitions in play: nothing faults under the sanitizers, every push in the
// display list has its pop, and every record's visible rectangle is empty or positive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "layout_tree.h"
#include "ui/runtime/lower/lower.h"

namespace {

// Pushes minus pops of each bracket kind never drop below zero and end at zero.
bool balanced(const gfx::Scene& scene) {
  int clip = 0, transform = 0, opacity = 0;
  for (const gfx::SceneCmd& c : scene.commands) {
    switch (gfx::scene::kind_of(c)) {
      case gfx::scene::CmdKind::PushClipRect:
      case gfx::scene::CmdKind::PushClipPath: ++clip; break;
      case gfx::scene::CmdKind::PopClip: --clip; break;
      case gfx::scene::CmdKind::PushTransform: ++transform; break;
      case gfx::scene::CmdKind::PopTransform: --transform; break;
      case gfx::scene::CmdKind::PushOpacity: ++opacity; break;
      case gfx::scene::CmdKind::PopOpacity: --opacity; break;
      default: break;
    }
    if (clip < 0 || transform < 0 || opacity < 0) return false;
  }
  return clip == 0 && transform == 0 && opacity == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ui::layout;
  using namespace ui::runtime;
  testing::TreeBytes in{std::span<const std::uint8_t>(data, size)};
  UiState state;
  const float w = testing::tree_value(in, true);
  const float h = testing::tree_value(in, true);
  const float d = testing::tree_value(in, true);
  const gfx::Vec2 slide{testing::tree_value(in, true), testing::tree_value(in, true)};
  const bool snap = in.next() & 1;
  const std::size_t tree_start = in.pos;

  for (int frame = 0; frame < 3; ++frame) {
    // The same tree every frame, under interaction state that changes.
    in.pos = tree_start;
    ui::element::Arena arena;
    std::uint64_t key = 1;
    ui::element::Element<int> tree = ui::element::column<int>(arena)
                                         .id_indexed("root", in.next() % 2)
                                         .bg({0.1f, 0.2f, 0.3f, 1})
                                         .border({1, 1, 1, 1})
                                         .transition(d)
                                         .slide_from(slide)
                                         .on_press(1)
                                         .drag_payload(9)
                                         .child(testing::random_tree<int>(arena, in, true, 6, key));
    state.now = static_cast<float>(frame) * testing::tree_value(in, true);
    state.frame_dt = testing::tree_value(in, true);
    state.hovered = ui::runtime::lower::fallback_id(ui::element::element_id("root", std::uint64_t{0}), in.next() % 3);
    state.focus = state.hovered;
    state.scroll_offsets[ui::runtime::lower::fallback_id(*state.hovered, 0)] =
        gfx::Vec2{testing::tree_value(in, true), testing::tree_value(in, true)};
    state.press_state = Gesture{};
    state.press_state->payload = 9;
    state.drag_state.phase = DragState::Phase::OverNothing;
    state.pointer = gfx::Vec2{testing::tree_value(in, true), testing::tree_value(in, true)};

    const LayoutBox box = arrange(tree, Rect{0, 0, w, h}, ScrollOffsetFn::none(), snap);
    gfx::Scene scene;
    std::vector<HitRecord<int>> records;
    std::vector<FocusEntry> focus;
    IdSet painted;
    IdMap<TransitionRecord> transitions;
    lower::lower_tree<int>(state, scene, {records, focus}, painted, transitions, tree, box, gfx::Vec2{w, h});
    if (!balanced(scene)) std::abort();
    for (const HitRecord<int>& r : records) {
      if (r.rect.w < 0 || r.rect.h < 0) std::abort();
    }
    state.seen_ids = painted;
  }
  return 0;
}
