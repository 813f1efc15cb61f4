// The events page: the filter, applying it and syncing events on the server.

#include <type_traits>
#include <utility>
#include <variant>

#include "api/workers.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

bool events(AppState& state, EventsAction action) {
  EventsState& ev = state.events;
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, events::SetSymbol>) {
          ev.symbol = std::move(a.text);
        } else if constexpr (std::is_same_v<A, events::SetDays>) {
          ev.days = std::move(a.text);
        } else if constexpr (std::is_same_v<A, events::Apply>) {
          if (auto ctx = context_of(state)) request_events(state, *ctx);
        } else if constexpr (std::is_same_v<A, events::Sync>) {
          // Set only when the request starts: its reply is what clears it.
          if (auto ctx = context_of(state)) {
            ev.syncing = true;
            api::sync_events(*ctx);
          }
        } else if constexpr (std::is_same_v<A, events::Table>) {
          ui_components::table::update(state.events_table, std::move(a.msg));
        }
      },
      action);
  return false;
}

}  // namespace quarndesk::state::dispatch
