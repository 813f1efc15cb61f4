/*
 * Shows a translucent copy of a dragged element at the pointer. Capturing saves the scene commands
 * recorded from a given index on, with the payload they belong to; painting replays them while the
 * current press carries that same payload.
 */
#include "ui/runtime/lower/drag_image.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr float kDragImageOpacity = 0.8f;
}  // namespace

namespace ui::runtime::lower {

SharedCommands copy_commands(const gfx::Scene& scene, std::size_t start) {
  // A start past the end is clamped and gives an empty list.
  const auto first = scene.commands.begin() + static_cast<std::ptrdiff_t>(std::min(start, scene.commands.size()));
  return std::make_shared<const std::vector<gfx::SceneCmd>>(first, scene.commands.end());
}

bool drags_payload(const UiState& state, std::uint64_t payload) {
  return state.press_state && state.press_state->payload == payload;
}

void capture_drag_image(UiState& state, const gfx::Scene& scene, std::size_t start, std::uint64_t payload) {
  if (scene.commands.size() <= start) return;
  state.drag_image = copy_commands(scene, start);
  state.drag_image_owner = payload;
}

void paint_drag_image(const UiState& state, gfx::Scene& scene) {
  if (state.drag_state.phase == DragState::Phase::Idle || !state.drag_image || !state.drag_image_owner) return;
  if (!state.press_state || state.press_state->payload != state.drag_image_owner) return;
  const gfx::Vec2 at = state.pointer.value_or(state.press_state->last);
  const gfx::Vec2 from = state.press_state->start;
  // The commands keep their original positions, so they move by the pointer's travel: pressed at
  // (10, 4) and now at (13, 6) shifts them by (3, 2).
  scene.push_transform(gfx::Affine::translate(at.x - from.x, at.y - from.y));
  scene.push_opacity(kDragImageOpacity);
  scene.commands.insert(scene.commands.end(), state.drag_image->begin(), state.drag_image->end());
  scene.pop_opacity();
  scene.pop_transform();
}

}  // namespace ui::runtime::lower
