// The action dispatcher: one user action in, the state changed and the requests it needs
// started. Runs on the UI thread and never waits: a request is a worker thread whose single
// reply the result handler applies later.
//
// This file holds the common rule (every action raises the revision) and hands each action to
// its group: one file per group in this folder, declared in groups.h.

#include <utility>
#include <variant>

#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/state.h"

namespace quarndesk::state {

bool dispatch_action(AppState& state, Action action) {
  // Every action gets a new view, also one that turns out to change nothing.
  state.revision += 1;
  return std::visit(
      base::Overloaded{
          [&](LoginAction& a) { return dispatch::login(state, std::move(a)); },
          [&](GeneralAction& a) { return dispatch::global(state, std::move(a)); },
          [&](DashboardAction& a) { return dispatch::dashboard(state, std::move(a)); },
          [&](StrategiesAction& a) { return dispatch::strategies(state, std::move(a)); },
          [&](BacktestAction& a) { return dispatch::backtest(state, std::move(a)); },
          [&](SymbolsAction& a) { return dispatch::symbols(state, std::move(a)); },
          [&](ExecutionsAction& a) { return dispatch::executions(state, std::move(a)); },
          [&](EventsAction& a) { return dispatch::events(state, std::move(a)); },
          [&](NewsAction& a) { return dispatch::news(state, std::move(a)); },
          [&](TrainingAction& a) { return dispatch::training(state, std::move(a)); },
          [&](BrokersAction& a) { return dispatch::brokers(state, std::move(a)); },
      },
      static_cast<Action::variant&>(action));
}

}  // namespace quarndesk::state
