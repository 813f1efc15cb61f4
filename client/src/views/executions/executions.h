#pragma once
// The executions page's helpers beside its view (views/pages.h).
//
//   row_cells(e)   the five cells of an execution's row: strategy, status (its type), capital,
//                  start and end (empty when absent)

#include <string>
#include <vector>

#include "api/records_listed.h"

namespace quarndesk::views::executions {

std::vector<std::string> row_cells(const api::StrategyExecution& execution);

}  // namespace quarndesk::views::executions
