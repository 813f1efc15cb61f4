// The news page: the symbol filter, searching and paging.

#include <type_traits>
#include <utility>
#include <variant>

#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"

namespace quarndesk::state::dispatch {

namespace {

void fetch_news(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  requests::news(state, *ctx);
}

}  // namespace

bool news(AppState& state, NewsAction action) {
  NewsState& n = state.news;
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, news::SetSymbol>) {
          n.symbol = std::move(a.text);
        } else if constexpr (std::is_same_v<A, news::Search>) {
          n.page = 1;
          fetch_news(state);
        } else if constexpr (std::is_same_v<A, news::Page>) {
          n.page = step_page(n.page, a.step);
          fetch_news(state);
        }
      },
      action);
  return false;
}

}  // namespace quarndesk::state::dispatch
