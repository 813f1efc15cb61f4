#include "ui_components/table.h"

#include "base/overloaded.h"

namespace ui_components::table {
std::optional<size_t> update(TableState& state, TableMsg msg) {
  return std::visit(
      base::Overloaded{
          [&](FilterText& m) -> std::optional<size_t> {
            state.filter = std::move(m.text);
            state.selected.reset();
            // Every edit offers the new text's completions from the first one.
            state.completion = 0;
            state.completions_closed = false;
            return std::nullopt;
          },
          [&](SortBy& m) -> std::optional<size_t> {
            if (state.sort && state.sort->first == m.column) {
              state.sort->second = !state.sort->second;
            } else {
              state.sort = std::make_pair(m.column, true);
            }
            return std::nullopt;
          },
          [&](Select& m) -> std::optional<size_t> {
            state.selected = m.position;
            state.follow = true;
            // A press on a row selects it; the rows' keys must then reach the navigation area,
            // not whatever had the focus (Down would walk on to the page's buttons).
            state.rows_focus_token += 1;
            return std::nullopt;
          },
          [&](Open& m) -> std::optional<size_t> { return m.row; },
          [&](Scrolled& m) -> std::optional<size_t> {
            state.scroll = m.geometry;
            state.follow = false;
            return std::nullopt;
          },
          [&](FocusFilter&) -> std::optional<size_t> {
            state.focus_token += 1;  // unsigned: wraps at 2^64
            return std::nullopt;
          },
          [&](HighlightCompletion& m) -> std::optional<size_t> {
            state.completion = m.index;
            return std::nullopt;
          },
          [&](CloseCompletions&) -> std::optional<size_t> {
            state.completions_closed = true;
            return std::nullopt;
          },
      },
      msg);
}

}  // namespace ui_components::table
