#pragma once
// The symbols page: the catalogue search, or one symbol's chart and live price.
//
//   row_cells(meta)   the four cells of its result row: symbol, exchange, instrument, lp
//   two_decimals(v)   fixed-point with two digits after the point

#include <string>
#include <vector>

#include "api/records_market.h"

namespace quarndesk::views::symbols {

std::vector<std::string> row_cells(const api::SymbolMeta& meta);
std::string two_decimals(double v);

}  // namespace quarndesk::views::symbols
