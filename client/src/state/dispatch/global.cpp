// Actions of the whole window: switching pages, toasts, theme, help, refresh, Escape, the
// window buttons and quitting (the one action that ends the program).

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/requests.h"
#include "state/state.h"
#include "ui/element/chrome.h"
#include "ui_components/toast.h"

namespace quarndesk::state::dispatch {

namespace {

// Re-requests the current page. Unlike entering a page, this also asks again for data that
// is already loaded or failed (except on the training page, whose own refresh does that).
void refresh_page(AppState& state) {
  if (!state.connection) return;
  const api::ApiContext ctx = api_context(*state.connection);
  switch (state.page) {
    case Page::Dashboard:
      requests::dashboard(state, ctx);
      break;
    case Page::Strategies:
      reload_strategies(state, ctx);
      break;
    case Page::Backtest:
      api::fetch_strategy_list(ctx);
      break;
    case Page::Symbols:
      if (state.symbols.selected) {
        const std::string symbol = *state.symbols.selected;
        state.symbols.live.set_empty();
        requests::chart(state, ctx, symbol);
        api::fetch_live_data(ctx, symbol);
      } else {
        run_symbol_search(state);
      }
      break;
    case Page::Executions:
      requests::executions(state, ctx);
      break;
    case Page::Events:
      request_events(state, ctx);
      break;
    case Page::News:
      requests::news(state, ctx);
      break;
    case Page::Training:
      load_page(state, Page::Training);
      break;
    case Page::Brokers:
      requests::brokers(state, ctx);
      break;
  }
}

void switch_page(AppState& state, Page to) {
  const auto from = static_cast<uint8_t>(state.page);
  const auto next = static_cast<uint8_t>(to);
  state.slide = next > from ? int8_t{1} : next < from ? int8_t{-1} : int8_t{0};
  state.page = to;
  state.reveal_tab = true;
  load_page(state, to);
}

// The confirmation question the current page shows, answered No: true when there was one.
// Nothing is sent, as for a press on "no".
bool dismiss_question(AppState& state) {
  if (state.page == Page::Dashboard && state.dashboard.confirm_stop) {
    state.dashboard.confirm_stop.reset();
    return true;
  }
  if (state.page != Page::Strategies) return false;
  StrategiesState& s = state.strategies;
  if (s.detail) {
    // The stop-all question belongs to the list and is not shown under an open strategy.
    if (s.detail->confirm == PendingConfirm::None) return false;
    s.detail->confirm = PendingConfirm::None;
    return true;
  }
  return std::exchange(s.confirm_stop_all, false);
}

// Escape closes the innermost thing open, one per press: the help overlay above everything,
// then a training form (a modal that may be open over any page), then the current page's
// confirmation question (answered No), then its detail or selection.
void escape(AppState& state) {
  if (state.show_help) {
    state.show_help = false;
    return;
  }
  if (state.training.form) {
    state.training.form.reset();
    return;
  }
  if (dismiss_question(state)) return;
  if (state.page == Page::Executions && state.executions.selected) {
    state.executions.selected.reset();
  } else if (state.page == Page::Symbols && state.symbols.selected) {
    state.symbols.selected.reset();
  } else if (state.page == Page::Strategies && state.strategies.selected) {
    state.strategies.selected.reset();
    state.strategies.detail.reset();
  }
}

// The report of the list's probe, kept where the list's page keeps it; none for the list of a
// strategy no longer open.
ListInView* in_view(AppState& state, ListId list) {
  switch (list) {
    case ListId::NewsFeed: return &state.news.feed_in_view;
    case ListId::ActiveStrategies: return &state.dashboard.rows_in_view;
    case ListId::BacktestRuns: return &state.backtest.runs_in_view;
    case ListId::KiteAccounts: return &state.brokers.kite_accounts_in_view;
    case ListId::ShoonyaAccounts: return &state.brokers.shoonya_accounts_in_view;
    case ListId::ExecutionOrders: return &state.executions.orders_in_view;
    case ListId::TradingSymbols:
      return state.strategies.detail ? &state.strategies.detail->symbols_in_view : nullptr;
  }
  return nullptr;
}

}  // namespace

bool global(AppState& state, GeneralAction action) {
  return std::visit(base::Overloaded{
                        [&](general::SwitchPage& a) {
                          switch_page(state, a.page);
                          return false;
                        },
                        [&](general::DismissToast& a) {
                          ui_components::toast::dismiss(state.toasts, a.id);
                          return false;
                        },
                        [&](general::ToggleTheme&) {
                          state.light_theme = !state.light_theme;
                          return false;
                        },
                        [&](general::ToggleHelp&) {
                          state.show_help = !state.show_help;
                          return false;
                        },
                        [&](general::Refresh&) {
                          refresh_page(state);
                          return false;
                        },
                        [&](general::Escape&) {
                          escape(state);
                          return false;
                        },
                        [&](general::Window& a) { return ui::element::push_pressed_code(state.window_commands, a.code); },
                        [&](general::Quit&) { return true; },
                        [&](general::ListScrolled& a) {
                          if (ListInView* kept = in_view(state, a.list)) *kept = a.in_view;
                          return false;
                        },
                        [&](general::TabStripScrolled&) {
                          state.reveal_tab = false;
                          return false;
                        },
                    },
                    static_cast<GeneralAction::variant&>(action));
}

}  // namespace quarndesk::state::dispatch
