#include <string>
#include <utility>
#include <vector>

#include "json/write.h"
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
  if (const std::string* s = v.as_string()) return *s;
  return json::to_compact(v);
}

std::vector<std::string> collect_detail_parts(const json::Object& event) {
  std::vector<std::string> parts;
  detail_parts(event, [&](std::string part) { parts.push_back(std::move(part)); });
  return parts;
}

std::vector<std::string> event_row(const json::Value& event) {
  const json::Object* object = event.as_object();
  if (!object) return {"", "", "", json_text(event)};
  std::string detail;
  detail_parts(*object, [&](const std::string& part) {
    if (!detail.empty()) detail += "  ";
    detail += part;
  });
  auto field = [&](std::string_view key) {
    const json::Value* v = event.find(key);
    return v ? json_text(*v) : std::string();
  };
  return {field("date"), field("symbol"), field("kind"), std::move(detail)};
}

std::vector<std::vector<std::string>> event_rows(const std::vector<json::Value>& list) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(list.size());
  for (const json::Value& event : list) rows.push_back(event_row(event));
  return rows;
}

namespace {

const table::TableConfig& table_config() {
  using W = table::ColumnWidth;
  static const table::TableConfig kConfig{
      {{"date", W::fixed(12)}, {"symbol", W::fixed(16)}, {"kind", W::fixed(12)}, {"detail", W::flex(1)}},
      "events",
      false,
      false};
  return kConfig;
}

El header(Arena& arena, const Theme& theme, bool syncing) {
  // While a synchronisation runs the button is disabled, so a second one cannot start.
  El sync = el::button<Action>(arena, syncing ? "syncing..." : "sync", EventsAction::Sync{})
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
    row = std::move(row).child(
        el::text<Action>(arena, std::to_string(list->size()) + " of " + std::to_string(ev.total)).fg(theme.text_muted));
  }
  return row;
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  El page = el::column<Action>(arena)
                .gap(1)
                .height(SizeSpec::flex(1))
                .child(header(arena, theme, s.events.syncing))
                .child(filter_row(arena, theme, s));
  if (auto pending = page_slot_state(arena, theme, s.events.list)) return std::move(page).child(std::move(pending));
  const std::vector<json::Value>& list = *s.events.list.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no events", "nothing in this window"));
  const std::vector<table::Row> rows = event_rows(list);
  El events = table::view(table_config(), table::ViewContext{arena, is_touch()}, theme, s.events_table, rows)
                  .map([](table::TableMsg msg) -> Action { return EventsAction::Table{std::move(msg)}; });
  return std::move(page).child(std::move(events));
}

}  // namespace quarndesk::views::events
