/*
 * Plain structs hold the decoded records, and outside their namespace a json::Record
 * specialization for each lists its JSON keys, the member each key fills and whether the key is
 * required, defaulted or optional. A struct and its field list must change together, since a
 * member without an entry is not filled. Price bars become typed numbers, while live data and news
 * details stay raw JSON for later lookups such as last_traded_price.
 */
#pragma once
// The server's symbol, price and news records, read by json::from_text<T>.

#include <cstdint>
#include <optional>
#include <string>

#include "json/raw.h"
#include "json/record.h"

namespace quarndesk::api {

// One instrument of the symbol search.
struct SymbolMeta {
  std::string trading_symbol;
  std::string symbol;
  std::string exchange;
  std::string instrument;
  int64_t lot_size = 0;
  // The key is defaulted into a plain double, so a tick size left out and one sent as 0 look
  // alike; test for zero before dividing by it.
  double tick_size = 0.0;
  std::optional<std::string> option_type;
  std::optional<double> strike_price;
  std::optional<std::string> description;
  std::optional<std::string> expiry_date;
  std::optional<double> lp;
};

// One minute bar.
struct Sample {
  int64_t timestamp = 0;
  std::string trading_symbol;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  std::optional<double> vwap;
  uint64_t volume = 0;
};

// One daily bar: note volume before vwap, a signed volume and a required vwap.
struct DaySummary {
  std::string date;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  // Signed, unlike Sample::volume: comparing the two directly converts this one to unsigned, so -1
  // would compare as 18446744073709551615.
  int64_t volume = 0;
  double vwap = 0.0;
};

// The live data of one instrument: its data kept as sent, the symbols page reading only "lp".
struct LiveData {
  // last_traded_price goes by data alone and does not look at this flag, so a caller that cares
  // must test it first.
  bool exists = false;
  std::string trading_symbol;
  // last_traded_price takes "lp" from here only when it is a JSON number: 101.5 is returned, while
  // "101.5" in quotes or a missing key gives nullopt.
  json::RawValue data;
};

// One news item.
struct Webpage {
  std::string url;
  std::string title;
  std::optional<std::string> published_at;
  std::optional<std::string> verification_status;
  std::optional<std::string> type;
  std::optional<json::RawValue> details;  // kept as sent; not shown
};

}  // namespace quarndesk::api

template <>
struct json::Record<quarndesk::api::SymbolMeta> {
  using T = quarndesk::api::SymbolMeta;
  // Read errors carry this name, so changing it changes their text.
  static constexpr std::string_view name = "SymbolMeta";
  static constexpr auto fields = std::tuple(
      required("trading_symbol", &T::trading_symbol),
      required("symbol", &T::symbol),
      required("exchange", &T::exchange),
      required("instrument", &T::instrument),
      required("lot_size", &T::lot_size),
      defaulted("tick_size", &T::tick_size),
      optional("option_type", &T::option_type),
      optional("strike_price", &T::strike_price),
      optional("description", &T::description),
      optional("expiry_date", &T::expiry_date),
      optional("lp", &T::lp));
};

template <>
struct json::Record<quarndesk::api::Sample> {
  using T = quarndesk::api::Sample;
  static constexpr std::string_view name = "Sample";
  static constexpr auto fields = std::tuple(
      required("timestamp", &T::timestamp),
      required("trading_symbol", &T::trading_symbol),
      required("open", &T::open),
      required("high", &T::high),
      required("low", &T::low),
      required("close", &T::close),
      optional("vwap", &T::vwap),
      required("volume", &T::volume));
};

template <>
struct json::Record<quarndesk::api::DaySummary> {
  using T = quarndesk::api::DaySummary;
  static constexpr std::string_view name = "DaySummary";
  static constexpr auto fields = std::tuple(
      required("date", &T::date),
      required("open", &T::open),
      required("high", &T::high),
      required("low", &T::low),
      required("close", &T::close),
      required("volume", &T::volume),
      required("vwap", &T::vwap));
};

template <>
struct json::Record<quarndesk::api::LiveData> {
  using T = quarndesk::api::LiveData;
  static constexpr std::string_view name = "LiveData";
  // Only data may be absent: a reply with just exists and trading_symbol still reads.
  static constexpr auto fields = std::tuple(
      required("exists", &T::exists),
      required("trading_symbol", &T::trading_symbol),
      defaulted("data", &T::data));
};

template <>
struct json::Record<quarndesk::api::Webpage> {
  using T = quarndesk::api::Webpage;
  static constexpr std::string_view name = "Webpage";
  static constexpr auto fields = std::tuple(
      required("url", &T::url),
      required("title", &T::title),
      optional("published_at", &T::published_at),
      optional("verification_status", &T::verification_status),
      optional("type", &T::type),
      optional("details", &T::details));
};
