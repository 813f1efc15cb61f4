#pragma once
// Shared pieces of the grid's geometry: value clean-up and where section headers stand.

#include <cstddef>
#include <span>
#include <vector>

#include "ui_components/virtual_grid.h"

namespace ui_components::virtual_grid {

// v, or lo when v is below lo or NaN.
float at_least(float v, float lo);
// A negative or NaN gap is no gap.
float clean_gap(float gap);

// A header's place: the row it stands before and its section.
struct HeaderSlot {
  std::size_t row = 0;
  std::size_t section = 0;
};
// The headers in layout order (by row, then section order); sections past the last row have
// none.
std::vector<HeaderSlot> header_slots(std::span<const GridSection> sections, std::size_t columns,
                                     std::size_t rows);

}  // namespace ui_components::virtual_grid
