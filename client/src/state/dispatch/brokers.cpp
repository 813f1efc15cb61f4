// The brokers page: refreshing it and copying the login links.

#include <variant>

#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/state.h"

namespace quarndesk::state::dispatch {

// Refreshing starts requests only when context_of gives a context, while the two copy actions send
// nothing and work from links already held in the state. The result is false for each action,
// since only true ends the program.
bool brokers(AppState& state, BrokersAction action) {
  BrokersState& b = state.brokers;
  std::visit(base::Overloaded{
                 [&](brokers::Refresh&) { if (auto ctx = context_of(state)) requests::brokers(state, *ctx); },
                 [&](brokers::CopyKiteLoginUrl&) {
                   // A null value() means there is no link to copy, and the press then does
                   // nothing.
                   if (const auto* url = b.kite_login_url.value()) copy_to_clipboard(state, *url);
                 },
                 [&](brokers::CopyShoonyaLoginUrl&) {
                   if (const auto* url = b.shoonya_login_url.value()) copy_to_clipboard(state, *url);
                 },
             },
             static_cast<BrokersAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
