#pragma once
// What the filter and the sort read of a table's rows: each cell lower-cased (and, for the sort
// and the filter's orderings, read as a number). apply_filter lowers the cells of held texts as
// it reaches them; the view's memo keeps them lowered per column for as long as the rows'
// version holds, so typing in the filter lowers nothing.
//
//   LoweredCells                      the rows as the filter reads them
//   filter_lowered(filter, columns, cells)   apply_filter over them
//   CellKey, sort_keys(shown, ascending, keys)   the sort over keys made by the caller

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

std::vector<size_t> filter_lowered(std::string_view filter, std::span<const TableColumn> columns, LoweredCells& cells);

// What one cell sorts by: its number, or its lower-cased text. The text's first 16 bytes also
// sit in the key as two big-endian words (zero-padded), so most comparisons end without
// following the pointer: padded prefixes that differ order the texts the way the bytes do.
struct CellKey {
  size_t row = 0;
  double number = 0;
  uint64_t head[2] = {0, 0};
  const char* text = nullptr;
  size_t length = 0;
  bool is_number = false;
};

// The key of a cell from its lower-cased text (which must outlive the key) and its number.
CellKey cell_key(size_t row, std::string_view lowered, bool is_number, double number);

// Sorts the keys stably (compare_cells' comparison) and writes their rows into shown, which
// has as many entries.
void sort_keys(std::vector<CellKey>& keys, bool ascending, std::vector<size_t>& shown);

}  // namespace ui_components::table
