#pragma once
// What the view reads of the rows of its window, kept in the table state's memo.
//
//   WindowCells(config, state, rows, shown, window)   the cells of the shown positions
//       [window.first, window.end) for row(): with versioned rows each row is read once while
//       the version holds, each cell's head only (TableRows::cell_head, kCellHeadBytes);
//       otherwise read straight from the rows.

#include <cstddef>
#include <span>
#include <string>

#include "ui_components/table.h"

namespace ui_components::table {

class WindowCells final : public TableRows {
 public:
  WindowCells(const TableConfig& config, const TableState& state, const TableRows& rows, const ShownOrder& shown,
              RowWindow window);
  size_t size() const override { return rows_.size(); }
  std::string_view cell(size_t row, size_t column, std::string& scratch) const override;

 private:
  const TableRows& rows_;
  TableMemoEntry* entry_ = nullptr;
};

}  // namespace ui_components::table
