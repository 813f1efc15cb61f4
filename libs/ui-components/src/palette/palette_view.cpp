/*
 * Turns the palette state into an element tree: a modal card with the search input, then the
 * matching rows or a one-line note, then the footer. view takes the highlight, the key messages
 * and the scroll position from a single plan call, so they agree within a frame. It yields no
 * element while the palette is closed, and overlay turns that case into a zero-size one.
 */
#include <string>
#include <utility>

#include "modal_parts.h"
#include "ui/element/overlay.h"
#include "ui_components/palette.h"

namespace ui_components::palette {

using ui::element::Element;
using ui::element::SizeSpec;
using M = PaletteMsg;

std::optional<Element<M>> view(const PaletteState& state, ui::element::Arena& arena, const ui::runtime::Theme& theme,
                               std::span<const PaletteItem> items, float width, float height) {
  if (!state.open) return std::nullopt;
  namespace parts = modal_parts;
  const PalettePlan p = plan(state, items, width, height);

  std::optional<M> enter;
  // With no match there is no message here, and search_input then leaves Enter unbound.
  if (p.enter) enter = M{*p.enter};
  Element<M> card = parts::card<M>(arena, theme, theme.overlay, theme.overlay_border, p.card_width, M{Close{}})
                        .child(parts::search_input<M>(
                            arena, state.query, kPlaceholder, "palette-input",
                            [](std::string text) { return M{Query{std::move(text)}}; }, M{Close{}}, M{p.up},
                            M{p.down}, std::move(enter)));

  if (p.rows > 0) {
    Element<M> rows = ui::element::column<M>(arena);
    for (size_t i = 0; i < p.rows; ++i) {
      // i is a position in the filtered list, item an index into the full one. The id and Activate
      // use item, so an entry keeps its id when filtering moves it to another row.
      const size_t item = p.matches[i];
      rows = std::move(rows).child(ui::element::overlay_row<M>(arena, theme, items[item].label, std::string(),
                                                                items[item].detail, i == p.shown)
                                       .id_indexed("palette-item", item)
                                       .on_press(M{Activate{item}}));
    }
    card = std::move(card).child(parts::list<M>(arena, "palette-rows", std::move(rows), p.list_height, p.keep_visible_y));
  } else {
    card = std::move(card).child(parts::note<M>(arena, theme, kNoMatches));
  }
  card = std::move(card).child(parts::footer<M>(arena, theme, kHint, p.counter, parts::FooterInk::Dimmed));
  return ui::element::modal<M>(arena, theme, "palette-modal", true, 2.0f, std::move(card));
}

Element<M> overlay(const PaletteState& state, ui::element::Arena& arena, const PaletteProps& props) {
  if (auto v = view(state, arena, props.theme, props.items, props.width, props.height)) return std::move(*v);
  return modal_parts::nothing<M>(arena);
}

}  // namespace ui_components::palette
