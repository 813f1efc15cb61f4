#pragma once
// The events page's helpers beside its view (views/pages.h). The server's events are free-form
// JSON objects: the table shows "date", "symbol" and "kind" as columns and folds every other
// field into one detail text. The cells are made once, where the reply is read (api::Event);
// the table reads them in place.
//
//   json_text(v)                 a string's own text, any other value as compact JSON
//   event_row(event)             [date, symbol, kind, detail] as the table shows them: "key
//                                text" for every field but date, symbol and kind, in ascending
//                                byte order of the keys; an event that is no object gets three
//                                empty cells and its JSON text as the detail (of a value that
//                                is no string, the head a table cell reads)
//   event_rows(list)             one row per event, in the server's order

#include <string>
#include <vector>

#include "api/records_shown.h"
#include "json/value.h"

namespace quarndesk::views::events {

std::string json_text(const json::Value& v);
std::vector<std::string> event_row(const json::Value& event);
std::vector<std::vector<std::string>> event_rows(const std::vector<json::Value>& list);

}  // namespace quarndesk::views::events
