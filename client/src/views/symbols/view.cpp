#include "views/symbols/view.h"

#include <cstdio>

#include "json/write.h"
#include "ui_components/table_view.h"
#include "views/chart/price_chart.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"
#include "views/symbols/card.h"

namespace quarndesk::views::symbols {
namespace {

namespace el = ui::element;
namespace table = ui_components::table;
using Sym = Action::Symbols;
using api::DailySource;
using api::MinuteBroker;

const ui_components::TableConfig& table_config() {
  using ui_components::ColumnWidth;
  static const ui_components::TableConfig config{{{"symbol", ColumnWidth::flex(1)},
                                                  {"exchange", ColumnWidth::fixed(10)},
                                                  {"instrument", ColumnWidth::fixed(12)},
                                                  {"lp", ColumnWidth::fixed(10)}},
                                                 "symbols",
                                                 false,
                                                 false};
  return config;
}

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

El results(Arena& arena, const state::AppState& s, const Theme& theme) {
  const auto& slot = s.symbols.results;
  if (auto block = page_slot_state(arena, theme, slot)) return std::move(*block);
  if (slot.value()->empty()) return empty_state(arena, theme, "no results", "type to search symbols");
  std::vector<ui_components::Row> rows;
  rows.reserve(slot.value()->size());
  for (const auto& m : *slot.value()) rows.push_back(row_cells(m));
  return table::view(table_config(), table::ViewContext{arena, is_touch()}, theme, s.symbols_table, rows)
      .map([](ui_components::TableMsg m) -> Action { return Sym::Table{std::move(m)}; });
}

El search_layout(Arena& arena, const state::AppState& s, const Theme& theme) {
  return el::column<Action>(arena)
      .gap(1)
      .child(text_field_row(arena, theme, "symbols", el::button<Action>(arena, "sync all", Sym::SyncAll{}),
                            el::button<Action>(arena, "sync daily", Sym::SyncDaily{}),
                            el::button<Action>(arena, "sync minute", Sym::SyncMinute{})))
      .child(el::text_input<Action>(arena, s.symbols.query,
                                    [](std::string text) -> Action { return Sym::SetQuery{std::move(text)}; })
                 .placeholder("search symbols...")
                 .width(SizeSpec::flex(1)))
      .child(results(arena, s, theme));
}

// The chart of the current mode's slot; a failed request shows its error.
template <class T>
El chart_content(Arena& arena, const Theme& theme, const state::Loadable<std::vector<T>>& slot) {
  if (const std::string* error = slot.error()) return failed_state(arena, theme, *error);
  const std::vector<T>* bars = slot.value();
  if (!bars) return loading_state(arena, theme, "loading chart...");
  if (bars->empty()) return empty_state(arena, theme, "no data", "no samples for this symbol/source");
  return chart::price_chart(arena, chart::samples_of(std::span<const T>(*bars)), theme);
}

El live_content(Arena& arena, const state::AppState& s, const Theme& theme) {
  const auto& slot = s.symbols.live;
  if (const std::string* error = slot.error()) return failed_state(arena, theme, *error);
  const api::LiveData* live = slot.value();
  if (!live) return muted(arena, theme, kLoadingText);
  if (!live->exists) return muted(arena, theme, "no live data");
  const json::Value* lp = live->data.find("lp");
  if (auto price = lp ? lp->as_f64() : std::nullopt) {
    return el::row<Action>(arena)
        .gap(1)
        .cross_align(CrossAlign::Centre)
        .child(el::text<Action>(arena, two_decimals(*price)).bold())
        .child(muted(arena, theme, "last traded price"));
  }
  return el::text<Action>(arena, json::to_compact(live->data));
}

El symbol_layout(Arena& arena, const state::AppState& s, const Theme& theme) {
  const auto& sym = s.symbols;
  El sources = el::row<Action>(arena).gap(1);
  const std::pair<const char*, DailySource> source_buttons[] = {
      {"kite", DailySource::Kite}, {"shoonya", DailySource::Shoonya}, {"nse", DailySource::Nse}};
  for (const auto& [name, source] : source_buttons) {
    sources = std::move(sources).child(el::button<Action>(arena, name, Sym::SetDailySource{source})
                                           .id2("source", name)
                                           .disabled(!sym.minute_mode && sym.daily_source == source));
  }
  sources = std::move(sources).child(
      el::button<Action>(arena, sym.minute_mode ? "daily bars" : "minute bars", Sym::ToggleMinute{}).id("toggle-minute"));

  El page = el::column<Action>(arena)
                .gap(1)
                .child(text_field_row(arena, theme, *sym.selected, el::button<Action>(arena, "back", Sym::ClearSelection{})))
                .child(std::move(sources));
  if (sym.minute_mode) {
    El brokers = el::row<Action>(arena).gap(1);
    const std::pair<const char*, MinuteBroker> broker_buttons[] = {{"kite", MinuteBroker::Kite},
                                                                   {"shoonya", MinuteBroker::Shoonya}};
    for (const auto& [name, broker] : broker_buttons) {
      brokers = std::move(brokers).child(el::button<Action>(arena, name, Sym::SetMinuteBroker{broker})
                                             .id2("minute-broker", name)
                                             .disabled(sym.minute_broker == broker));
    }
    page = std::move(page).child(std::move(brokers));
  }
  El chart = sym.minute_mode ? chart_content(arena, theme, sym.minute) : chart_content(arena, theme, sym.daily);
  return page_scroll(arena, std::move(page)
                                .child(card(arena, theme, label(arena, theme, "price chart", std::move(chart))))
                                .child(card(arena, theme, label(arena, theme, "live", live_content(arena, s, theme)))));
}

}  // namespace

std::string two_decimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::vector<std::string> row_cells(const api::SymbolMeta& m) {
  return {m.trading_symbol, m.exchange, m.instrument, m.lp ? two_decimals(*m.lp) : std::string()};
}

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  return s.symbols.selected ? symbol_layout(arena, s, theme) : search_layout(arena, s, theme);
}

}  // namespace quarndesk::views::symbols
