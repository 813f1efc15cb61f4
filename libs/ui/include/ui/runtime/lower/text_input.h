#pragma once
// A text input's drawing: its field, the focus border, its text (placeholder, mask, colour
// ranges), the selection and the caret, scrolled so that the caret stays in view.
//
//   paint_text_input(p)          draws the input; returns what it showed (first character of a
//                                single line, first visual row of several) and where the input
//                                lies, which its hit record carries for editing
//
// Before drawing, a value that differs from the text the input last showed (the application
// replaced it) moves the caret to the end and drops the selection; the runtime's own edits
// record their text, so typing keeps the caret where the edit put it. A masked input compares its
// real value, so editing a password keeps its caret too.

#include <optional>

#include "ui/runtime/lower/element_paint.h"
#include "ui/runtime/lower/hit_lists.h"

namespace ui::runtime::lower {

std::optional<TextScroll> paint_text_input(const Paint& p);

}  // namespace ui::runtime::lower
