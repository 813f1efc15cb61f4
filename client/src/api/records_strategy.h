#pragma once
// The server's strategy and execution records, read by json::from_text<T>.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/raw.h"
#include "json/record.h"
#include "json/string_list.h"
#include "json/value.h"

namespace quarndesk::api {

// One strategy with its counters (the strategies overview and the dashboard's active list).
struct StrategyOverview {
  std::string name;
  std::string type;
  uint32_t active_executions = 0;
  uint32_t total_executions = 0;
  uint64_t trading_symbols = 0;  // a count here; a list of names in StrategyExecution
  std::optional<std::string> status;
  std::optional<double> capital;
};

// The editable run configuration of one strategy; also written back as the save body. The
// custom_config is kept as the text it came in (checked, never a tree): the editor shows it and
// passes it on, and a tree of a configuration of many small values takes tens of times its text.
struct StrategyRuntimeConfig {
  std::string status;
  double capital = 0.0;
  std::optional<json::RawValue> custom_config;  // null and absent both give nothing
};

// One run of a strategy.
struct StrategyExecution {
  std::string id;
  std::string strategy_name;
  std::optional<std::string> start_time;
  std::optional<std::string> end_time;
  double capital = 0.0;
  std::optional<std::string> type;
  // Kept as sent: the executions page shows neither.
  json::RawValue config;  // required, but null is a value
  std::optional<json::RawValue> summary;
  json::StringList trading_symbols;  // held compactly: a run may trade thousands
};

// Everything about one run, kept as the server sent it: its page shows the orders and the final
// summary printed (api/records_shown.h), and reads nothing of them.
struct ExecutionDetail {
  json::RawValue execution;
  json::RawValue orders;
  json::RawValue order_updates;
  bool is_live = false;
  std::optional<json::RawValue> current_state;
  std::optional<json::RawValue> final_summary;
};

}  // namespace quarndesk::api

template <>
struct json::Record<quarndesk::api::StrategyOverview> {
  using T = quarndesk::api::StrategyOverview;
  static constexpr std::string_view name = "StrategyOverview";
  static constexpr auto fields = std::tuple(
      required("name", &T::name),
      required("type", &T::type),
      required("active_executions", &T::active_executions),
      required("total_executions", &T::total_executions),
      required<UsizeCodec>("trading_symbols", &T::trading_symbols),
      optional("status", &T::status),
      optional("capital", &T::capital));
};

template <>
struct json::Record<quarndesk::api::StrategyRuntimeConfig> {
  using T = quarndesk::api::StrategyRuntimeConfig;
  static constexpr std::string_view name = "StrategyRuntimeConfig";
  static constexpr auto fields = std::tuple(
      required("status", &T::status),
      required("capital", &T::capital),
      optional("custom_config", &T::custom_config));
};

template <>
struct json::Record<quarndesk::api::StrategyExecution> {
  using T = quarndesk::api::StrategyExecution;
  static constexpr std::string_view name = "StrategyExecution";
  static constexpr auto fields = std::tuple(
      required("id", &T::id),
      required("strategy_name", &T::strategy_name),
      optional("start_time", &T::start_time),
      optional("end_time", &T::end_time),
      required("capital", &T::capital),
      optional("type", &T::type),
      required("config", &T::config),
      optional("summary", &T::summary),
      defaulted("trading_symbols", &T::trading_symbols));
};

template <>
struct json::Record<quarndesk::api::ExecutionDetail> {
  using T = quarndesk::api::ExecutionDetail;
  static constexpr std::string_view name = "ExecutionDetail";
  static constexpr auto fields = std::tuple(
      required("execution", &T::execution),
      defaulted("orders", &T::orders),
      defaulted("order_updates", &T::order_updates),
      defaulted("is_live", &T::is_live),
      optional("current_state", &T::current_state),
      optional("final_summary", &T::final_summary));
};
