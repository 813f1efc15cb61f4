#pragma once
// The executions page: the server's executions fifty to a page, or one execution's detail.
//
//   row_cells(execution)   the five cells of its table row: strategy, status, capital, start, end

#include <string>
#include <vector>

#include "api/records_strategy.h"

namespace quarndesk::views::executions {

std::vector<std::string> row_cells(const api::StrategyExecution& execution);

}  // namespace quarndesk::views::executions
