/*
 * Gives back the layout rectangle unchanged; the other arguments are ignored.
 */
#include "ui/lower/transition.h"

namespace ui::runtime::lower {

gfx::Rect displayed_rect(UiState&, const element::Node&, ElementId, gfx::Rect layout, float) { return layout; }

}  // namespace ui::runtime::lower
