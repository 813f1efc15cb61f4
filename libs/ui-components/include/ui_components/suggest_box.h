#pragma once
// The suggest box's elements: a text input and the completion popup under it. They only read
// the SuggestState (suggest.h); every change comes back to the owner as a SuggestMsg.
//
//   suggest_box(state, cx, props)             a stack: the input (flex wide, 2 high) and, while
//                                             the popup is active, the popup 2 cells down
//   suggest_input(state, cx, props)           the input: edits raise Edited, focus gained and
//                                             lost raise Hovered true / false, named keys raise
//                                             what suggest_key gives for this frame
//   suggest_popup(state, cx, props, offset)   the list placed `offset` cells from the top left
//                                             in a non-blocking layer; none unless active

#include <optional>
#include <span>
#include <string_view>

#include "gfx/geom.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/suggest.h"
#include "ui_components/table_view.h"

namespace ui_components::table {

struct SuggestProps {
  const ui::runtime::Theme& theme;
  std::string_view name;  // the input's id and the first part of the item ids
  std::string_view value;
  std::string_view placeholder;
  std::span<const Completion> items;
};

using SuggestElement = ui::element::Element<SuggestMsg>;

SuggestElement suggest_box(const SuggestState& state, const ViewContext& cx, const SuggestProps& props);
SuggestElement suggest_input(const SuggestState& state, const ViewContext& cx, const SuggestProps& props);
std::optional<SuggestElement> suggest_popup(const SuggestState& state, const ViewContext& cx, const SuggestProps& props,
                                            gfx::Vec2 offset);

}  // namespace ui_components::table
