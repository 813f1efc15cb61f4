#pragma once
// The data table's element view. It reads a page's TableConfig, TableState and rows each frame
// and builds: a toolbar (filter input and "{shown} / {total}" counter), a header of sort cells,
// and a focusable navigation area holding the scrolled body. Only the rows of the body's window
// are built (body_window in table.h); two spacers stand for the rest. With `suggest` set and
// completions for the filter's last token, a non-blocking list floats under the toolbar.
//
//   view(config, cx, theme, state, rows)   the table; its messages are TableMsg
//   view(props)                            the same from one record
//   header_cells(config, cx, theme, state) one sort cell per column
//   row(config, cx, theme, rows, data_index, position, selected)   one body row
//   row_cells(config, cx, theme, rows, data_index, selected)       its cells
//
// Keys of the navigation area: Up/Down select, Enter opens the selected row, "/" raises
// FocusFilter. Tab in the filter input takes the first completion.

#include <cstddef>
#include <span>
#include <vector>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/table.h"

namespace ui_components::table {

// The frame's element context: the arena the tree is built in and the UI density.
struct ViewContext {
  ui::element::Arena& arena;
  bool touch = false;
  // Rows and header are 1 cell high, 1.5 under touch density.
  float row_height() const { return touch ? kTouchRowHeight : kRowHeight; }
};

inline constexpr const char* kFilterPlaceholder = "filter  \xC2\xB7  field:value  \xC2\xB7  press / to focus";

using TableElement = ui::element::Element<TableMsg>;

TableElement view(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                  const TableState& state, std::span<const Row> rows);

struct TableProps {
  const TableConfig& config;
  ViewContext cx;
  const ui::runtime::Theme& theme;
  const TableState& state;
  std::span<const Row> rows;
};
TableElement view(const TableProps& props);

std::vector<TableElement> header_cells(const TableConfig& config, const ViewContext& cx,
                                       const ui::runtime::Theme& theme, const TableState& state);
TableElement row(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                 std::span<const Row> rows, size_t data_index, size_t position, bool selected);
std::vector<TableElement> row_cells(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                                    std::span<const Row> rows, size_t data_index, bool selected);

}  // namespace ui_components::table
