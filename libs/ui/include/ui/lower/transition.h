#pragma once
// Where elements with a transition are drawn while they move.
//
//   displayed_rect(state, node, id, layout, now)   the rectangle an element with a transition
//                                                  is drawn at in this frame
//
// For now every element is drawn at its layout rectangle: transitions fade elements in (element
// painting) but do not move them.

#include "gfx/geom.h"
#include "ui/element/node.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

gfx::Rect displayed_rect(UiState& state, const element::Node& node, ElementId id, gfx::Rect layout, float now);

}  // namespace ui::runtime::lower
