#pragma once
// The strategies page's helpers beside its view (views/pages.h).
//
//   row_cells(o)        the narrow table's cells: name, status, active executions
//   overview_cells(o)   the wide table's cells: name, type, status, active, total, symbols, capital
//   form_offered(d)     whether the detail's editor may switch to its form fields

#include <string>
#include <vector>

#include "api/records_listed.h"
#include "state/app_state.h"

namespace quarndesk::views::strategies {

std::vector<std::string> row_cells(const api::StrategyOverview& o);
std::vector<std::string> overview_cells(const api::StrategyOverview& o);
bool form_offered(const state::StrategyDetail& d);

}  // namespace quarndesk::views::strategies
