/*
 * Keeps the command palette's state and works out what one frame of it shows. update applies a
 * message and hands back an item index only when an entry is activated; plan filters the items
 * through matches and derives the highlight, key messages, list height and counter without
 * changing the state. The stored selection is a position in the filtered list and is not checked
 * when stored, so plan limits it on each call, while Activate carries an index into the full item
 * list.
 */
#include "ui_components/palette.h"

#include <algorithm>
#include <cmath>

#include "fuzzy/fuzzy.h"
#include "base/overloaded.h"

namespace ui_components::palette {

std::optional<size_t> update(PaletteState& state, PaletteMsg msg) {
  return std::visit(base::Overloaded{
                        [&](Query& q) -> std::optional<size_t> {
                          state.query = std::move(q.text);
                          // The old position belongs to the previous filter result, so a new query
                          // starts at the first row.
                          state.selected = 0;
                          return std::nullopt;
                        },
                        [&](Select& s) -> std::optional<size_t> {
                          state.selected = s.position;
                          return std::nullopt;
                        },
                        [&](Activate& a) -> std::optional<size_t> {
                          state.open = false;
                          return a.item;
                        },
                        [&](Close&) -> std::optional<size_t> {
                          state.open = false;
                          return std::nullopt;
                        },
                    },
                    msg);
}

std::vector<size_t> matches(std::string_view query, std::span<const PaletteItem> items) {
  std::vector<size_t> out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (query.empty() || fuzzy::is_subsequence(query, items[i].label) || fuzzy::is_subsequence(query, items[i].detail))
      out.push_back(i);
  }
  return out;
}

PalettePlan plan(const PaletteState& state, std::span<const PaletteItem> items, float width, float height) {
  PalettePlan p;
  p.matches = matches(state.query, items);
  p.rows = std::min(p.matches.size(), kMaxRows);
  // A selection past the built rows (a stored position from a longer list, or one more Down)
  // would highlight nothing and let Enter open an entry nobody can see: it shows as the last
  // built row instead.
  const size_t last = p.rows == 0 ? 0 : p.rows - 1;
  p.shown = std::min(state.selected, last);
  p.up = Select{p.shown == 0 ? 0 : p.shown - 1};
  p.down = Select{std::min(p.shown + 1, last)};
  // With three rows from matches {2, 5, 9}, a stored selection of 7 gives shown = 2, up = 1, down
  // = 2 and Enter on item 9.
  if (p.rows > 0) p.enter = Activate{p.matches[p.shown]};
  // The cap is height - 10 but at least 3: a height of 30 allows 20, a height of 8 allows 3.
  if (p.rows > 0)
    p.list_height = std::fmin(static_cast<float>(p.rows) * kRowHeight, std::fmax(height - 10.0f, 3.0f));
  p.keep_visible_y = static_cast<float>(p.shown) * kRowHeight;
  p.card_width = std::fmin(std::fmax(width - 8.0f, 20.0f), 52.0f);  // fmax/fmin: a NaN size gives 20
  p.counter = state.query.empty() ? std::to_string(items.size())
                                  : std::to_string(p.matches.size()) + " of " + std::to_string(items.size());
  return p;
}

}  // namespace ui_components::palette
