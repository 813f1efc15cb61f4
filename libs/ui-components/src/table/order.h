#pragma once
// The row order's pieces that the view's memo uses on rows read through a TableRows.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace ui_components::table {

// Sorts the shown row indices stably on one column, `column[row]` being that row's cell (rows
// beyond it read as ""), with the comparison of compare_cells.
void sort_on_column(std::vector<size_t>& shown, bool ascending, std::span<const std::string> column);

}  // namespace ui_components::table
