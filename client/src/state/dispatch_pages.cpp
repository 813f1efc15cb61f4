// Actions of the pages behind the strategy editor: backtest, symbols, executions, events and
// news (this file), training and brokers (dispatch_pages_training.cpp). Each group function
// applies one action to the state and starts the requests it needs; none ends the program.

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "api/workers.h"
#include "api/bodies.h"
#include "base/numtext.h"
#include "base/text.h"
#include "json/decode.h"
#include "json/envelopes.h"
#include "state/dispatch_groups.h"
#include "state/dispatch_pages_util.h"
#include "state/requests.h"
#include "state/state.h"
#include "state/text.h"

namespace quarndesk::state {
namespace pages {

// Carries out the actions of five pages, of which the backtest has the longest path. Its texts are
// stored as typed and read only on demand: generating variants parses the two JSON texts, and a
// run needs those variants, a strategy and a readable capital before it replaces the sweep under
// way. Cancel flag and generation link the state to the stream that start_sweep opens. The other
// pages mostly store a value and fetch through a context, and without one they skip the request.
// Paging goes through step_page, which keeps page numbers at 1 or more.
int64_t step_page(int64_t page, int64_t step) {
  int64_t next = 0;
  // A step from the views is small, but nothing stops a huge one: saturate instead of wrapping.
  if (__builtin_add_overflow(page, step, &next)) {
    next = step > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return next < 1 ? 1 : next;
}

// Blank text means the default capital, while text that is not a finite number is an error: "   "
// gives kDefaultSweepCapital, "abc" gives the error text that run_sweep shows.
base::Result<double> read_sweep_capital(std::string_view text) {
  std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return kDefaultSweepCapital;
  auto capital = base::parse_f64(trimmed);
  // A typo must not silently run the whole sweep with some other capital, and a non-finite
  // capital cannot be sent at all.
  if (!capital || !std::isfinite(*capital)) return base::Err(api::kCapitalNotNumber);
  return *capital;
}

}  // namespace pages

namespace {

using requests::context_of;

// Both texts must parse before anything is replaced. After a mistake in either one the earlier
// variants stay in place and can still be run.
void generate_variants(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  BacktestState& bt = state.backtest;
  auto base = json::parse(bt.base_config);
  if (!base) {
    bt.error = "invalid base config JSON: " + base.error();
    return;
  }
  auto options = json::from_text<std::vector<json::PathValueOption>>(bt.path_value_options);
  if (!options) {
    bt.error = "invalid path/value options JSON: " + options.error();
    return;
  }
  bt.error.reset();
  // Emptied before the request, so that a run started before the new variants arrive stops at
  // "generate variants first" instead of using the old ones.
  bt.variants.set_empty();
  api::expand_config_variants(*ctx, std::move(*base), std::move(*options));
}

// The checks all come before the first change to the sweep: a run refused for a missing strategy,
// missing variants or a bad capital leaves the sweep under way and its results alone.
void run_sweep(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  BacktestState& bt = state.backtest;
  // A field emptied (or left blank) names no strategy either.
  if (!bt.strategy || base::trim_white_space(*bt.strategy).empty()) {
    bt.error = "choose a strategy first";
    return;
  }
  // Points into bt.variants and is used again at the end, so nothing in between may empty or
  // replace the variants.
  const auto* variants = bt.variants.value();
  if (!variants) {
    bt.error = "generate variants first";
    return;
  }
  auto capital = pages::read_sweep_capital(bt.capital);
  if (!capital) {
    bt.error = capital.error();
    return;
  }

  bt.runs.clear();
  bt.completed = 0;
  bt.total = 0;
  bt.running = true;
  bt.error.reset();
  // The sweep still streaming (if any) is stopped, and its events, some of which may already
  // wait in the results channel, are told apart by the generation and dropped.
  if (bt.cancel && *bt.cancel) (*bt.cancel)->store(true, std::memory_order_relaxed);
  // A new flag, not the old one lowered again: the old stream may not have looked at its flag yet
  // and would then carry on.
  bt.cancel = api::make_cancel_flag();
  // Must be raised before start_sweep, which hands the number to the stream. If it was 4, the new
  // stream's events carry 5, and late ones carrying 4 are recognised as old.
  bt.generation += 1;

  pages::start_sweep(*ctx, bt, *variants, *bt.strategy, *capital);
}

// Stops the stream but keeps the runs and counts gathered so far. The generation stays the same
// too, so events already waiting in the channel still count as this sweep's.
void cancel_sweep(BacktestState& bt) {
  if (bt.cancel) {
    // Relaxed order is enough, because the flag is a lone signal and no other data is published
    // through it.
    if (*bt.cancel) (*bt.cancel)->store(true, std::memory_order_relaxed);
    bt.cancel.reset();
  }
  bt.running = false;
}

void sync_symbols(AppState& state, api::SyncKind kind) {
  auto ctx = context_of(state);
  // Without a request nothing would ever clear the flag again.
  if (!ctx) return;
  state.symbols.syncing = true;
  // The selected symbol goes along with each kind of sync, SyncKind::All included.
  api::sync_symbols(*ctx, kind, state.symbols.selected);
}

void fetch_executions(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  requests::executions(state, *ctx);
}

void fetch_news(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  requests::news(state, *ctx);
}

}  // namespace

namespace dispatch {

bool backtest(AppState& state, BacktestAction action) {
  BacktestState& bt = state.backtest;
  // The chain has no final else: a new alternative without a branch of its own compiles and is
  // silently ignored. The same holds for the other visitors below.
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, backtest::ChooseStrategy>) bt.strategy = std::move(a.name);
        else if constexpr (std::is_same_v<A, backtest::SetDate>) bt.date = std::move(a.text);
        else if constexpr (std::is_same_v<A, backtest::SetCapital>) bt.capital = std::move(a.text);
        else if constexpr (std::is_same_v<A, backtest::SetBaseConfig>) bt.base_config = std::move(a.text);
        else if constexpr (std::is_same_v<A, backtest::SetPathValueOptions>) bt.path_value_options = std::move(a.text);
        else if constexpr (std::is_same_v<A, backtest::SetDataSource>) bt.data_source = std::move(a.text);
        else if constexpr (std::is_same_v<A, backtest::GenerateVariants>) generate_variants(state);
        else if constexpr (std::is_same_v<A, backtest::Run>) run_sweep(state);
        else if constexpr (std::is_same_v<A, backtest::Cancel>) cancel_sweep(bt);
      },
      action);
  return false;
}

bool symbols(AppState& state, SymbolsAction action) {
  SymbolsState& s = state.symbols;
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, symbols::SetQuery>) {
          // The search itself waits for a pause in typing (the per-frame update starts it).
          s.query = std::move(a.text);
          s.search_pending = true;
          // Each edit moves this time forward, so the pause is counted from the last change, not
          // the first.
          s.edited_at = state.frame_time;
        } else if constexpr (std::is_same_v<A, symbols::Table>) {
          auto opened = ui_components::table::update(state.symbols_table, std::move(a.msg));
          const auto* results = s.results.value();
          // The table may have been drawn over an older, longer result list, so an index past the
          // current end is ignored.
          if (opened && results && *opened < results->size()) {
            select_symbol(state, (*results)[*opened].trading_symbol);
          }
        } else if constexpr (std::is_same_v<A, symbols::Select>) {
          select_symbol(state, std::move(a.symbol));
        } else if constexpr (std::is_same_v<A, symbols::SetDailySource>) {
          s.daily_source = a.source;
          auto ctx = context_of(state);
          if (ctx && s.selected) {
            // Daily bars are fetched even while the chart shows minutes: they are ready on return.
            s.daily.set_empty();
            api::fetch_daily_samples(*ctx, *s.selected, s.daily_source);
          }
        } else if constexpr (std::is_same_v<A, symbols::ToggleMinute>) {
          // Flipped before the request, which is given the whole state and so sees the new mode.
          s.minute_mode = !s.minute_mode;
          auto ctx = context_of(state);
          if (ctx && s.selected) requests::chart(state, *ctx, *s.selected);
        } else if constexpr (std::is_same_v<A, symbols::SetMinuteBroker>) {
          s.minute_broker = a.broker;
          auto ctx = context_of(state);
          // While the chart shows daily bars the broker is only stored; the next ToggleMinute
          // requests the chart with it already set.
          if (ctx && s.selected && s.minute_mode) requests::chart(state, *ctx, *s.selected);
        } else if constexpr (std::is_same_v<A, symbols::SyncAll>) {
          sync_symbols(state, api::SyncKind::All);
        } else if constexpr (std::is_same_v<A, symbols::SyncDaily>) {
          sync_symbols(state, api::SyncKind::Daily);
        } else if constexpr (std::is_same_v<A, symbols::SyncMinute>) {
          sync_symbols(state, api::SyncKind::Minute);
        } else if constexpr (std::is_same_v<A, symbols::ClearSelection>) {
          s.selected.reset();
        }
      },
      action);
  return false;
}

bool executions(AppState& state, ExecutionsAction action) {
  ExecutionsState& e = state.executions;
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, executions::SetFilter>) {
          e.filter = std::move(a.text);
        } else if constexpr (std::is_same_v<A, executions::ApplyFilter>) {
          // Another filter may match fewer executions, so paging starts over instead of staying
          // on, say, page 7 of a list that now has 2.
          e.page = 1;
          fetch_executions(state);
        } else if constexpr (std::is_same_v<A, executions::Table>) {
          auto opened = ui_components::table::update(state.executions_table, std::move(a.msg));
          const auto* list = e.list.value();
          if (opened && list && *opened < list->size()) {
            const api::StrategyExecution& row = (*list)[*opened];
            std::optional<std::string> symbol;
            // A row may name several symbols, and the first one is opened with it: a row with A
            // and B opens with A, a row with none opens without a symbol.
            if (!row.trading_symbols.empty()) symbol = row.trading_symbols.front();
            select_execution(state, row.id, std::move(symbol));
          }
        } else if constexpr (std::is_same_v<A, executions::Open>) {
          // Only the id is known here, so no symbol is preselected.
          select_execution(state, std::move(a.id), std::nullopt);
        } else if constexpr (std::is_same_v<A, executions::Page>) {
          // From page 3 a step of -5 gives -2, which becomes page 1; the fetch is made even if the
          // page did not change.
          e.page = pages::step_page(e.page, a.step);
          fetch_executions(state);
        } else if constexpr (std::is_same_v<A, executions::CloseDetail>) {
          e.selected.reset();
        }
      },
      action);
  return false;
}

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
          // Symbol and days are only stored while being edited; this is where they take effect.
          if (auto ctx = context_of(state)) request_events(state, *ctx);
        } else if constexpr (std::is_same_v<A, events::Sync>) {
          // Set only when the request starts: its reply is what clears it.
          if (auto ctx = context_of(state)) {
            ev.syncing = true;
            api::sync_events(*ctx);
          }
        } else if constexpr (std::is_same_v<A, events::Table>) {
          // The returned row is ignored: an event has no detail to open.
          ui_components::table::update(state.events_table, std::move(a.msg));
        }
      },
      action);
  return false;
}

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
          // From page 2 a step of the largest int64_t would overflow, and step_page gives that
          // largest value instead of a negative page.
          n.page = pages::step_page(n.page, a.step);
          fetch_news(state);
        }
      },
      action);
  return false;
}

}  // namespace dispatch
}  // namespace quarndesk::state
