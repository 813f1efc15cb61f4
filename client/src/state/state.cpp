// The start-up state, entering a page and the request routines that actions and replies share.

#include "state/state.h"

#include <chrono>
#include <utility>

#include "api/accounts.h"
#include "gfx/font.h"
#include "state/requests.h"
#include "state/text.h"
#include "ui/runtime/clipboard.h"
#include "ui_components/toast.h"

namespace quarndesk::state {
namespace {

uint64_t wall_clock_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms > 0 ? static_cast<uint64_t>(ms) : 0;  // a clock before the epoch reads 0
}

// Events are asked for this many days back when the typed number is blank or unreadable.
constexpr int64_t kDefaultEventDays = 7;
// The events page has no paging of its own.
constexpr int64_t kEventsPage = 1;

}  // namespace

namespace requests {

std::optional<api::ApiContext> context_of(const AppState& s) {
  if (!s.connection) return std::nullopt;
  return api_context(*s.connection);
}

void active_strategies(AppState& s, const api::ApiContext& ctx) {
  s.dashboard.active.set_empty();
  s.dashboard.summary = {};
  s.dashboard.summary_of = 0;
  api::fetch_active_strategies(ctx);
}

void dashboard(AppState& s, const api::ApiContext& ctx) {
  active_strategies(s, ctx);
  api::fetch_kite_status(ctx);
  api::fetch_shoonya_status(ctx);
}

void brokers(AppState& s, const api::ApiContext& ctx) {
  s.brokers.accounts.set_empty();
  api::fetch_brokers(ctx);
  api::fetch_kite_status(ctx);
  api::fetch_shoonya_status(ctx);
  api::fetch_kite_login_url(ctx);
  api::fetch_shoonya_login_url(ctx);
}

void executions(AppState& s, const api::ApiContext& ctx) {
  s.executions.list.set_empty();
  api::fetch_executions(ctx, s.executions.filter, s.executions.page);
}

void news(AppState& s, const api::ApiContext& ctx) {
  s.news.list.set_empty();
  api::fetch_news(ctx, unless_blank(s.news.symbol), s.news.page);
}

void training_tab_if_empty(TrainingState& t, const api::ApiContext& ctx) {
  switch (t.tab) {
    case TrainingTab::Datasets:
      if (t.datasets.is_empty()) api::fetch_datasets(ctx);
      break;
    case TrainingTab::Jobs:
      if (t.jobs.is_empty()) api::fetch_training_jobs(ctx);
      break;
    case TrainingTab::Models:
      if (t.models.is_empty()) {
        api::fetch_models(ctx);
        api::fetch_model_catalog(ctx);
      }
      break;
  }
}

void chart(AppState& s, const api::ApiContext& ctx, const std::string& symbol) {
  SymbolsState& sy = s.symbols;
  if (sy.minute_mode) {
    sy.minute.set_empty();
    api::fetch_minute_samples(ctx, symbol, sy.minute_broker);
  } else {
    sy.daily.set_empty();
    api::fetch_daily_samples(ctx, symbol, sy.daily_source);
  }
}

}  // namespace requests

AppState default_app_state() {
  auto [tx, rx] = api::make_results_channel();
  // Every field is named so that a field added later cannot go without its default unseen.
  return AppState{
      .connection = std::nullopt,
      .login = std::nullopt,
      .ui_font = std::nullopt,
      .toasts = {},
      .window_commands = {},
      .results_tx = std::move(tx),
      .results_rx = std::move(rx),
      .now_ms = wall_clock_ms(),
      .strategies_table = {},
      .symbols_table = {},
      .executions_table = {},
      .events_table = {},
      .datasets_table = {},
      .jobs_table = {},
      .models_table = {},
      .dashboard = {},
      .strategies = {},
      .backtest = {},
      .symbols = {},
      .executions = {},
      .events = {},
      .news = {},
      .training = {},
      .brokers = {},
  };
}

AppState new_app_state() {
  AppState s = default_app_state();
  s.ui_font = gfx::font::primary_font();
  s.custom_chrome = true;
  if (auto connection = api::accounts::restore_connection(s.results_tx)) {
    s.connection = std::move(*connection);
    load_page(s, s.page);
  } else {
    s.login = LoginForm{};
  }
  return s;
}

api::ApiContext api_context(const api::Connection& connection) { return api::ApiContext::from(connection); }

void load_page(AppState& s, Page page) {
  if (!s.connection) return;
  const api::ApiContext ctx = api_context(*s.connection);
  switch (page) {
    case Page::Dashboard:
      requests::dashboard(s, ctx);
      break;
    case Page::Strategies:
      if (!s.strategies.overview.is_empty()) break;
      api::fetch_strategies_overview(ctx);
      api::fetch_strategy_list(ctx);
      break;
    case Page::Backtest:
      // The names may have changed since they were last fetched; the reply replaces them.
      api::fetch_strategy_list(ctx);
      break;
    case Page::Symbols:
      break;  // the search runs from the search text
    case Page::Executions:
      if (!s.executions.list.is_empty()) break;
      requests::executions(s, ctx);
      break;
    case Page::Events:
      if (!s.events.list.is_empty()) break;
      request_events(s, ctx);
      break;
    case Page::News:
      if (!s.news.list.is_empty()) break;
      requests::news(s, ctx);
      break;
    case Page::Training:
      requests::training_tab_if_empty(s.training, ctx);
      break;
    case Page::Brokers:
      if (!s.brokers.accounts.is_empty()) break;
      requests::brokers(s, ctx);
      break;
  }
}

void select_strategy(AppState& s, std::string name) {
  s.strategies.selected = name;
  StrategyDetail detail;
  detail.name = name;
  s.strategies.detail = std::move(detail);
  if (!s.connection) return;
  const api::ApiContext ctx = api_context(*s.connection);
  api::fetch_strategy_state(ctx, name);
  api::fetch_strategy_config(ctx, name);
  api::fetch_strategy_schema(ctx, name);
  // The symbols endpoint asks for an id; the strategy's name is the only one the client holds.
  api::fetch_trading_symbols(ctx, name, name);
}

void reload_strategies(AppState& s, const api::ApiContext& ctx) {
  s.strategies.overview.set_empty();
  api::fetch_strategies_overview(ctx);
  api::fetch_strategy_list(ctx);
}

void select_symbol(AppState& s, std::string symbol) {
  s.symbols.selected = symbol;
  s.symbols.daily.set_empty();
  s.symbols.minute.set_empty();
  s.symbols.live.set_empty();
  if (!s.connection) return;
  const api::ApiContext ctx = api_context(*s.connection);
  requests::chart(s, ctx, symbol);
  api::fetch_live_data(ctx, std::move(symbol));
}

void run_symbol_search(AppState& s) {
  if (!s.connection) return;
  std::string query = s.symbols.query;
  if (is_blank(query)) {
    // No search is under way any more: a late reply of the last one is dropped, not shown
    // under the blank search text.
    s.symbols.last_query.clear();
    s.symbols.results = Loadable<api::RecordList<api::SymbolMeta>>::loaded({});
    return;
  }
  s.symbols.last_query = query;
  s.symbols.results.set_empty();
  api::search_symbols(api_context(*s.connection), std::move(query));
}

void select_execution(AppState& s, std::string id, std::optional<std::string> symbol) {
  // Both slots start empty so nothing of the previously open execution shows under this one.
  s.executions.selected = id;
  s.executions.detail.set_empty();
  s.executions.orders_lines.reset();
  s.executions.summary.set_empty();
  s.executions.summary_symbol = symbol;
  if (!s.connection) return;
  const api::ApiContext ctx = api_context(*s.connection);
  api::fetch_execution_detail(ctx, std::move(id));
  if (symbol) api::fetch_symbol_summary(ctx, std::move(*symbol));
}

void request_events(AppState& s, const api::ApiContext& ctx) {
  s.events.list.set_empty();
  const int64_t days = parse_i64(s.events.days).value_or(kDefaultEventDays);
  api::fetch_events(ctx, unless_blank(s.events.symbol), days, kEventsPage);
}

void copy_to_clipboard(AppState& s, std::string text) {
  using ui_components::toast::ToastKind;
  base::Status done = ui::runtime::clipboard::set_text(text);
  if (done) {
    ui_components::toast::push_str(s.toasts, ToastKind::Success, "copied");
  } else {
    ui_components::toast::push(s.toasts, ToastKind::Error, "copy failed: " + done.error());
  }
}

}  // namespace quarndesk::state
