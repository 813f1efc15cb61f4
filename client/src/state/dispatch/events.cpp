// The events page: the filter, applying it and syncing events on the server.

#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

bool events(AppState& state, EventsAction action) {
  EventsState& ev = state.events;
  std::visit(base::Overloaded{
                 [&](events::SetSymbol& a) { ev.symbol = std::move(a.text); },
                 [&](events::SetDays& a) { ev.days = std::move(a.text); },
                 [&](events::Apply&) { if (auto ctx = context_of(state)) request_events(state, *ctx); },
                 [&](events::Sync&) {
                   // Set only when the request starts: its reply is what clears it.
                   if (auto ctx = context_of(state)) {
                     ev.syncing = true;
                     api::sync_events(*ctx);
                   }
                 },
                 [&](events::Table& a) {
                   ui_components::table::update(state.events_table, std::move(a.msg));
                 },
             },
             static_cast<EventsAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
