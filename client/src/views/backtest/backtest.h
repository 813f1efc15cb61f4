#pragma once
// The backtest page's helpers beside its view (views/pages.h).
//
//   form(elements, nominal, min_column, gap)   the elements as a grid: a column of rows of
//                                              floor(nominal / max(min_column, 1)) cells
//   pnl_text(pnl)                              "pnl 12.50"

#include <string>
#include <vector>

#include "views/widgets.h"

namespace quarndesk::views::backtest {

El form(Arena& arena, std::vector<El> elements, float nominal_width, float min_column_width, float gap);
std::string pnl_text(double pnl);

}  // namespace quarndesk::views::backtest
