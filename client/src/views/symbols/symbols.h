#pragma once
// The symbols page's helpers beside its view (views/pages.h).
//
//   row_cells(meta)   the four cells of a result row: symbol, exchange, instrument, lp (two
//                     decimals, empty when the server sent none)

#include <string>
#include <vector>

#include "api/records_market.h"

namespace quarndesk::views::symbols {

std::vector<std::string> row_cells(const api::SymbolMeta& meta);

}  // namespace quarndesk::views::symbols
