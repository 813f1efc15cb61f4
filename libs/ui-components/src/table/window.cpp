// The pieces of the table view that need no element layer: the body's window, the selection
// and the messages of keys and presses.
#include <cmath>
#include <limits>

#include "base/floats.h"
#include "ui_components/table.h"

namespace ui_components::table {
namespace {

float usable_height(float row_height) {
  return std::isfinite(row_height) && row_height > 0 ? row_height : kRowHeight;
}

size_t add_saturating(size_t a, size_t b) {
  return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
}

}  // namespace

RowWindow body_window(const std::optional<ScrollGeometry>& scroll, size_t n, float row_height) {
  if (!scroll) return {0, std::min(kRowsBeforeFirstScroll, n)};
  const double h = usable_height(row_height);
  // NaN and negative offsets read as 0 (sat_size gives 0 for NaN; the max keeps -inf out).
  const double offset = std::isnan(scroll->offset_y) ? 0.0 : std::fmax(scroll->offset_y, 0.0);
  const size_t first = std::min(base::sat_size(offset / h), n);
  const size_t visible = base::sat_size(std::ceil(static_cast<double>(scroll->visible_h) / h));
  const size_t end = std::min(add_saturating(add_saturating(first, visible), 1), n);
  return {first, end};
}

bool body_bar_shows(const std::optional<ScrollGeometry>& scroll, size_t n, float row_height) {
  if (!scroll) return false;
  // The same test as the bar's own: content taller than the view. The rows' height is summed
  // in floats by layout as here (whole multiples of the row height).
  return static_cast<float>(n) * usable_height(row_height) > scroll->visible_h;
}

float flex_room(const TableConfig& config, float width, bool bar) {
  // Summed as layout sums a row's children: the gaps first, then each fixed column in order.
  const size_t n = config.columns.size();
  float used = n == 0 ? 0.0f : kColumnGap * static_cast<float>(n - 1);
  for (const TableColumn& c : config.columns) {
    if (c.width.kind == ColumnWidth::Kind::Fixed) used += c.width.usable();
  }
  const float inner = width - (bar ? ui::element::kScrollBarStrip : 0.0f);
  const float room = inner - used;
  return room > 0.0f ? room : 0.0f;
}

std::optional<size_t> effective_selection(const TableState& state, size_t n) {
  if (!state.selected || n == 0) return std::nullopt;
  return std::min(*state.selected, n - 1);
}

namespace {

template <class Shown>
NavKeys nav_keys_over(const TableState& state, const Shown& shown) {
  const size_t n = shown.size();
  NavKeys keys;
  const auto sel = effective_selection(state, n);
  if (!sel) return keys;  // Select 0 both ways, Enter unbound
  keys.up.position = *sel == 0 ? 0 : *sel - 1;
  keys.down.position = std::min(*sel + 1, n - 1);
  keys.enter = Open{shown[*sel]};
  return keys;
}

template <class Shown>
TableMsg row_press_over(const TableConfig& config, const TableState& state, const Shown& shown, size_t position) {
  const bool opens = config.row_press == RowPress::Opens || effective_selection(state, shown.size()) == position;
  if (position < shown.size() && opens) {
    return Open{shown[position]};
  }
  return Select{position};
}

}  // namespace

NavKeys nav_keys(const TableState& state, std::span<const size_t> shown) { return nav_keys_over(state, shown); }
NavKeys nav_keys(const TableState& state, const ShownOrder& shown) { return nav_keys_over(state, shown); }

TableMsg row_press(const TableConfig& config, const TableState& state, std::span<const size_t> shown, size_t position) {
  return row_press_over(config, state, shown, position);
}
TableMsg row_press(const TableConfig& config, const TableState& state, const ShownOrder& shown, size_t position) {
  return row_press_over(config, state, shown, position);
}

std::optional<float> keep_visible_y(const TableState& state, size_t n, float row_height) {
  const auto sel = effective_selection(state, n);
  if (!state.follow || !sel) return std::nullopt;
  return static_cast<float>(static_cast<double>(*sel) * usable_height(row_height));
}

std::string header_title(const TableConfig& config, const TableState& state, size_t column) {
  std::string title = column < config.columns.size() ? config.columns[column].title : std::string();
  if (state.sort && state.sort->first == column) title += state.sort->second ? " \xE2\x96\xB2" : " \xE2\x96\xBC";
  return title;
}

std::string counter_text(size_t shown, size_t total) { return std::to_string(shown) + " / " + std::to_string(total); }

ShownOrder ShownOrder::all(size_t n) {
  ShownOrder order;
  order.size_ = n;
  return order;
}

}  // namespace ui_components::table
