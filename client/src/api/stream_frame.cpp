#include "api/stream_frame.h"

#include <set>

#include "base/try.h"
#include "json/decode.h"
#include "json/raw.h"
#include "json/reader.h"
#include "json/write.h"
#include "json/record.h"

template <>
struct json::Record<quarndesk::api::WireFrame::Result> {
  using T = quarndesk::api::WireFrame::Result;
  static constexpr std::string_view name = "Result";
  static constexpr auto fields = std::tuple(
      json::optional("execution_id", &T::execution_id),
      json::required("strategy_name", &T::strategy_name),
      json::defaulted("config", &T::config),
      json::required("status", &T::status),
      json::optional("pnl", &T::pnl),
      json::optional("orders_count", &T::orders_count),
      json::optional("order_updates_count", &T::order_updates_count),
      json::optional("error", &T::error),
      json::required("completed", &T::completed),
      json::required("total", &T::total));
};

// The two dropped kinds may stop early in their array form, so every field is defaulted (an
// optional text defaults to none, a value to null: the same as a missing member).
template <>
struct json::Record<quarndesk::api::WireFrame::Orders> {
  using T = quarndesk::api::WireFrame::Orders;
  static constexpr std::string_view name = "Orders";
  static constexpr auto fields =
      std::tuple(json::defaulted("execution_id", &T::execution_id), json::defaulted("orders", &T::orders));
};

template <>
struct json::Record<quarndesk::api::WireFrame::OrderUpdates> {
  using T = quarndesk::api::WireFrame::OrderUpdates;
  static constexpr std::string_view name = "OrderUpdates";
  static constexpr auto fields = std::tuple(json::defaulted("execution_id", &T::execution_id),
                                            json::defaulted("order_updates", &T::order_updates));
};

template <>
struct json::Record<quarndesk::api::WireFrame::Done> {
  using T = quarndesk::api::WireFrame::Done;
  static constexpr std::string_view name = "Done";
  static constexpr auto fields =
      std::tuple(json::required("completed", &T::completed), json::required("total", &T::total));
};

namespace quarndesk::api {
namespace {

constexpr std::string_view kTag = "event_type";
constexpr const char* kVariants = "`result`, `orders`, `order_updates`, `done`";

// The variant a tag names, decoded by `decode(type_tag)`.
template <class Fn>
base::Result<WireFrame> by_tag(std::string_view tag, Fn&& decode) {
  auto wrap = [](auto r) { return std::move(r).transform([](auto v) { return WireFrame{std::move(v)}; }); };
  if (tag == "result") return wrap(decode(std::type_identity<WireFrame::Result>{}));
  if (tag == "orders") return wrap(decode(std::type_identity<WireFrame::Orders>{}));
  if (tag == "order_updates") return wrap(decode(std::type_identity<WireFrame::OrderUpdates>{}));
  if (tag == "done") return wrap(decode(std::type_identity<WireFrame::Done>{}));
  return base::Err("unknown variant `" + std::string(tag) + "`, expected one of " + kVariants);
}

// First pass over an object frame: finds the tag among the members and checks that no member
// is given twice, without building anything from the other values.
base::Result<std::string> find_tag(std::string_view text) {
  json::Reader r(text);
  if (!r.enter_object("internally tagged enum WireFrame")) return base::Err(r.error_text());
  std::set<std::string, std::less<>> seen;
  std::optional<std::string> tag;
  bool first = true, has = false;
  std::string_view key;
  for (;;) {
    if (!r.next_key(first, has, key)) return base::Err(r.error_text());
    if (!has) break;
    if (!seen.emplace(key).second) {
      r.fail("duplicate field `" + std::string(key) + "`");
      return base::Err(r.error_text());
    }
    const bool is_tag = key == kTag;
    if (!r.colon()) return base::Err(r.error_text());
    if (is_tag) {
      if (!r.read_string(tag.emplace())) return base::Err(r.error_text());
    } else if (!r.skip_value()) {
      return base::Err(r.error_text());
    }
  }
  if (!r.finish()) return base::Err(r.error_text());
  if (!tag) return base::Err("missing field `event_type`");
  return std::move(*tag);
}

base::Result<WireFrame> decode_object(std::string_view text) {
  // The record readers skip the tag as a member they do not know.
  return find_tag(text).and_then([&](const std::string& tag) {
    return by_tag(tag, [&](auto type) { return json::from_text<typename decltype(type)::type>(text); });
  });
}

// The array form: the tag, then the variant's fields by position, read as the record's array
// form from the fields written compact. The frame is kept as its text, not made a tree.
base::Result<WireFrame> decode_array(std::string_view text) {
  const json::RawValue whole = BASE_TRY(json::RawValue::from_text(text));
  std::optional<std::string> tag;
  bool first = true;
  std::string fields;
  json::Writer w(fields, json::Style::Compact);
  w.begin_array();
  json::for_each_element(whole, [&](const json::RawValue& item) {
    if (!first) {
      w.raw(item);
      return;
    }
    first = false;
    if (item.kind() == json::Kind::String) tag = *item.to_value().as_string();
  });
  w.end_array();
  if (first) return base::Err("invalid length 0, expected tagged enum WireFrame");
  if (!tag) return base::Err("invalid type: the first element must be the `event_type` string");
  return by_tag(*tag, [&](auto type) { return json::from_text<typename decltype(type)::type>(fields); });
}

}  // namespace

base::Result<WireFrame> decode_wire_frame(std::string_view text) {
  json::Reader probe(text);
  switch (probe.peek()) {
    case '{': return decode_object(text);
    case '[': return decode_array(text);
    default: break;
  }
  if (probe.peek() == -1) return base::Err("EOF while parsing a value");
  probe.fail_invalid_type("internally tagged enum WireFrame");
  return base::Err(probe.error_text());
}

std::optional<BacktestEvent> into_backtest_event(WireFrame frame) {
  if (auto* r = std::get_if<WireFrame::Result>(&frame.v)) return BacktestEvent{std::move(*r)};
  if (auto* d = std::get_if<WireFrame::Done>(&frame.v)) return BacktestEvent{*d};
  return std::nullopt;
}

}  // namespace quarndesk::api
