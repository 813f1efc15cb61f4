// The news page: the symbol filter, searching and paging.

#include <utility>
#include <variant>

#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"

namespace quarndesk::state::dispatch {

namespace {

// Edits to the symbol are only stored; a search or a page step settles the page number first and
// then requests, because the request reads the state as it stands.
void fetch_news(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  requests::news(state, *ctx);
}

}  // namespace

bool news(AppState& state, NewsAction action) {
  NewsState& n = state.news;
  std::visit(base::Overloaded{
                 [&](news::SetSymbol& a) { n.symbol = std::move(a.text); },
                 [&](news::Search&) {
                   n.page = 1;
                   fetch_news(state);
                 },
                 [&](news::Page& a) {
                   // From page 1 a step of -1 gives 0, which step_page lifts back to 1.
                   n.page = step_page(n.page, a.step);
                   fetch_news(state);
                 },
             },
             static_cast<NewsAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
