#pragma once
// The request rows that entering a page, refreshing it and the page actions share. Each empties
// the slot its reply fills (when it has one) and starts the requests in a fixed order; the
// caller decides whether they are needed. Internal to the state module.

#include <optional>
#include <string>

#include "api/workers.h"
#include "state/app_state.h"

namespace quarndesk::state::requests {

// The context for one request, or none while signed out.
std::optional<api::ApiContext> context_of(const AppState& state);

// The dashboard's active strategies (emptied first).
void active_strategies(AppState& state, const api::ApiContext& ctx);
// Active strategies (emptied first), then the Kite and Shoonya statuses.
void dashboard(AppState& state, const api::ApiContext& ctx);
// Broker accounts (emptied first), both statuses and both login links.
void brokers(AppState& state, const api::ApiContext& ctx);
// The executions list (emptied first) with the filter as typed and the current page.
void executions(AppState& state, const api::ApiContext& ctx);
// The news list (emptied first) with the symbol filter unless blank and the current page.
void news(AppState& state, const api::ApiContext& ctx);
// The current training tab's data when its slot is empty; the models tab brings the catalogue.
void training_tab_if_empty(TrainingState& training, const api::ApiContext& ctx);
// The chart of `symbol` in the current mode: minute or daily bars (that slot emptied first).
void chart(AppState& state, const api::ApiContext& ctx, const std::string& symbol);

}  // namespace quarndesk::state::requests
