/*
 * Builds the symbols page from the app state: the catalogue search, or one symbol's chart and live
 * price when a symbol is selected. Nothing here changes the state; buttons, inputs and table
 * messages carry actions instead. The results table, the chart and the live block read loadable
 * slots, and a slot's version tells whether bars or text made earlier belong to what it holds now.
 * Errors and missing values are turned into message blocks before a slot's value is dereferenced,
 * so the order of those early returns matters.
 */
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/config_form.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "views/chart/price_chart.h"
#include "views/frame.h"
#include "views/json_block.h"
#include "views/page_states.h"
#include "views/pages.h"
#include "views/symbols/symbols.h"

namespace quarndesk::views::symbols {

namespace el = ui::element;
namespace table = ui_components::table;
using Sym = state::SymbolsAction;
using api::DailySource;
using api::MinuteBroker;

namespace {

// The results' table reads each cell from the list where it holds the record.
using M = api::ListedSymbol;

// Built on the first call and shared by later ones, so the page's table and row_cells use the same
// columns. The symbol, exchange and instrument columns return views into the record, so the list
// must outlive the read. The lp column builds its own text: 101.5 gives "101.50", and an unset lp
// gives an empty cell.
const table::RecordTable<M>& symbol_table() {
  using W = table::ColumnWidth;
  static const table::RecordTable<M> kTable(
      "symbols",
      {
          {"symbol", W::flex(1), [](const M& m) -> std::string_view { return m.trading_symbol; }},
          {"exchange", W::fixed(10), [](const M& m) -> std::string_view { return m.exchange; }},
          {"instrument", W::fixed(12), [](const M& m) -> std::string_view { return m.instrument; }},
          {"lp", W::fixed(10), [](const M& m) { return m.lp ? state::format_fixed(*m.lp, 2) : std::string(); }},
      });
  return kTable;
}

}  // namespace

std::vector<std::string> row_cells(const api::SymbolMeta& m) {
  // The columns read a record in the form it has inside a list, so the meta is put into a list of
  // one, which lives until its cells are returned as strings.
  const api::RecordList<api::SymbolMeta> one{m};
  return symbol_table().cells(one[0]);
}

namespace {

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

El results_table(Arena& arena, const state::AppState& s, const Theme& theme, const api::RecordList<api::SymbolMeta>& list) {
  const table::RecordTable<M>& t = symbol_table();
  // The slot's version goes with the rows to identify the list's content. Table messages come out
  // wrapped as Sym::Table, so the page raises a single action type.
  return table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, s.symbols_table,
                     t.rows(list, s.symbols.results.version()))
      .map([](table::TableMsg msg) -> Action { return Sym::Table{std::move(msg)}; });
}

El search_layout(Arena& arena, const state::AppState& s, const Theme& theme) {
  El header = text_field_row(arena, theme, "symbols", el::button<Action>(arena, "sync all", Sym::SyncAll{}),
                             el::button<Action>(arena, "sync daily", Sym::SyncDaily{}),
                             el::button<Action>(arena, "sync minute", Sym::SyncMinute{}));
  El search = el::text_input<Action>(arena, s.symbols.query,
                                     [](std::string text) -> Action { return Sym::SetQuery{std::move(text)}; })
                  .placeholder("search symbols...")
                  .width(SizeSpec::flex(1));
  El page = el::column<Action>(arena).gap(1).height(SizeSpec::flex(1)).child(std::move(header)).child(std::move(search));
  // Before the first search nothing is on its way: the page reads as after a blank search.
  const bool searched = !s.symbols.results.is_empty() || !s.symbols.last_query.empty();
  if (!searched) return std::move(page).child(empty_state(arena, theme, "no results", "type to search symbols"));
  // Must come before the dereference below: while the slot has no list to show, this return is
  // what keeps value() from being read.
  if (auto pending = page_slot_state(arena, theme, s.symbols.results)) return std::move(page).child(std::move(*pending));
  const auto& list = *s.symbols.results.value();
  // A search that found nothing shows the same block as a page not searched yet.
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no results", "type to search symbols"));
  return std::move(page).child(results_table(arena, s, theme, list));
}

// The chart of the current mode's bars. A failed request shows its error rather than a chart
// that loads for ever. The bars come with the reply (made once for the slot's content, where it
// was read) and are shared with every frame's chart; a slot filled some other way has them made
// here, for this frame (sharing the slot's list).
template <class T>
El chart_content(Arena& arena, const Theme& theme, const state::Loadable<api::RecordList<T>>& slot,
                 const state::SlotBars& made) {
  const api::RecordList<T>* bars = slot.value();
  // The error is tested before the list, so it is shown even if the slot also holds bars. The list
  // pointer may be null until the loading return below has passed.
  if (const std::string* error = slot.error()) return failed_state(arena, theme, *error);
  if (!bars) return loading_state(arena, theme, "loading chart...");
  if (bars->empty()) return empty_state(arena, theme, "no data", "no samples for this symbol/source");
  if (const auto* shared = made.bars_for(slot.version())) return chart::price_chart(arena, *shared, theme);
  return chart::price_chart(arena, std::make_shared<const chart::ChartBars>(*bars), theme);
}

// The last traded price when the live data carries a number "lp", else the data as it came.
El live_content(Arena& arena, const Theme& theme, const state::SymbolsState& sym) {
  const state::Loadable<api::LiveData>& slot = sym.live;
  if (const std::string* error = slot.error()) return el::text_wrapped<Action>(arena, *error).fg(theme.error);
  const api::LiveData* live = slot.value();
  if (!live) return muted(arena, theme, kLoadingText);
  if (!live->exists) return muted(arena, theme, "no live data");
  // The price read with the reply; a slot filled any other way is read here.
  const std::optional<double> price =
      sym.live_text.text_for(slot.version()) ? sym.live_price : state::last_traded_price(*live);
  // When the text was made for this version, live_price is used as it is, even if unset, and the
  // data is not read again. Without a price the code falls through to the JSON block; a price of
  // 101.5 shows as "101.50".
  if (price) {
    return el::row<Action>(arena)
        .gap(1)
        .cross_align(CrossAlign::Centre)
        .child(el::text<Action>(arena, state::format_fixed(*price, 2)).bold())
        .child(muted(arena, theme, "last traded price"));
  }
  return json_block(arena, sym.live_text, slot.version(), live->data, state::JsonForm::Compact);
}

El source_row(Arena& arena, std::optional<gfx::FontId> font, const state::SymbolsState& sym) {
  static constexpr std::pair<std::string_view, DailySource> kSources[] = {
      {"kite", DailySource::Kite}, {"shoonya", DailySource::Shoonya}, {"nse", DailySource::Nse}};
  El row = el::row<Action>(arena).gap(1);
  for (const auto& [name, source] : kSources) {
    // The chosen daily source is marked by being unpressable; minute mode leaves all three open.
    row = std::move(row).child(el::button<Action>(arena, name, Sym::SetDailySource{source})
                                   .id2("source", name)
                                   .disabled(!sym.minute_mode && sym.daily_source == source));
  }
  // The label names the bars a press switches to, not those on show: in minute mode it reads
  // "daily bars".
  return std::move(row).child(
      steady_button(arena, font, sym.minute_mode ? "daily bars" : "minute bars", {"daily bars", "minute bars"},
                    Sym::ToggleMinute{})
          .id("toggle-minute"));
}

El broker_row(Arena& arena, const state::SymbolsState& sym) {
  static constexpr std::pair<std::string_view, MinuteBroker> kBrokers[] = {{"kite", MinuteBroker::Kite},
                                                                           {"shoonya", MinuteBroker::Shoonya}};
  El row = el::row<Action>(arena).gap(1);
  // "kite" and "shoonya" also name buttons in the source row, which stands above this one, so the
  // first part of the id keeps the two rows apart.
  for (const auto& [name, broker] : kBrokers) {
    row = std::move(row).child(el::button<Action>(arena, name, Sym::SetMinuteBroker{broker})
                                   .id2("minute-broker", name)
                                   .disabled(sym.minute_broker == broker));
  }
  return row;
}

El symbol_layout(Arena& arena, const state::AppState& s, const Theme& theme) {
  // Needs a selected symbol: the title dereferences it untested, and view calls this only when one
  // is set.
  const state::SymbolsState& sym = s.symbols;
  El page = el::column<Action>(arena)
                .gap(1)
                .child(text_field_row(arena, theme, *sym.selected,
                                      el::button<Action>(arena, "back", Sym::ClearSelection{})))
                .child(source_row(arena, s.ui_font, sym));
  if (sym.minute_mode) page = std::move(page).child(broker_row(arena, sym));
  // Pass each slot together with the bars made from that same slot. chart_content matches them by
  // version number alone, so a mixed pair could draw the other mode's bars.
  El chart = sym.minute_mode ? chart_content(arena, theme, sym.minute, sym.minute_chart)
                             : chart_content(arena, theme, sym.daily, sym.daily_chart);
  page = std::move(page)
             .child(card(arena, theme).child(label(arena, theme, "price chart", std::move(chart))))
             .child(card(arena, theme).child(label(arena, theme, "live", live_content(arena, theme, sym))));
  return page_scroll(arena, std::move(page));
}

}  // namespace

// A selection decides the layout by itself, whatever the query and the results hold.
El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  return s.symbols.selected ? symbol_layout(arena, s, theme) : search_layout(arena, s, theme);
}

}  // namespace quarndesk::views::symbols
