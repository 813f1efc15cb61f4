#pragma once
// JSON that a page only shows, kept as the text it came in (json::RawValue), and what the page
// shows of it made where the reply is read: on the worker, beside the decoding. The frame that
// applies a reply then moves the value and its text in, and prints nothing.
//
//   printed_json(v, form)      the text a JSON block shows: the whole print of v (pretty or
//                              compact) when a wrapped text keeps it, else its head and
//                              base::cut_mark naming the size of the whole print (counted
//                              with json::written_size, not printed)
//   printed_json_within(v, form, most)
//                              the same within a bound of its own: `most` bytes instead of
//                              what a wrapped text keeps
//   orders_bound(orders)       that bound for an execution's orders: twice their own text.
//                              Orders are shown line by line, only the lines in view, so their
//                              page may hold more than a wrapped text keeps, and a pretty print
//                              of orders as they are (a list of flat records) stays within it
//   json_text_head(v, most)    a string's own text, any other value compact; its first `most`
//                              bytes
//   value_text_head(v, most)   the same, but an object of one member gives that member's key
//   ShownValue                 a value shown in one table cell (a training job's status): the
//                              value and its cell's text
//   Event                      one event of the events list: the event and its four cells
//   last_traded_price(live)    the number "lp" of the live data, when it has one
//
// A cell holds a string value whole (the record would hold it anyway, and the table's filter
// reads all of it) and of any other value the head the table's window reads of a cell
// (ui_components::table::kCellHeadBytes): a nested value of megabytes is never printed whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/records_market.h"
#include "json/decode.h"
#include "json/raw.h"

namespace quarndesk::api {

enum class JsonForm : std::uint8_t { Pretty, Compact };

std::string printed_json(const json::RawValue& v, JsonForm form);
std::string printed_json_within(const json::RawValue& v, JsonForm form, std::size_t most);
std::size_t orders_bound(const json::RawValue& orders);

std::string json_text_head(const json::RawValue& v, std::size_t most);
std::string value_text_head(const json::RawValue& v, std::size_t most);

struct ShownValue {
  json::RawValue value;
  std::string text;  // value_text_head of the value, as a cell holds it

  static ShownValue of(json::RawValue v);
  static ShownValue of_string(std::string_view s) { return of(json::RawValue::from_value(json::Value(std::string(s)))); }
  friend bool operator==(const ShownValue& a, const ShownValue& b) { return a.value == b.value; }
};

// The server's events are free-form JSON: the table shows "date", "symbol" and "kind" as
// columns (the text of each, as a cell holds it) and folds every other member into the
// detail: "key text" for each, in ascending byte order of the keys (the last of a repeated
// key), two spaces between them. An event that is no object has three empty cells and its own
// text as detail.
struct Event {
  json::RawValue value;
  std::string date;
  std::string symbol;
  std::string kind;
  std::string detail;

  static Event of(json::RawValue v);
};

std::optional<double> last_traded_price(const LiveData& live);

// Reads a JSON value kept as its text and makes T of it (T::of), where the reply is read.
template <class T>
struct DecodeShown {
  static std::string expecting() { return json::Decode<json::RawValue>::expecting(); }
  static bool read(json::Reader& r, T& out) {
    json::RawValue v;
    if (!json::Decode<json::RawValue>::read(r, v)) return false;
    out = T::of(std::move(v));
    return true;
  }
};

}  // namespace quarndesk::api

template <>
struct json::Decode<quarndesk::api::ShownValue> : quarndesk::api::DecodeShown<quarndesk::api::ShownValue> {};
template <>
struct json::Decode<quarndesk::api::Event> : quarndesk::api::DecodeShown<quarndesk::api::Event> {};
