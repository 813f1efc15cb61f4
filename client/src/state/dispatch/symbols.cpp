// The symbols page: the search, the chart's sources and modes, and syncing symbol data.

#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

namespace {

void sync_symbols(AppState& state, api::SyncKind kind) {
  auto ctx = context_of(state);
  // Without a request nothing would ever clear the flag again.
  if (!ctx) return;
  state.symbols.syncing = true;
  api::sync_symbols(*ctx, kind, state.symbols.selected);
}

}  // namespace

bool symbols(AppState& state, SymbolsAction action) {
  SymbolsState& s = state.symbols;
  std::visit(base::Overloaded{
                 [&](symbols::SetQuery& a) {
                   // The search itself waits for a pause in typing (the per-frame update starts it).
                   s.query = std::move(a.text);
                   s.search_pending = true;
                   s.edited_at = state.frame_time;
                 },
                 [&](symbols::Table& a) {
                   auto opened = ui_components::table::update(state.symbols_table, std::move(a.msg));
                   const auto* results = s.results.value();
                   if (opened && results && *opened < results->size()) {
                     select_symbol(state, std::string((*results)[*opened].trading_symbol));
                   }
                 },
                 [&](symbols::Select& a) { select_symbol(state, std::move(a.symbol)); },
                 [&](symbols::SetDailySource& a) {
                   s.daily_source = a.source;
                   auto ctx = context_of(state);
                   if (ctx && s.selected) {
                     // Daily bars are fetched even while the chart shows minutes: they are ready on return.
                     s.daily.set_empty();
                     api::fetch_daily_samples(*ctx, *s.selected, s.daily_source);
                   }
                 },
                 [&](symbols::ToggleMinute&) {
                   s.minute_mode = !s.minute_mode;
                   auto ctx = context_of(state);
                   if (ctx && s.selected) requests::chart(state, *ctx, *s.selected);
                 },
                 [&](symbols::SetMinuteBroker& a) {
                   s.minute_broker = a.broker;
                   auto ctx = context_of(state);
                   if (ctx && s.selected && s.minute_mode) requests::chart(state, *ctx, *s.selected);
                 },
                 [&](symbols::SyncAll&) { sync_symbols(state, api::SyncKind::All); },
                 [&](symbols::SyncDaily&) { sync_symbols(state, api::SyncKind::Daily); },
                 [&](symbols::SyncMinute&) { sync_symbols(state, api::SyncKind::Minute); },
                 [&](symbols::ClearSelection&) { s.selected.reset(); },
             },
             static_cast<SymbolsAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
