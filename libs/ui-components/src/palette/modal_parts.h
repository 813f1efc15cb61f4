#pragma once
// The pieces the command palette and the finder share: the search input with its keys, the
// card around the content, the scrolled list that keeps the highlighted row in view, and the
// footer with the key hint and the counter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/input.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/card.h"

namespace ui_components::modal_parts {

using ui::element::Arena;
using ui::element::Element;
using ui::element::SizeSpec;

// A single-line input that takes the focus when first shown; every edit becomes make_query(text).
// Escape, Up and Down raise their messages; Enter only when there is something to open.
template <class M, class F>
Element<M> search_input(Arena& a, std::string_view query, std::string_view placeholder, std::string_view id,
                        F make_query, M close, M up, M down, std::optional<M> enter) {
  using gfx::window::NamedKey;
  Element<M> input = ui::element::text_input<M>(a, query, std::move(make_query))
                         .placeholder(placeholder)
                         .id(id)
                         .autofocus()
                         .bind_key(NamedKey::Escape, std::move(close))
                         .bind_key(NamedKey::Up, std::move(up))
                         .bind_key(NamedKey::Down, std::move(down));
  if (enter) input = std::move(input).bind_key(NamedKey::Enter, std::move(*enter));
  return input;
}

// The card: padded column with a shadow, `width` cells wide; dismissing it raises `close`.
template <class M>
Element<M> card(Arena& a, const ui::runtime::Theme& theme, gfx::Rgba fill, gfx::Rgba edge, float width, M close) {
  gfx::Rgba shade = theme.shadow;
  shade.a *= 0.45f;
  return ui::element::column<M>(a)
      .padding(ui::element::Padding::all(1))
      .gap(1)
      .bg(fill)
      .border(edge)
      .radius(theme.control_radius)
      .shadow(shade, CardShadow::blur, CardShadow::dx, CardShadow::dy)
      .width(SizeSpec::fixed(width))
      .on_dismiss(std::move(close));
}

// The rows in a scroll area of fixed height that may scroll sideways and keeps the row starting
// at `selected_y` (1.5 high) in view.
template <class M>
Element<M> list(Arena& a, std::string_view id, Element<M> rows, float height, float selected_y) {
  return ui::element::scroll<M>(a, std::move(rows))
      .id(id)
      .horizontal()
      .height(SizeSpec::fixed(height))
      .scroll_request(ui::element::ScrollMode::Reveal, gfx::Rect{0.0f, selected_y, 1.0f, 1.5f});
}

// One line of secondary text, 1 cell high.
template <class M>
Element<M> note(Arena& a, const ui::runtime::Theme& theme, std::string_view text) {
  return ui::element::text<M>(a, text).fg(theme.text_muted).height(SizeSpec::fixed(1));
}

// How the footer's texts are drawn: in the secondary text colour (the finder), or in the text
// colour dimmed (the palette).
enum class FooterInk : std::uint8_t { Secondary, Dimmed };

// The hint at the left, the counter at the right.
template <class M>
Element<M> footer(Arena& a, const ui::runtime::Theme& theme, std::string_view hint, std::string_view counter,
                  FooterInk ink) {
  auto inked = [&](std::string_view text) {
    Element<M> t = ui::element::text<M>(a, text);
    return ink == FooterInk::Dimmed ? std::move(t).muted() : std::move(t).fg(theme.text_muted);
  };
  return ui::element::row<M>(a)
      .height(SizeSpec::fixed(1))
      .child(inked(hint))
      .child(ui::element::spacer<M>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)))
      .child(inked(counter));
}

// The zero-size stand-in of a closed modal.
template <class M>
Element<M> nothing(Arena& a) {
  return ui::element::spacer<M>(a).width(SizeSpec::fixed(0)).height(SizeSpec::fixed(0));
}

}  // namespace ui_components::modal_parts
