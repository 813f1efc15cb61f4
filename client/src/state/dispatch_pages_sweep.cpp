// Starting the backtest sweep's stream.

#include "state/dispatch_pages_util.h"

namespace quarndesk::state::pages {

void start_sweep(const api::ApiContext&, const BacktestState&, const std::vector<json::Value>&,
                 const std::string&, double) {}

}  // namespace quarndesk::state::pages
