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
//   text_lines(text)           the text and an index of its lines (TextLines), made with the
//                              print so that the frame applying it only moves it in
//   json_text_head(v, most)    a string's own text, any other value compact; its first `most`
//                              bytes
//   value_text_head(v, most)   the same, but an object of one member gives that member's key
//   ShownValue                 a value shown in one table cell (a training job's status): the
//                              value and its cell's text
//   Event                      one event of the events list: its four cells
//   last_traded_price(live)    the number "lp" of the live data, when it has one
//
// A cell holds a string value whole (the record would hold it anyway, and the table's filter
// reads all of it) and of any other value the head the table's window reads of a cell
// (ui_components::table::kCellHeadBytes): a nested value of megabytes is never printed whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records_market.h"
#include "json/decode.h"
#include "json/raw.h"

namespace quarndesk::api {

enum class JsonForm : std::uint8_t { Pretty, Compact };

std::string printed_json(const json::RawValue& v, JsonForm form);
std::string printed_json_within(const json::RawValue& v, JsonForm form, std::size_t most);
std::size_t orders_bound(const json::RawValue& orders);

// A text and its lines (lines end at a line feed, which belongs to no line; a text without one
// is one line), for a view that builds only the lines in view of a long print.
//
// The index keeps a line's start only where kStrideBytes of text have passed since the last one
// kept (16 bytes each): under 1/32 of the text, however short its lines (a print of many small
// values has a line every few bytes). Finding a line scans at most kStrideBytes from the start
// kept before it, then the line itself.
class TextLines {
 public:
  static constexpr std::size_t kStrideBytes = 512;

  TextLines() : TextLines(std::string()) {}
  explicit TextLines(std::string text);

  const std::string& text() const { return text_; }
  std::size_t count() const { return count_; }
  // Line i without its line feed; i < count().
  std::string_view line(std::size_t i) const;

 private:
  struct Start {
    std::size_t line;
    std::size_t at;
  };
  std::string text_;
  std::vector<Start> starts_;  // the first line's, then one a stride or more past the last kept
  std::size_t count_ = 1;
};
inline TextLines text_lines(std::string text) { return TextLines(std::move(text)); }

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
//
// An event keeps its four cells only, one after another in one string: the page reads nothing
// else of it. A list of events packs them further (api::RecordList<Event>): a byte and the cells'
// texts an event. The detail's members are walked in key order through a json::MemberIndex of
// the event (4 bytes a member), escaped keys decoded as they are reached: nothing is printed
// and read again.
class Event {
 public:
  std::string_view date() const { return cell(0); }
  std::string_view symbol() const { return cell(1); }
  std::string_view kind() const { return cell(2); }
  std::string_view detail() const { return cell(3); }

  static Event of(json::RawValue v);
  // An event of these cells (a list's event read back).
  static Event of_cells(std::string_view date, std::string_view symbol, std::string_view kind,
                        std::string_view detail);

 private:
  std::string_view cell(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    const std::size_t end = i < ends_.size() ? ends_[i] : cells_.size();
    return std::string_view(cells_).substr(begin, end - begin);
  }
  std::string cells_;                    // date, symbol, kind and detail, one after another
  std::array<std::uint32_t, 3> ends_{};  // where date, symbol and kind end in cells_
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
