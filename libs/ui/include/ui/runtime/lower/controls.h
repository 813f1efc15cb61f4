#pragma once
// Buttons and toggles: a fixed look from the theme with hover, focus, accent and disabled
// states, in place of the element's own decoration.
//
//   paint_button(p)   background by state, accent ring when focused, label cut (no "…") and
//                     centred, never closer than 1 cell to the left edge; a guarded button whose
//                     press does not count yet (p.waiting) has a muted label and no hover colour
//   paint_focus_halo(scene, r, colour, radius)
//                     a band two device pixels wide around r in the colour (the scene's cell
//                     size in pixels, 8 x 16 when it has none): a focused button's halo
//   paint_toggle(p)   a 2b x b box (square on screen), white check mark when on, label after it
//
// Neither draws its hit record; the lowering walk adds it.

#include "ui/runtime/lower/element_paint.h"

namespace ui::runtime::lower {

void paint_focus_halo(gfx::Scene& scene, const gfx::Rect& r, const gfx::Rgba& colour, float radius);
void paint_button(const Paint& p);
void paint_toggle(const Paint& p);

}  // namespace ui::runtime::lower
