/*
 * Works out which headers and tile rows of a grid have to be built for a scroll position, and
 * where each one lies. The width gives the column count, and from that follow the row count and
 * tile size; headers are then slotted in before the rows their sections start in. visible_window
 * walks both in layout order and keeps what touches the viewport or one viewport height either
 * side of it. cell_origin places a single tile with the same products, so a scroll to it agrees
 * with the built rows.
 */
#include <algorithm>
#include <cmath>

#include "virtual_grid/geometry.h"

namespace ui_components::virtual_grid {
namespace {

// A tile count that no width reaches; keeps the float-to-integer conversion defined.
constexpr float kMaxColumns = 1.0e9f;

// n tiles need n * min_tile_width + (n - 1) * gap, which makes n the floor of (width + gap) /
// (min_tile_width + gap). Width 100, tiles of 30 and gap 5 give 105 / 35 = 3 columns.
std::size_t column_count(float width, float min_tile_width, float gap) {
  const float c = std::floor((width + gap) / (min_tile_width + gap));
  // Written as a negation so that NaN, which fails every comparison, also ends up as 1. The result
  // is never 0, and callers divide by it.
  if (!(c >= 1.0f)) return 1;
  return static_cast<std::size_t>(std::min(c, kMaxColumns));
}

}  // namespace

// std::max(v, lo) would hand a NaN back, because it returns its first argument when the comparison
// fails.
float at_least(float v, float lo) { return v >= lo ? v : lo; }
float clean_gap(float gap) { return at_least(gap, 0.0f); }

// columns must not be 0. A section that starts in the middle of a row has its header before that
// whole row: first item 7 in 3 columns gives row 2.
std::vector<HeaderSlot> header_slots(std::span<const GridSection> sections, std::size_t columns,
                                     std::size_t rows) {
  std::vector<HeaderSlot> slots;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const std::size_t row = sections[s].first / columns;
    if (row < rows) slots.push_back({row, s});
  }
  // The sort has to be stable: sections that start in the same row compare equal and must keep
  // their section order.
  std::stable_sort(slots.begin(), slots.end(), [](const HeaderSlot& a, const HeaderSlot& b) { return a.row < b.row; });
  return slots;
}

GridMetrics metrics(const GridProps& props, float width) {
  const float gap = clean_gap(props.gap);
  GridMetrics m;
  m.columns = column_count(at_least(width, 1.0f), at_least(props.min_tile_width, 1.0f), gap);
  // Rounds up, so 10 items in 3 columns make 3 + 1 = 4 rows, and no items make 0 rows.
  m.rows = props.count / m.columns + (props.count % m.columns != 0 ? 1 : 0);
  const float c = static_cast<float>(m.columns);
  // Tiles stretch to fill the width left by the gaps: width 100, 3 columns and gap 5 give (100 -
  // 10) / 3 = 30.
  m.tile_width = at_least((width - (c - 1.0f) * gap) / c, 1.0f);
  m.tile_height = m.tile_width / at_least(props.aspect, 0.1f);
  m.stride = gap + m.tile_height;
  return m;
}

// Without a viewport, props.width and a height of four rows stand in for it, at offset 0.
GridWindow visible_window(const GridProps& props, const std::optional<ScrollGeometry>& viewport) {
  const float width = viewport ? viewport->visible_w : props.width;
  const GridMetrics m = metrics(props, width);
  GridWindow w;
  w.columns = m.columns;
  w.rows = m.rows;
  w.tile_width = m.tile_width;
  w.tile_height = m.tile_height;
  w.stride = m.stride;

  const float view_h = viewport ? viewport->visible_h : 4.0f * m.stride;
  const float offset = viewport ? viewport->offset_y : 0.0f;
  const float header = clean_gap(props.gap) + props.header_height;
  const std::vector<HeaderSlot> slots = header_slots(props.sections, m.columns, m.rows);
  const float window_top = std::max(offset - view_h, 0.0f);
  const float content = static_cast<float>(slots.size()) * header + static_cast<float>(m.rows) * m.stride;
  // With offset 500 and a view height of 200 the window runs from 300 to 900, one view height
  // beyond each edge of what is visible, but never past the content.
  const float window_bottom = std::min(offset + 2.0f * view_h, content);

  // One pass in layout order; an entry is built when it touches [window_top, window_bottom].
  // Positions are counted (headers x extent + rows x stride), not summed as we go: a running
  // sum drifts by cells far down a long grid, and cell_origin computes the same products.
  std::size_t headers_before = 0, rows_before = 0;
  const auto position = [&] {
    return header * static_cast<float>(headers_before) + static_cast<float>(rows_before) * m.stride;
  };
  std::optional<float> first_start;
  float last_end = 0.0f;
  const auto visit = [&](GridEntry entry, float extent) {
    const float y = position();
    if (y <= window_bottom && y + extent >= window_top) {
      if (!first_start) first_start = y;
      last_end = y + extent;
      w.entries.push_back(entry);
    }
  };
  std::size_t next = 0;
  for (std::size_t r = 0; r < m.rows; ++r) {
    // The slots are sorted by row, so one forward index is enough to emit each header just before
    // its row.
    for (; next < slots.size() && slots[next].row == r; ++next) {
      visit({GridEntry::Kind::Header, slots[next].section, 0, 0}, header);
      ++headers_before;
    }
    const std::size_t first = r * m.columns;
    // The end is clipped to the item count, so the last row may hold fewer items than there are
    // columns.
    visit({GridEntry::Kind::Row, r, first, std::min(first + m.columns, props.count)}, m.stride);
    ++rows_before;
  }
  const float y = position();
  // Nothing was built, as with an empty grid: total, top and bottom keep their default values.
  if (!first_start) return w;
  w.total = std::max(y, 0.0f);
  w.top = *first_start;
  // top and bottom are the heights left out before the first and after the last built entry; with
  // the built extents between them they add up to total.
  w.bottom = std::max(w.total - last_end, 0.0f);
  return w;
}

// An empty list counts as one item, so it still has a row and selects index 0. A selection past
// the end is pulled back: 10 items in 3 columns with selected 12 give index 9 in row 3.
SelectionMetrics selection_metrics(std::size_t count, float width, float min_tile_width, float gap,
                                   std::size_t selected, float compact_width, bool compact) {
  SelectionMetrics s;
  s.columns = column_count(width, at_least(min_tile_width, 1.0f), clean_gap(gap));
  const std::size_t items = std::max<std::size_t>(count, 1);
  s.rows = items / s.columns + (items % s.columns != 0 ? 1 : 0);
  s.selected = std::min(selected, count == 0 ? 0 : count - 1);
  s.selected_row = s.selected / s.columns;
  s.compact = compact || width < compact_width;
  return s;
}

// Counts the headers at or above the item's row, its own row's included. With gap 5, header height
// 20, stride 40 and one header above, row 2 starts at 25 + 80 = 105.
gfx::Rect cell_origin(std::size_t index, const GridMetrics& m, std::span<const GridSection> sections,
                      float header_height, float gap) {
  const float g = clean_gap(gap);
  const std::size_t columns = std::max<std::size_t>(m.columns, 1);
  const std::size_t column = index % columns, row = index / columns;
  std::size_t headers = 0;
  for (const GridSection& s : sections) {
    const std::size_t srow = s.first / columns;
    // The test against m.rows drops the same sections that header_slots drops, which keeps both
    // position counts equal.
    if (srow <= row && srow < m.rows) ++headers;
  }
  return gfx::Rect{(g + m.tile_width) * static_cast<float>(column),
                   (g + header_height) * static_cast<float>(headers) + static_cast<float>(row) * m.stride,
                   m.tile_width, m.tile_height};
}

}  // namespace ui_components::virtual_grid
