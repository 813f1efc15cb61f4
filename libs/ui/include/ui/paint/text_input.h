#pragma once
// A text input's drawing: its field, the focus border and its text.
//
//   paint_text_input(p)   draws the input; returns the part of its text it showed (first
//                         character, first visual line), which its hit record carries
//
// For now the value (or, while it is empty, the placeholder) is drawn on one line from 2 cells
// inside the field, cut by the field; no caret, selection or scrolling window yet.

#include <optional>

#include "ui/paint/element_paint.h"
#include "ui/runtime/hit_record.h"

namespace ui::runtime::lower {

std::optional<TextScroll> paint_text_input(const Paint& p);

}  // namespace ui::runtime::lower
