#pragma once
// What the filter and the sort read of a table's rows: each cell lower-cased (and, for the sort
// and the filter's orderings, read as a number). apply_filter lowers the cells of held texts as
// it reaches them; the view's memo reads each column once per version of the rows (ColumnTexts:
// made cells kept, lower-cased copies of the cells that need one), so typing in the filter
// lowers nothing again.
//
//   LoweredCells                      the rows as the filter reads them
//   filter_lowered(filter, columns, cells, out)   apply_filter over them, into `out`
//   sort_rows(shown, column, rows, ascending)      the sort over one column's texts

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui_components/table.h"

namespace ui_components::table {

class LoweredCells {
 public:
  virtual size_t row_count() const = 0;
  // How many cells the row has (a row without cells fails every word).
  virtual size_t cell_count(size_t row) = 0;
  // The cell lower-cased; "" beyond the row's cells. Valid until the next call.
  virtual std::string_view cell(size_t row, size_t column) = 0;
  // The cell read whole as a number (read_cell_number of the lower-cased cell).
  virtual bool number(size_t row, size_t column, double& out);

 protected:
  ~LoweredCells() = default;
};

// The rows that pass, ascending, appended to `out` (4 bytes a row).
void filter_lowered(std::string_view filter, std::span<const TableColumn> columns, LoweredCells& cells,
                    std::vector<uint32_t>& out);

class ColumnTexts;

// Sorts the data rows of `shown` stably on the column's cells: compare_cells' order. While the
// sort runs it holds one block: a row's key of 12 bytes (its number, or 7 bytes of its
// lower-cased text at a time) and as much again for the radix sort, and in a column of texts 4
// bytes a row and the lower-cased texts (room for an eighth more than a look at a few hundred
// cells promises). A column mixing numbers and texts takes 16 bytes a row and the merge half as
// much again; a column whose cells are all the same text takes nothing. The column's texts are
// read in place.
void sort_rows(std::vector<uint32_t>& shown, const ColumnTexts& column, const TableRows& rows, bool ascending);

}  // namespace ui_components::table
