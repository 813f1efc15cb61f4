#pragma once
// The virtual grid: a long run of items as equal tiles, as many to a row as fit, broken up by
// section headers, inside a scroll view that builds only what lies near the visible part.
//
//   view(state, arena, theme, props)   the grid's element (GridMsg); the owner keeps GridState
//   update(state, msg)                 the grid's own rules for its messages, for an owner that
//                                      takes them: Scrolled stores the report and stops following
//                                      the selection; Move steps the selection from where it is
//                                      (0 without one), saturating at 0 and at the largest index,
//                                      and follows it (Selected); Activate opens the selected item
//                                      (Open; nothing without a selection). Clamping to `count` is
//                                      the owner's
//   grid_scroll()                      the scroll view's callback: Scrolled with the report
//   visible_window(props, viewport)    the headers and rows within one view height above and
//                                      below the visible part, and the spacers around them
//   metrics(props, width)              columns, rows, tile size and row stride for a width
//   selection_metrics(...)             columns, rows and the selected row for keyboard moves
//   cell_origin(i, metrics, sections, header height, gap)   an item's tile in content space
//
// Layout model, the one rule every function here follows: items fill rows of `columns` tiles in
// item order; the header of a section stands just before the row holding its first item (in
// section order when several share a row; a section whose first item is past the last row has
// no header). A header takes gap + header_height, a row gap + tile height, from y = 0 down.
// A negative (or NaN) gap counts as 0.
//
// The built content is a top spacer, the window's entries and a bottom spacer, always exactly
// as tall as the whole layout, so tiles do not jump as entries enter and leave the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "gfx/geom.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/table.h"

namespace ui_components::virtual_grid {

struct GridSection {
  std::string title;
  std::size_t first = 0;  // index of the section's first item
};

struct GridProps {
  std::string id;  // prefix of every element id and memo key of the grid
  std::vector<GridSection> sections;
  std::size_t count = 0;
  float width = 0.0f;  // cells, used until the scroll view has reported its size
  float min_tile_width = 1.0f;
  float aspect = 1.0f;  // tile width / tile height
  float gap = 0.0f;
  float header_height = 1.0f;
};

struct GridState {
  std::optional<std::size_t> selected;
  std::optional<ScrollGeometry> viewport;  // the scroll view's last report
  bool follow = false;                     // keep the selected tile in view
  friend bool operator==(const GridState&, const GridState&) = default;
};

struct Scrolled {
  ScrollGeometry geometry;
  friend bool operator==(const Scrolled&, const Scrolled&) = default;
};
struct Activate {
  friend bool operator==(const Activate&, const Activate&) = default;
};
struct Move {
  std::int64_t step = 0;  // items: +-1 across, +-columns down and up
  friend bool operator==(const Move&, const Move&) = default;
};
using GridMsg = std::variant<Scrolled, Activate, Move>;

struct GridOutcome {
  enum class Kind : std::uint8_t { Selected, Open };
  Kind kind = Kind::Selected;
  std::size_t index = 0;
  friend bool operator==(const GridOutcome&, const GridOutcome&) = default;
};

std::optional<GridOutcome> update(GridState& state, const GridMsg& msg);
ui::element::ScrollCallback<GridMsg> grid_scroll();

struct GridMetrics {
  std::size_t columns = 1;
  std::size_t rows = 0;
  float tile_width = 1.0f;
  float tile_height = 1.0f;
  float stride = 1.0f;  // gap + tile height
};

struct GridEntry {
  enum class Kind : std::uint8_t { Header, Row };
  Kind kind = Kind::Row;
  std::size_t index = 0;  // the section (Header) or the row (Row)
  std::size_t first = 0;  // Row: items [first, end)
  std::size_t end = 0;
  friend bool operator==(const GridEntry&, const GridEntry&) = default;
};

struct GridWindow {
  std::vector<GridEntry> entries;
  std::size_t columns = 1;
  std::size_t rows = 0;
  float tile_width = 1.0f;
  float tile_height = 1.0f;
  float stride = 1.0f;
  float top = 0.0f;     // height of the spacer above the entries
  float bottom = 0.0f;  // height of the spacer below them
  float total = 0.0f;   // height of the whole content
};

struct SelectionMetrics {
  std::size_t columns = 1;
  std::size_t rows = 1;
  std::size_t selected_row = 0;
  std::size_t selected = 0;
  bool compact = false;
};

ui::element::Element<GridMsg> view(const GridState& state, ui::element::Arena& arena,
                                   const ui::runtime::Theme& theme, const GridProps& props);
GridWindow visible_window(const GridProps& props, const std::optional<ScrollGeometry>& viewport);
GridMetrics metrics(const GridProps& props, float width);
SelectionMetrics selection_metrics(std::size_t count, float width, float min_tile_width, float gap,
                                   std::size_t selected, float compact_width, bool compact);
// The tile's rectangle (x, y, tile width, tile height); the metrics come from metrics().
gfx::Rect cell_origin(std::size_t index, const GridMetrics& m, std::span<const GridSection> sections,
                      float header_height, float gap);

}  // namespace ui_components::virtual_grid
