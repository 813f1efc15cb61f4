/*
 * Builds the events page as an element tree: a header with the sync and refresh buttons, a row of
 * filter fields, and below them a state block, an empty notice or the table. The tree is made from
 * the application state, which is only read here; presses, edits and table messages come back as
 * EventsAction values. One column definition serves both the drawn table and event_row, so the
 * cells returned as text come from the same accessors as those on screen.
 */
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records_listed.h"
#include "json/raw.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "views/events/events.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::events {

namespace el = ui::element;
namespace table = ui_components::table;
using EventsAction = state::EventsAction;

std::string json_text(const json::Value& v) {
  // The limit is the largest size_t, so the head is in effect the whole text.
  return api::json_text_head(json::RawValue::from_value(v), std::numeric_limits<size_t>::max());
}

namespace {

// The table is a function-local static, built on the first call and shared by every later one, so
// the reference stays valid between frames.
const table::RecordTable<api::ListedEvent>& event_table() {
  using W = table::ColumnWidth;
  using E = api::ListedEvent;
  // The column order is also the order of the cells event_row returns. The accessors hand out
  // views, so the text must belong to the event and not to a temporary. The fixed columns take 12
  // + 16 + 12 = 40 cells of width, and detail flexes into what is left.
  static const table::RecordTable<E> kTable("events",
                                            {
                                                {"date", W::fixed(12), [](const E& e) -> std::string_view { return e.date(); }},
                                                {"symbol", W::fixed(16), [](const E& e) -> std::string_view { return e.symbol(); }},
                                                {"kind", W::fixed(12), [](const E& e) -> std::string_view { return e.kind(); }},
                                                {"detail", W::flex(1), [](const E& e) -> std::string_view { return e.detail(); }},
                                            });
  return kTable;
}

}  // namespace

std::vector<std::string> event_row(const json::Value& event) {
  // The table reads its cells from a listed event, so a single event is wrapped in a list of one.
  // The list must live until cells() has copied the text into strings.
  const api::RecordList<api::Event> one{api::Event::of(json::RawValue::from_value(event))};
  return event_table().cells(one[0]);
}

std::vector<std::vector<std::string>> event_rows(const std::vector<json::Value>& list) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(list.size());
  for (const json::Value& event : list) rows.push_back(event_row(event));
  return rows;
}

namespace {

El header(Arena& arena, const Theme& theme, std::optional<gfx::FontId> font, bool syncing) {
  // While a synchronisation runs the button is disabled, so a second one cannot start.
  El sync = steady_button(arena, font, syncing ? "syncing..." : "sync", {"sync", "syncing..."}, EventsAction::Sync{})
                .id("events-sync")
                .disabled(syncing);
  return text_field_row(arena, theme, "events", refresh_button(arena, theme, EventsAction::Apply{}), std::move(sync));
}

El filter_row(Arena& arena, const Theme& theme, const state::AppState& s) {
  const state::EventsState& ev = s.events;
  El row = el::row<Action>(arena)
               .gap(1)
               .cross_align(CrossAlign::Centre)
               .child(el::text_input<Action>(arena, ev.symbol,
                                             [](std::string t) -> Action { return EventsAction::SetSymbol{std::move(t)}; })
                          .id("events-symbol")
                          .width(SizeSpec::flex(1))
                          .placeholder("symbol (optional)"))
               .child(el::text_input<Action>(arena, ev.days,
                                             [](std::string t) -> Action { return EventsAction::SetDays{std::move(t)}; })
                          .id("events-days")
                          .width(SizeSpec::fixed(12))
                          .placeholder("days (7)"));
  // The count stands beside a loaded table only: an empty reply shows the empty block alone.
  if (const auto* list = ev.list.value(); list && !list->empty()) {
    // With 50 events loaded and a total of 1200 this reads "50 of 1200".
    row = std::move(row).child(
        el::text<Action>(arena, std::to_string(list->size()) + " of " + std::to_string(ev.total)).fg(theme.text_muted));
  }
  return row;
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  // The header and the filter go in before the list is looked at, so they stay usable while it is
  // loading, failed or empty.
  El page = el::column<Action>(arena)
                .gap(1)
                .height(SizeSpec::flex(1))
                .child(header(arena, theme, s.ui_font, s.events.syncing))
                .child(filter_row(arena, theme, s));
  // The dereference below relies on this return: past it the slot must hold a value.
  if (auto pending = page_slot_state(arena, theme, s.events.list)) return std::move(page).child(std::move(pending));
  const api::RecordList<api::Event>& list = *s.events.list.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no events", "nothing in this window"));
  const table::RecordTable<api::ListedEvent>& t = event_table();
  El events = table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, s.events_table,
                          t.rows(list, s.events.list.version()))
                  .map([](table::TableMsg msg) -> Action { return EventsAction::Table{std::move(msg)}; });
  return std::move(page).child(std::move(events));
}

}  // namespace quarndesk::views::events
