#include "api/messages.h"

#include <utility>

#include "json/write.h"

namespace quarndesk::api {

// Printed as the configuration editor prints it (state/config_form.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (!result) return;
  static const json::Value kNone = json::Value::object();
  const json::Value& config = result->custom_config ? *result->custom_config : kNone;
  // Sized first: a text that doubled as it grew would take up to twice a configuration of
  // megabytes, and copy it on the way.
  printed.reserve(json::written_size(config, json::Style::Pretty));
  json::write_pretty(printed, config);
}

}  // namespace quarndesk::api
