#pragma once
// Text and rich-text elements as Text commands: lines placed on the cell grid, cut where they
// leave the visible area (with "…" where there is room), lines and runs outside the clip not
// emitted at all.
//
//   paint_text(p) / paint_rich_text(p)         the two kinds' drawing (decoration excluded)
//
// A line that is scrolled partly out of the clip on the left keeps its visible tail: it is cut
// only where it leaves the visible area on the right, so no "…" appears in mid-view.

#include "ui/runtime/lower/element_paint.h"

namespace ui::runtime::lower {

void paint_text(const Paint& p);
void paint_rich_text(const Paint& p);

}  // namespace ui::runtime::lower
