#pragma once
// Transitions and exit fades: an element with a transition duration fades in when it first
// shows, slides in from its slide-in offset, glides to its new rectangle when the layout moves
// it (own id only) and fades out after it has left the tree (own id only). All of it is state
// of the runtime keyed by element id; the views keep none.
//
//   ease_out_cubic(t)                   1 - (1 - t)^3
//   interpolate_rect(T, now, d)         where a rectangle transition is at time now
//   displayed_rect(state, node, id, layout, now)
//                                       the rectangle an element with a transition is drawn at
//                                       in this frame: slide-in plus glide (the glide restarts
//                                       from wherever the element is drawn when its layout
//                                       rectangle changes)
//   paint_exit_ghosts(state, scene, records, painted, now)
//                                       after the walk: elements that left the tree are drawn
//                                       where they last were, fading out; this frame's
//                                       transition records become the next frame's candidates
//
// Appearance starts are element painting's (appear_start, appear_factor in
// element_paint.h). Every running fade, slide, glide and ghost raises the UI state's
// animate_until to its end, which keeps the frame cycle producing frames until it is over.

#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/element/node.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

float ease_out_cubic(float t);
gfx::Rect interpolate_rect(const RectTransition& transition, double now, float d);
gfx::Rect displayed_rect(UiState& state, const element::Node& node, ElementId id, gfx::Rect layout, double now);
void paint_exit_ghosts(UiState& state, gfx::Scene& scene, IdMap<TransitionRecord>& records, const IdSet& painted,
                       double now);

}  // namespace ui::runtime::lower
