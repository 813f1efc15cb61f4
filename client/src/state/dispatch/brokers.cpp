// The brokers page: refreshing it and copying the login links.

#include <type_traits>
#include <variant>

#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/state.h"

namespace quarndesk::state::dispatch {

bool brokers(AppState& state, BrokersAction action) {
  BrokersState& b = state.brokers;
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, brokers::Refresh>) {
          if (auto ctx = context_of(state)) requests::brokers(state, *ctx);
        } else if constexpr (std::is_same_v<A, brokers::CopyKiteLoginUrl>) {
          if (const auto* url = b.kite_login_url.value()) copy_to_clipboard(state, *url);
        } else if constexpr (std::is_same_v<A, brokers::CopyShoonyaLoginUrl>) {
          if (const auto* url = b.shoonya_login_url.value()) copy_to_clipboard(state, *url);
        }
      },
      action);
  return false;
}

}  // namespace quarndesk::state::dispatch
