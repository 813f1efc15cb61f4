#pragma once
// The drag image: a copy of the dragged element's drawing that follows the pointer.
//
//   copy_commands(scene, start)        the commands from `start` to the end as a shared list
//   drags_payload(state, payload)      whether a press carrying `payload` is in progress
//   capture_drag_image(state, scene, start, payload)   keeps the commands an element pushed
//                                      (from `start`) as the drag image of `payload`
//   paint_drag_image(state, scene)     draws it, 80 % opaque, moved by how far the pointer went
//
// The lowering walk empties the image before it starts, captures it while it walks (the last
// element with the pressed payload wins) and the frame build paints it after the walk, over
// everything else. The element itself stays drawn where it is.

#include <cstddef>
#include <cstdint>

#include "gfx/scene.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

SharedCommands copy_commands(const gfx::Scene& scene, std::size_t start);
bool drags_payload(const UiState& state, std::uint64_t payload);
void capture_drag_image(UiState& state, const gfx::Scene& scene, std::size_t start, std::uint64_t payload);
void paint_drag_image(const UiState& state, gfx::Scene& scene);

}  // namespace ui::runtime::lower
