#pragma once
// The screen text selection: any text the window shows, read back out of the finished scene.
//
//   SelectionResult r = lower::select_screen_text(scene, columns, rows, selection);
//   // r.text: the selected cells as drawn, one line per row ("\n" between, trailing white
//   //         space cut); empty when the selection covers no visible text
//   // r.highlights: one rectangle per row, from its first selected glyph to its last non-space one
//   lower::paint_screen_selection(ui_state, scene, columns, rows);
//   // the frame build's last drawing step: highlights over the text, selected_text kept, a
//   // copy request served (once) through the clipboard
//
// The text comes from the display list, not from the element tree, so a selection crosses
// elements and widgets of every kind and copies exactly what is visible: characters hidden
// under an opaque rectangle painted later are left out. Columns and rows are the viewport in
// whole cells. Geometry is in cells.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

struct SelectionResult {
  std::string text;
  std::vector<gfx::Rect> highlights;  // in row order
};

// The text and highlight rectangles of `selection` over the scene's visible characters.
SelectionResult select_screen_text(const gfx::Scene& scene, std::uint64_t columns, std::uint64_t rows,
                                   const TextSelection& selection);

// Writes a text to the system clipboard; the error is the clipboard's own description.
using ClipboardWrite = std::function<base::Status(std::string_view)>;

// The selection step of a build, after everything else is drawn: forgets the last selected
// text; without a selection it only drops a pending copy request. Otherwise it paints each
// highlight as a FillRect in the palette's accent at 35 % of its alpha, keeps the selected text
// in `selected_text`, and serves a pending copy request by writing that text with `write`
// (the system clipboard by default). A failed copy changes nothing; the first failure of the
// process is reported on standard error in one line.
void paint_screen_selection(UiState& s, gfx::Scene& scene, std::uint64_t columns, std::uint64_t rows,
                            const ClipboardWrite& write = {});

}  // namespace ui::runtime::lower
