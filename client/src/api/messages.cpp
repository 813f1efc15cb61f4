#include "api/messages.h"

#include <utility>

namespace quarndesk::api {

// Printed as the configuration editor prints it (state/config_form.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (!result) return;
  printed = config_text(result->custom_config ? *result->custom_config : empty_config());
}

}  // namespace quarndesk::api
