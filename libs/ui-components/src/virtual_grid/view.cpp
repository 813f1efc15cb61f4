/*
 * Builds the grid's element tree from its state and props. The entries chosen by visible_window go
 * into a column between two spacers that stand in for the rows left out; that column sits in a
 * scroll area, inside a focusable column that holds the key bindings. The messages return through
 * update: a scroll stores the viewport that the next view reads, while a move sets follow, on
 * which the view asks the scroll area to reveal the selected cell.
 */
#include <limits>
#include <string>

#include "ui/element/id.h"
#include "virtual_grid/geometry.h"

namespace ui_components::virtual_grid {
namespace {

namespace el = ui::element;
using gfx::window::NamedKey;
using Element = el::Element<GridMsg>;

// Hashed like element ids (the id text, then two numbers), so a row's memoised layout is
// dropped when the column count changes.
std::uint64_t memo_key(const std::string& id, std::uint64_t a, std::uint64_t b) {
  el::IdHasher h;
  h.write_text(id);
  h.write_number(a);
  h.write_number(b);
  return h.finish();
}

// The id comes from the item index alone, so a tile keeps its id when a new column count moves it
// to another row.
Element tile(el::Arena& arena, const ui::runtime::Theme& theme, const GridProps& props, const GridWindow& w,
             std::size_t item, bool selected) {
  const std::string label = selected ? "item " + std::to_string(item) : std::to_string(item);
  return el::column<GridMsg>(arena)
      .width(el::SizeSpec::fixed(w.tile_width))
      .height(el::SizeSpec::fixed(w.tile_height))
      .align(el::Align::Centre)
      .cross_align(el::CrossAlign::Centre)
      .radius(theme.control_radius)
      .bg(selected ? theme.raised : theme.card)
      .id2_indexed(props.id, "cell", item)
      .child(el::text<GridMsg>(arena, label));
}

// Builds the tiles of items e.first up to, but not including, e.end. The height is the whole
// stride, gap included, so rows stack without a column gap and land where visible_window counted
// them.
Element row(el::Arena& arena, const ui::runtime::Theme& theme, const GridProps& props, const GridState& state,
            const GridWindow& w, const GridEntry& e) {
  Element r = el::row<GridMsg>(arena)
                  .gap(clean_gap(props.gap))
                  .height(el::SizeSpec::fixed(w.stride))
                  .id2_indexed(props.id, "row", e.index)
                  .memo_key(memo_key(props.id, e.index, w.columns));
  // selected is an optional: when it is empty it equals no index, and no tile is highlighted.
  for (std::size_t i = e.first; i < e.end; ++i) r = std::move(r).child(tile(arena, theme, props, w, i, state.selected == i));
  // A short last row keeps its tiles in their columns.
  for (std::size_t i = e.end - e.first; i < w.columns; ++i)
    r = std::move(r).child(el::spacer<GridMsg>(arena).width(el::SizeSpec::fixed(w.tile_width)).height(el::SizeSpec::fixed(0)));
  return r;
}

// The height must stay equal to the header extent used in visible_window, or everything below a
// header shifts. In the memo key the largest number takes the place of a row's column count, so a
// header and a row with the same index get different keys.
Element header(el::Arena& arena, const ui::runtime::Theme& theme, const GridProps& props, std::size_t section) {
  return el::text<GridMsg>(arena, props.sections[section].title)
      .bold()
      .fg(theme.accent)
      .width(el::SizeSpec::content())
      .height(el::SizeSpec::fixed(clean_gap(props.gap) + props.header_height))
      .id2_indexed(props.id, "section", section)
      .memo_key(memo_key(props.id, section, std::numeric_limits<std::uint64_t>::max()));
}

// Takes up height only; a negative height becomes 0.
Element spacer(el::Arena& arena, float height) {
  return el::spacer<GridMsg>(arena).width(el::SizeSpec::fixed(0)).height(el::SizeSpec::fixed(std::max(height, 0.0f)));
}

}  // namespace

Element view(const GridState& state, el::Arena& arena, const ui::runtime::Theme& theme, const GridProps& props) {
  const GridWindow w = visible_window(props, state.viewport);
  Element content = el::column<GridMsg>(arena).child(spacer(arena, w.top));
  for (const GridEntry& e : w.entries) {
    // e.index is a section number for a header entry and a row number for a row entry.
    content = std::move(content).child(e.kind == GridEntry::Kind::Header ? header(arena, theme, props, e.index)
                                                                         : row(arena, theme, props, state, w, e));
  }
  content = std::move(content).child(spacer(arena, w.bottom));

  Element scroll = el::scroll(arena, std::move(content))
                       .width(el::SizeSpec::flex(1))
                       .height(el::SizeSpec::flex(1))
                       .id2(props.id, "scroll")
                       .on_scroll(grid_scroll());
  // The selection may lie past the last item, since update does not know the count. It then gets
  // neither a reveal request nor an Enter binding.
  const bool has_selection = state.selected && *state.selected < props.count;
  if (state.follow && has_selection) {
    // Taken from the window rather than computed anew, so the cell is placed with the numbers its
    // row was built with. The values are positional and must follow the field order of
    // GridMetrics.
    const GridMetrics m{w.columns, w.rows, w.tile_width, w.tile_height, w.stride};
    scroll = std::move(scroll).scroll_request(
        el::ScrollMode::Reveal, cell_origin(*state.selected, m, props.sections, props.header_height, props.gap));
  }
  // Signed, because Up needs the negative step. One row is as many items as there are columns:
  // with 4 columns, Down takes item 5 to 9 and Up takes it to 1.
  const auto columns = static_cast<std::int64_t>(w.columns);
  Element nav = el::column<GridMsg>(arena)
                    .width(el::SizeSpec::flex(1))
                    .height(el::SizeSpec::flex(1))
                    .id2(props.id, "nav")
                    .focusable()
                    .child(std::move(scroll))
                    .bind_key(NamedKey::Left, Move{-1})
                    .bind_key(NamedKey::Right, Move{1})
                    .bind_key(NamedKey::Up, Move{-columns})
                    .bind_key(NamedKey::Down, Move{columns});
  if (has_selection) nav = std::move(nav).bind_key(NamedKey::Enter, Activate{});
  return nav;
}

}  // namespace ui_components::virtual_grid
