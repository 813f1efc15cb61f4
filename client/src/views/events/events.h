#pragma once
// The events page's helpers beside its view (views/pages.h). The server's events are free-form
// JSON objects: the table shows "date", "symbol" and "kind" as columns and folds every other
// field into one detail text.
//
//   json_text(v)                 a string's own text, any other value as compact JSON
//   detail_parts(object, each)   "key value" for every field but date, symbol and kind, in
//                                ascending byte order of the keys
//   collect_detail_parts(object) the same as a list
//   event_row(event)             [date, symbol, kind, detail]; an event that is no object
//                                gets three empty cells and its whole JSON text as the detail
//   event_rows(list)             one row per event, in the server's order

#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace quarndesk::views::events {

std::string json_text(const json::Value& v);

inline bool is_column_key(std::string_view key) { return key == "date" || key == "symbol" || key == "kind"; }

template <class F>
void detail_parts(const json::Object& event, F&& each) {
  for (const json::Member& m : event) {
    if (!is_column_key(m.first)) each(m.first + " " + json_text(m.second));
  }
}

std::vector<std::string> collect_detail_parts(const json::Object& event);
std::vector<std::string> event_row(const json::Value& event);
std::vector<std::vector<std::string>> event_rows(const std::vector<json::Value>& list);

}  // namespace quarndesk::views::events
