#pragma once
// The cell values the filter's completions offer, read through the view's memo or straight from
// the rows.
//
//   CompletionCells                   one column's values, lower-cased and as they are
//   completions_from(config, filter, cells)   filter_completions over them

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui_components/table.h"

namespace ui_components::table {

class CompletionCells {
 public:
  virtual size_t row_count() const = 0;
  // Whether the row's cell in the column may be offered (it is there, not empty and at most
  // kMaxCompletionBytes long); if so, the cell lower-cased and as it is, both valid until the
  // next call.
  virtual bool value(size_t column, size_t row, std::string_view& lowered, std::string_view& text) = 0;

 protected:
  ~CompletionCells() = default;
};

std::vector<Completion> completions_from(const TableConfig& config, std::string_view filter, CompletionCells& cells);

}  // namespace ui_components::table
