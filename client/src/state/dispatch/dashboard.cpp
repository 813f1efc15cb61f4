// The dashboard: refreshing it and stopping a running strategy after confirmation.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/workers.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/state.h"

namespace quarndesk::state::dispatch {

// Stopping a strategy takes two actions that share confirm_stop: AskStop turns a list position
// into a name and stores it, and AnswerStop takes the name out and sends the stop request only on
// yes with a connection.
bool dashboard(AppState& state, DashboardAction action) {
  std::visit(base::Overloaded{
                 [&](dashboard::Refresh&) {
                   if (state.connection) requests::dashboard(state, api_context(*state.connection));
                 },
                 [&](dashboard::AskStop& a) {
                   // Only the list the button was built from says which strategy it stops.
                   const Loadable<api::RecordList<api::StrategyOverview>>& active = state.dashboard.active;
                   const api::RecordList<api::StrategyOverview>* list = active.value();
                   // A button built from list version 7 is ignored once version 8 is loaded, and
                   // position 3 in a list of 3 is refused too.
                   if (!list || active.version() != a.list_version || a.position >= list->size()) return;
                   // Keeping the name instead of the position means a later reload cannot change
                   // which strategy the answer stops.
                   state.dashboard.confirm_stop = std::string((*list)[a.position].name);
                   state.dashboard.confirm_asked = ask_question(state);
                 },
                 [&](dashboard::AnswerStop& a) {
                   // Emptying the question first closes it on either answer, and a second answer
                   // finds no name and sends nothing.
                   std::optional<std::string> name = std::exchange(state.dashboard.confirm_stop, std::nullopt);
                   if (name && a.yes && state.connection) {
                     api::stop_strategy(api_context(*state.connection), api::StopTarget::strategy(std::move(*name)));
                   }
                 },
             },
             static_cast<DashboardAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
