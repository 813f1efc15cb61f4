#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/write.h"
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
  if (const std::string* s = v.as_string()) return *s;
  return json::to_compact(v);
}

std::vector<std::string> collect_detail_parts(const json::Object& event) {
  std::vector<std::string> parts;
  detail_parts(event, [&](std::string part) { parts.push_back(std::move(part)); });
  return parts;
}

namespace {

// The text of a value as a cell shows it, the first `most` bytes of a string.
std::string head_text(const json::Value& v, size_t most) {
  if (const std::string* s = v.as_string()) return s->substr(0, most);
  return json::to_compact(v);
}

// A column's own field; "" for an event that is no object.
std::string field(const json::Value& event, std::string_view key, size_t most) {
  const json::Value* v = event.find(key);
  return v ? head_text(*v, most) : std::string();
}

// Every other field, or the whole JSON text of an event that is no object, stopped once it holds
// `most` bytes (the window shows the head of a long note; the filter and the sort read it all).
// Written into one text sized for its string fields up front: a long note is copied once, not
// once per part.
std::string detail(const json::Value& event, size_t most) {
  const json::Object* object = event.as_object();
  if (!object) return head_text(event, most);
  size_t size = 0;
  for (const json::Member& m : *object) {
    const std::string* text = m.second.as_string();
    if (!is_column_key(m.first)) size += m.first.size() + 3 + (text ? text->size() : 0);
  }
  std::string out;
  out.reserve(std::min(size, most));
  for (const json::Member& m : *object) {
    if (out.size() >= most) break;
    if (is_column_key(m.first)) continue;
    if (!out.empty()) out += "  ";
    out.append(m.first, 0, most - std::min(most, out.size()));
    out += ' ';
    if (const std::string* text = m.second.as_string()) {
      out.append(*text, 0, most - std::min(most, out.size()));
    } else {
      json::write_compact(out, m.second);
    }
  }
  return out;
}

const table::RecordTable<json::Value>& event_table() {
  using W = table::ColumnWidth;
  using V = json::Value;
  static const table::RecordTable<V> kTable(
      "events",
      {
          {"date", W::fixed(12), [](const V& e, size_t most) { return field(e, "date", most); }},
          {"symbol", W::fixed(16), [](const V& e, size_t most) { return field(e, "symbol", most); }},
          {"kind", W::fixed(12), [](const V& e, size_t most) { return field(e, "kind", most); }},
          {"detail", W::flex(1), detail},
      });
  return kTable;
}

}  // namespace

std::vector<std::string> event_row(const json::Value& event) { return event_table().cells(event); }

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
                .child(header(arena, theme, s.ui_font, s.events.syncing))
                .child(filter_row(arena, theme, s));
  if (auto pending = page_slot_state(arena, theme, s.events.list)) return std::move(page).child(std::move(pending));
  const std::vector<json::Value>& list = *s.events.list.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no events", "nothing in this window"));
  const table::RecordTable<json::Value>& t = event_table();
  El events = table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, s.events_table,
                          t.rows(list, s.events.list.version()))
                  .map([](table::TableMsg msg) -> Action { return EventsAction::Table{std::move(msg)}; });
  return std::move(page).child(std::move(events));
}

}  // namespace quarndesk::views::events
