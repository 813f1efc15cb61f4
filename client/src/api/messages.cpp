#include "api/messages.h"

#include <utility>

#include "json/write.h"

namespace quarndesk::api {

// Printed as the configuration editor prints it (state/config_form.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (result) printed = json::to_pretty(result->custom_config ? *result->custom_config : json::Value::object());
}

}  // namespace quarndesk::api
