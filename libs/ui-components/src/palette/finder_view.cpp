/*
 * Builds the finder's modal from the state and the sources. view asks plan for the layout on each
 * call, then adds the search field, an activity bar while searching, the result lines and a footer
 * to one card. User input comes back as FinderMsg values for finder's update to apply, so nothing
 * here changes the state. Both plan and the row lookup must see the same sources, since a planned
 * line holds only indices into them.
 */
#include <string>
#include <utility>

#include "modal_parts.h"
#include "ui/element/overlay.h"
#include "ui_components/finder.h"

namespace ui_components::finder {

using ui::element::Element;
using ui::element::SizeSpec;
using M = FinderMsg;

namespace {

// Valid only for Row lines, which plan makes from Done sources alone; std::get throws for a source
// in another status, and the result index is not checked.
const FinderResult& result_at(std::span<const FinderSource> sources, const FinderLine& line) {
  return std::get<Done>(sources[line.source].status).results[line.result];
}

Element<M> line_element(ui::element::Arena& a, const ui::runtime::Theme& theme, std::span<const FinderSource> sources,
                        const FinderLine& line, size_t shown) {
  switch (line.kind) {
    case FinderLine::Kind::Failure:
      // plan moves y on by kLineHeight for failures and headers, so the fixed height keeps its
      // scroll offsets in step with what is drawn.
      return ui::element::text<M>(a, line.text).fg(theme.error).height(SizeSpec::fixed(kLineHeight));
    case FinderLine::Kind::Header:
      return ui::element::text<M>(a, line.text).bold().height(SizeSpec::fixed(kLineHeight));
    case FinderLine::Kind::Row: break;
  }
  const FinderResult& r = result_at(sources, line);
  return ui::element::overlay_row<M>(a, theme, r.title, r.subtitle, r.detail, line.position == shown)
      .id_indexed("finder-row", line.position)
      .on_press(M{Activate{line.position}});
}

}  // namespace

std::optional<Element<M>> view(const FinderState& state, ui::element::Arena& arena, const ui::runtime::Theme& theme,
                               std::span<const FinderSource> sources, bool searching, float width, float height,
                               float time) {
  if (!state.open) return std::nullopt;
  namespace parts = modal_parts;
  const FinderPlan p = plan(state, sources, searching, width, height);

  std::optional<M> enter;
  // Stays empty when there are no results, which leaves the enter key without a message.
  if (p.enter) enter = M{*p.enter};
  Element<M> card = parts::card<M>(arena, theme, theme.raised, theme.raised_border, p.card_width, M{Close{}})
                        .child(parts::search_input<M>(
                            arena, state.query, kPlaceholder, "finder-input",
                            [](std::string text) { return M{Query{std::move(text)}}; }, M{Close{}}, M{p.up},
                            M{p.down}, std::move(enter)));
  // Added before the empty-state return, so the bar also shows while the query is still blank.
  if (searching) {
    card = std::move(card).child(ui::element::column<M>(arena)
                                     .height(SizeSpec::fixed(1))
                                     .align(ui::element::Align::Centre)
                                     .child(ui::element::activity_bar<M>(arena, theme, time, p.card_width - 2.0f)));
  }
  // Returns without a footer because plan stops before filling in the hint and counter in this
  // case.
  if (p.empty_state) {
    return ui::element::modal<M>(arena, theme, "finder-modal", true, 2.0f,
                                 std::move(card).child(parts::note<M>(arena, theme, kEmptyState)));
  }

  if (p.content_height > 0) {
    Element<M> lines = ui::element::column<M>(arena);
    // child is called on the moved column and its result assigned back, so lines stays usable for
    // the next pass.
    for (const FinderLine& line : p.lines) lines = std::move(lines).child(line_element(arena, theme, sources, line, p.shown));
    card = std::move(card).child(parts::list<M>(arena, "finder-rows", std::move(lines), p.list_height, p.keep_visible_y));
  }
  if (p.no_matches) card = std::move(card).child(parts::note<M>(arena, theme, kNoMatches));
  card = std::move(card).child(parts::footer<M>(arena, theme, p.hint, p.counter, parts::FooterInk::Secondary));
  return ui::element::modal<M>(arena, theme, "finder-modal", true, 2.0f, std::move(card));
}

Element<M> overlay(const FinderState& state, ui::element::Arena& arena, const FinderProps& props) {
  if (auto v = view(state, arena, props.theme, props.sources, props.searching, props.width, props.height, props.time)) {
    return std::move(*v);
  }
  return modal_parts::nothing<M>(arena);
}

}  // namespace ui_components::finder
