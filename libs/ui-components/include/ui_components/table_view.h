#pragma once
// The data table's element view. It reads a page's TableConfig, TableState and rows each frame
// and builds: a toolbar (filter input and "{shown} / {total}" counter), a header of sort cells,
// and a focusable navigation area holding the scrolled body. Only the rows of the body's window
// are built (body_window in table.h), and only their cells are read (with versioned rows once
// per version, kept cut to what a one-line text element keeps); two spacers stand for the
// rest. With `suggest` set and completions for the filter's last token, a non-blocking list
// floats under the toolbar. The shown order and the completions come from the state's memo while
// versioned rows, the filter text and the order stay the same (shown_rows in table.h).
//
//   view(config, cx, theme, state, rows)   the table; its messages are TableMsg (rows: a
//                                          TableRows, or texts held as Row)
//   view(props)                            the same from one record
//   header_cells(config, cx, theme, state) one sort cell per column
//   row(config, cx, theme, rows, data_index, position, selected)   one body row
//   row_cells(config, cx, theme, rows, data_index, selected)       its cells
//
// Keys of the navigation area: Up/Down select, Enter opens the selected row, "/" raises
// FocusFilter (the table binds "/" as well, so it reaches the filter wherever the focus is in
// the table's layer, except in a text field); a press on a row hands the navigation area the
// keyboard focus (Select raises its focus token). With `suggest` set the filter input is a
// suggestion input (SuggestionMsg, mapped into TableMsg): while its list shows, Up/Down highlight
// a completion, Enter or Tab take the highlighted one, Escape closes the list; without the list
// Enter accepts the typed text.
//
// The callbacks the view puts into its elements (those without captures are one shared
// constant each):
//   filter_change()        the filter input's edits: FilterText
//   body_scroll()          the body's scroll reports: Scrolled
//   suggestion_change()    the suggestion input's edits: suggestion::Edited
//   suggestion_keys(keys)  the suggestion input's named keys, as ListKeys decides them

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui_components/suggest.h"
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

// The messages of the suggestion input, in the order its key callback numbers them: 0 the
// edited text, 1 highlight a completion, 2 take one, 3 close the list, 4 accept the typed text.
// (The suggest box numbers its own messages differently: SuggestMsg.)
namespace suggestion {
struct Edited { std::string text; bool operator==(const Edited&) const = default; };
struct Highlight { size_t index = 0; bool operator==(const Highlight&) const = default; };
struct Take { size_t index = 0; bool operator==(const Take&) const = default; };
struct Close { bool operator==(const Close&) const = default; };
struct Accept { bool operator==(const Accept&) const = default; };
}  // namespace suggestion
using SuggestionMsg =
    std::variant<suggestion::Edited, suggestion::Highlight, suggestion::Take, suggestion::Close, suggestion::Accept>;

ui::element::SharedFn<TableMsg(std::string)> filter_change();
ui::element::ScrollCallback<TableMsg> body_scroll();
ui::element::SharedFn<SuggestionMsg(std::string)> suggestion_change();
ui::element::KeyCallback<SuggestionMsg> suggestion_keys(ListKeys keys);

// The keys of the table's completion list this frame: n completions, the state's highlight, and
// the list shown unless Escape or Enter closed it (an edit opens it again).
ListKeys completion_keys(const TableState& state, size_t n);

TableElement view(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                  const TableState& state, const TableRows& rows);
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
                 const TableRows& rows, size_t data_index, size_t position, bool selected);
TableElement row(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                 std::span<const Row> rows, size_t data_index, size_t position, bool selected);
std::vector<TableElement> row_cells(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                                    const TableRows& rows, size_t data_index, bool selected);
std::vector<TableElement> row_cells(const TableConfig& config, const ViewContext& cx, const ui::runtime::Theme& theme,
                                    std::span<const Row> rows, size_t data_index, bool selected);

}  // namespace ui_components::table
