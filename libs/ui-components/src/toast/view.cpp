/*
 * Turns the toast list into elements. The view stacks one card per toast in list order, so the
 * oldest comes first, and each card takes its icon and colour from the toast's kind and its width
 * from the length of its text. The close icon emits the toast's id as its message, the same id
 * that dismiss removes by. Nothing here changes the list: setting deadlines and dropping toasts is
 * left to tick and dismiss.
 */
#include <algorithm>

#include "base/utf8.h"
#include "ui_components/card.h"
#include "ui_components/toast_view.h"

namespace ui_components::toast {

namespace el = ui::element;
using el::SizeSpec;

namespace {

struct KindLook {
  std::string_view icon;
  gfx::Rgba colour;
};

KindLook look(ToastKind kind, const ui::runtime::Theme& theme) {
  switch (kind) {
    case ToastKind::Success: return {"M22 11.08V12a10 10 0 11-5.93-9.14M22 4L12 14.01l-3-3", theme.success};
    case ToastKind::Error: return {"M12 2A10 10 0 1012 22 10 10 0 0012 2zM15 9l-6 6M9 9l6 6", theme.error};
    // Info leaves the switch and shares the return below with any value outside the enumerators,
    // so every path returns a look.
    case ToastKind::Info: break;
  }
  return {"M12 2A10 10 0 1012 22 10 10 0 0012 2zM12 16v-4M12 8h.01", theme.accent};
}

}  // namespace

// Grows with the text up to 44 characters and then stays put: 10 characters give 22, 44 or more
// give 56, and longer text wraps inside the card.
float card_width(std::size_t characters) {
  return static_cast<float>(std::min<std::size_t>(characters, 44) + 12);
}

ToastElement card(el::Arena& arena, const Toast& toast, const ui::runtime::Theme& theme) {
  const KindLook kind = look(toast.kind, theme);
  // The theme is shared and const, so the fainter alpha is set on a copy.
  gfx::Rgba shadow = theme.shadow;
  shadow.a *= 0.4f;
  return el::row<std::uint64_t>(arena)
      .id_indexed("toast", toast.id)
      .width(SizeSpec::fixed(card_width(base::utf8_count(toast.text))))
      .padding(el::Padding{0.5f, 1.5f, 0.5f, 1.5f})
      .gap(1)
      .cross_align(el::CrossAlign::Centre)
      .bg(theme.raised)
      .border(theme.raised)
      .radius(theme.control_radius)
      .shadow(shadow, CardShadow::blur, CardShadow::dx, CardShadow::dy)
      .transition(0.2f)
      // A click on the card, its text included, never reaches what the card lies over.
      .blocks_pointer()
      .child(el::icon<std::uint64_t>(arena, kind.icon, 1.6f)
                 .width(SizeSpec::fixed(1))
                 .height(SizeSpec::fixed(1))
                 .fg(kind.colour))
      .child(el::text_wrapped<std::uint64_t>(arena, toast.text).width(SizeSpec::flex(1)).fg(theme.text))
      .child(el::icon<std::uint64_t>(arena, "M18 6L6 18M6 6l12 12", 1.6f)
                 .width(SizeSpec::fixed(1))
                 .height(SizeSpec::fixed(1))
                 .fg(theme.text_muted)
                 .id_indexed("toast-x", toast.id)
                 .on_press(toast.id));
}

// Gives nullopt when there are no toasts, so that a caller can leave the stack out altogether.
std::optional<ToastElement> view(el::Arena& arena, const Toasts& toasts, const ui::runtime::Theme& theme) {
  if (toasts.toasts.empty()) return std::nullopt;
  ToastElement stack = el::column<std::uint64_t>(arena)
                           .padding(el::Padding::all(1))
                           .gap(1)
                           .align(el::Align::End)
                           .cross_align(el::CrossAlign::End)
                           .layer_exempt();
  // child is called on an rvalue, so the stack is moved into each call and the result is assigned
  // back.
  for (const Toast& t : toasts.toasts) stack = std::move(stack).child(card(arena, t, theme));
  return stack;
}

// For callers that need an element every time: with no toasts it is a column of zero height,
// layer-exempt like the full stack.
ToastElement view_or_empty(el::Arena& arena, const Toasts& toasts, const ui::runtime::Theme& theme) {
  if (std::optional<ToastElement> v = view(arena, toasts, theme)) return std::move(*v);
  return el::column<std::uint64_t>(arena).height(SizeSpec::fixed(0)).layer_exempt();
}

}  // namespace ui_components::toast
