// Starting the backtest sweep's stream.

#include <utility>
#include <vector>

#include "api/bodies.h"
#include "state/dispatch_pages_util.h"
#include "state/text.h"

namespace quarndesk::state::pages {

void start_sweep(const api::ApiContext& ctx, const BacktestState& bt, const std::vector<json::Value>& variants,
                 const std::string& strategy, double capital) {
  // Every variant is a whole configuration already: nothing is left to vary per path.
  std::vector<api::CartesianConfig> configs;
  configs.reserve(variants.size());
  for (const json::Value& variant : variants) configs.push_back(api::CartesianConfig{strategy, capital, variant, {}});
  api::run_backtest_stream(ctx, bt.date, unless_blank(bt.data_source), std::move(configs),
                           bt.cancel ? *bt.cancel : api::make_cancel_flag(), bt.generation);
}

}  // namespace quarndesk::state::pages
