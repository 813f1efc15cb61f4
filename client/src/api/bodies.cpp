/*
 * Builds request bodies by streaming members in a fixed order through a json::Writer into one
 * string. Where a record carries a capital, it is checked before the writer starts, so a refused
 * request never yields partial text. Each key call must be followed by exactly one value, and each
 * begin by its matching end.
 */
#include "api/bodies.h"

#include <cmath>

namespace quarndesk::api {
namespace {

std::string new_buffer() {
  std::string out;
  out.reserve(128);
  return out;
}

}  // namespace

std::string json_body(const json::Value& body) {
  std::string out = new_buffer();
  json::write_pretty(out, body);
  return out;
}

// Unlike the other builders, this one sizes its buffer from the input, since custom_config can
// dominate the body.
base::Result<std::string> config_body(const StrategyRuntimeConfig& config, CustomConfigText custom) {
  if (!std::isfinite(config.capital)) return base::Err(kCapitalNotNumber);
  // Room for the whole body at once: grown by doubling, a body of megabytes would be held one
  // and a half times over while a new block takes the old one's bytes. custom_config written
  // compact is never longer than the text it was read from.
  const std::size_t value_room = config.custom_config ? config.custom_config->text().size() : 4;
  std::string out;
  // The 128 bytes are for keys, layout and the capital. A status that needs many escapes may
  // outgrow its share; the string then just reallocates.
  out.reserve(value_room + config.status.size() + 128);
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("status");
  w.string(config.status);
  w.key("capital");
  w.f64(config.capital);
  w.key("custom_config");
  if (!config.custom_config) w.null();
  else if (custom == CustomConfigText::Value) w.raw(*config.custom_config, json::Numbers::AsRead, json::Style::Compact);
  else w.raw_tokens(*config.custom_config);
  w.end_object();
  return out;
}

// An absent optional omits its key altogether, whereas config_body and stream_body write null for
// an absent configuration. An absent capital also skips the finite check.
base::Result<std::string> backtest_init_body(const BacktestInitRequest& request) {
  if (request.capital && !std::isfinite(*request.capital)) return base::Err(kCapitalNotNumber);
  std::string out = new_buffer();
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("strategy_name");
  w.string(request.strategy_name);
  w.key("date");
  w.string(request.date);
  if (request.capital) {
    w.key("capital");
    w.f64(*request.capital);
  }
  if (request.custom_config) {
    w.key("custom_config");
    w.value(*request.custom_config);
  }
  w.end_object();
  return out;
}

// Writes a positional pair, not an object: path "p" with values 1 and 2 has the shape ["p", [1,
// 2]]. stream_body spells similar data with "path" and "values" keys, so the two forms can't be
// swapped.
void write_path_value_option(json::Writer& w, const json::PathValueOption& option) {
  w.begin_array();
  w.string(option.path);
  w.begin_array();
  for (const json::Value& v : option.values) w.value(v);
  w.end_array();
  w.end_array();
}

std::string cartesian_body(const CartesianProductRequest& request) {
  std::string out = new_buffer();
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("base_config");
  w.value(request.base_config);
  w.key("path_value_options");
  w.begin_array();
  for (const auto& option : request.path_value_options) write_path_value_option(w, option);
  w.end_array();
  w.end_object();
  return out;
}

// All capitals are checked in a pass of their own, so one bad entry late in the list costs no
// writing. An empty list passes and is sent as an empty array.
base::Result<std::string> stream_body(const BacktestStreamRequest& request) {
  for (const CartesianConfig& c : request.cartesian_configs)
    if (!std::isfinite(c.capital)) return base::Err(kCapitalNotNumber);
  std::string out = new_buffer();
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("date");
  w.string(request.date);
  if (request.data_source) {
    w.key("data_source");
    w.string(*request.data_source);
  }
  w.key("cartesian_configs");
  w.begin_array();
  for (const CartesianConfig& c : request.cartesian_configs) {
    w.begin_object();
    w.key("strategy_name");
    w.string(c.strategy_name);
    w.key("capital");
    w.f64(c.capital);
    w.key("base_custom_config");
    if (c.base_custom_config) w.raw(*c.base_custom_config);
    else w.null();
    // Written even when there are no paths, as an empty array; only data_source is optional in
    // this body.
    w.key("json_path_values_vec");
    w.begin_array();
    for (const JsonPathValues& pv : c.json_path_values_vec) {
      w.begin_object();
      w.key("path");
      w.string(pv.path);
      w.key("values");
      w.begin_array();
      for (const json::Value& v : pv.values) w.value(v);
      w.end_array();
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

}  // namespace quarndesk::api
