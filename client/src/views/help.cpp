/*
 * Builds the keyboard-shortcuts card and the modal parts around it. help_overlay measures the
 * keys, fills a card with a header and one column per section, and hands it to modal_frame. The
 * caller supplies the close action, and nothing here keeps any state.
 */
#include "views/help.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/element/overlay.h"
#include "ui_components/card.h"

namespace quarndesk::views {

namespace el = ui::element;

// A width of 100 gives 64, 50 gives 42, and 25 gives the minimum of 20. The lower bound is applied
// last, so it wins in a very small window.
float help_card_width(float width) { return std::fmax(std::fmin(width - 8.0f, 64.0f), 20.0f); }

El modal_frame(Arena& arena, const Theme& theme, std::string_view id, bool anchored, float top, El card) {
  return el::modal<Action>(arena, theme, id, anchored, top, std::move(card));
}

El modal_header(Arena& arena, const Theme& theme, std::string_view id, std::string_view title, const Action& close) {
  return el::row<Action>(arena)
      .height(SizeSpec::fixed(1))
      .child(el::text<Action>(arena, title).bold().fg(theme.accent))
      .child(flex_spacer(arena))
      .child(el::text<Action>(arena, "esc close").fg(theme.text_muted).id2(id, "close").on_press(close));
}

El help_overlay(Arena& arena, const Theme& theme, const std::vector<ShortcutSection>& sections, float width,
                const Action& close) {
  // One width is taken over all sections, so the descriptions line up down the whole card. With
  // "ctrl+1" and "esc" it is 6.
  std::size_t key_width = 0;
  for (const ShortcutSection& section : sections) {
    for (const ShortcutRow& r : section.rows) key_width = std::max(key_width, base::utf8_count(r.keys));
  }
  // The colour is copied before its alpha is scaled, so the theme's own shadow keeps its strength.
  gfx::Rgba shadow = theme.shadow;
  shadow.a *= 0.45f;
  // The same close action is bound to dismissal, to Escape and to the header's "esc close" text,
  // so all three ways out behave alike.
  El card = el::column<Action>(arena)
                .padding(Padding::all(1))
                .gap(1)
                .bg(theme.raised)
                .border(theme.raised_border)
                .shadow(shadow, ui_components::CardShadow::blur, ui_components::CardShadow::dx,
                        ui_components::CardShadow::dy)
                .radius(theme.control_radius)
                .on_dismiss(close)
                .bind_key(gfx::window::NamedKey::Escape, close)
                .width(SizeSpec::fixed(help_card_width(width)))
                .child(modal_header(arena, theme, "shortcuts-modal", "keyboard shortcuts", close));
  for (const ShortcutSection& section : sections) {
    El column = el::column<Action>(arena);
    // An untitled section starts straight with its rows, without a blank title line.
    if (!section.title.empty()) {
      column = std::move(column).child(el::text<Action>(arena, section.title).height(SizeSpec::fixed(1)).bold());
    }
    for (const ShortcutRow& r : section.rows) {
      column = std::move(column).child(
          el::row<Action>(arena)
              .height(SizeSpec::fixed(1))
              .gap(2)
              .child(el::text<Action>(arena, r.keys)
                         .width(SizeSpec::fixed(static_cast<float>(key_width)))
                         .fg(theme.accent))
              .child(el::text<Action>(arena, r.description).fg(theme.text_muted)));
    }
    card = std::move(card).child(std::move(column));
  }
  // The id matches the one given to modal_header, which keeps the frame and its close text under
  // one name.
  return modal_frame(arena, theme, "shortcuts-modal", false, 0.0f, std::move(card));
}

}  // namespace quarndesk::views
