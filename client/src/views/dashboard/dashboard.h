#pragma once
// The dashboard's helpers beside its view (views/pages.h).
//
//   active_rows(list)   the strategies with running executions, in list order

#include <functional>
#include <vector>

#include "api/records_strategy.h"

namespace quarndesk::views::dashboard {

std::vector<std::reference_wrapper<const api::StrategyOverview>> active_rows(
    const std::vector<api::StrategyOverview>& list);

}  // namespace quarndesk::views::dashboard
