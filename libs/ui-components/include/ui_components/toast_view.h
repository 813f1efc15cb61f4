#pragma once
// The toast stack on screen: one card per toast in the bottom-right corner of the area it is
// given, newest lowest. Its message is a toast's id: the card's close button emits it.
//
//   view(arena, toasts, theme)         none for an empty queue
//   view_or_empty(arena, toasts, theme)   an empty, non-blocking column 0 high instead of none
//   card(arena, toast, theme)          one toast's card ("toast", id) with its close ("toast-x", id);
//                                      the card blocks the pointer: a click on it (its text
//                                      included) never reaches what lies beneath

#include <cstdint>
#include <optional>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/toast.h"

namespace ui_components::toast {

using ToastElement = ui::element::Element<std::uint64_t>;

ToastElement card(ui::element::Arena& arena, const Toast& toast, const ui::runtime::Theme& theme);
std::optional<ToastElement> view(ui::element::Arena& arena, const Toasts& toasts, const ui::runtime::Theme& theme);
ToastElement view_or_empty(ui::element::Arena& arena, const Toasts& toasts, const ui::runtime::Theme& theme);

// The card's width for a text of `characters` Unicode scalars: min(c + 12, 56).
float card_width(std::size_t characters);

}  // namespace ui_components::toast
