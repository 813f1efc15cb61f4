#pragma once
// JSON request bodies, in the pretty form (two-space indent, no final line feed): record members
// in the record's own order, members of a JSON value's objects in key order. Send them with the
// content type "application/json; charset=utf-8" (kJsonContentType of the HTTP layer).
//
// The configuration save body writes its custom_config compact, inside the record's pretty
// layout, every number as it was read (CustomConfigText): never longer than the text it was
// loaded in, so a configuration that loaded within the reply cap saves within a server's body
// cap of the same size (pretty, a list of small numbers takes half as much again, a value
// nested a hundred deep a hundred times its size).
//
// A non-finite capital is refused ("capital must be a number") rather than written as null: the
// server would store null while the client reported the save as done.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records_strategy.h"
#include "base/result.h"
#include "json/envelopes.h"
#include "json/raw.h"
#include "json/value.h"
#include "json/write.h"

namespace quarndesk::api {

// Body of the backtest initialisation request.
struct BacktestInitRequest {
  std::string strategy_name;
  std::string date;
  std::optional<double> capital;            // left out when absent
  std::optional<json::Value> custom_config;  // left out when absent
};

// Body of the configuration cartesian product request.
struct CartesianProductRequest {
  json::Value base_config;
  std::vector<json::PathValueOption> path_value_options;
};

// One path of a configuration and the values to try there.
struct JsonPathValues {
  std::string path;
  std::vector<json::Value> values;
};

// One configuration of a backtest sweep.
struct CartesianConfig {
  std::string strategy_name;
  double capital = 0.0;                           // must be finite
  std::optional<json::RawValue> base_custom_config;  // written as null when absent
  std::vector<JsonPathValues> json_path_values_vec;
};

// Body of the backtest sweep (event stream) request.
struct BacktestStreamRequest {
  std::string date;                         // sent as given, also when empty
  std::optional<std::string> data_source;   // left out when absent
  std::vector<CartesianConfig> cartesian_configs;
};

inline constexpr const char* kCapitalNotNumber = "capital must be a number";

// A JSON value as a body (creating datasets and training jobs).
std::string json_body(const json::Value& body);
// How a save body writes custom_config, compact (no white space outside strings) either way.
enum class CustomConfigText : uint8_t {
  // As a JSON value: members by key in byte order, the last of a repeated key, strings in the
  // writer's forms, and every number as the token it was read from (json::Numbers::AsRead), so
  // a long integer or fraction the user did not edit loses no digit.
  Value,
  // The value's tokens exactly as they were read, in their order, repeated keys kept: a
  // configuration too large to edit goes back as it was loaded, without its white space.
  AsLoaded,
};
// The strategy configuration save body: status, capital, custom_config (null when absent), one
// member a line.
base::Result<std::string> config_body(const StrategyRuntimeConfig& config,
                                      CustomConfigText custom = CustomConfigText::Value);
base::Result<std::string> backtest_init_body(const BacktestInitRequest& request);
std::string cartesian_body(const CartesianProductRequest& request);
// Refuses the whole sweep when any configuration's capital is not finite.
base::Result<std::string> stream_body(const BacktestStreamRequest& request);

// Pieces for writers of other bodies.
void write_path_value_option(json::Writer& w, const json::PathValueOption& option);

}  // namespace quarndesk::api
