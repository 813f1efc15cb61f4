#pragma once
// The dispatcher's groups, one function each, each in its own file of this folder.
// dispatch_action raises the revision and then hands the group's own action to its function;
// the result asks the runtime to quit.

#include "state/action.h"
#include "state/app_state.h"

namespace quarndesk::state::dispatch {

bool login(AppState& state, LoginAction action);
bool global(AppState& state, GeneralAction action);
bool dashboard(AppState& state, DashboardAction action);
bool strategies(AppState& state, StrategiesAction action);
bool backtest(AppState& state, BacktestAction action);
bool symbols(AppState& state, SymbolsAction action);
bool executions(AppState& state, ExecutionsAction action);
bool events(AppState& state, EventsAction action);
bool news(AppState& state, NewsAction action);
bool training(AppState& state, TrainingAction action);
bool brokers(AppState& state, BrokersAction action);

}  // namespace quarndesk::state::dispatch
