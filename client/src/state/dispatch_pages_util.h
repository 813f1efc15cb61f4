#pragma once
// Small pieces shared by the page actions (dispatch_pages*.cpp). Internal to the dispatcher.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/workers.h"
#include "base/result.h"
#include "state/app_state.h"

namespace quarndesk::state::pages {

// The capital of every run of a sweep when the capital field is left empty.
inline constexpr double kDefaultSweepCapital = 100000.0;

// page + step, at least 1; a huge step saturates instead of wrapping.
int64_t step_page(int64_t page, int64_t step);
// The sweep's capital from the field as typed: empty gives the default; anything that is not
// a finite number is refused with "capital must be a number".
base::Result<double> read_sweep_capital(std::string_view text);

// Starts the stream of the sweep that the backtest state now describes: one configuration per
// loaded variant, the state's cancel flag and generation. Called after the run was reset.
void start_sweep(const api::ApiContext& ctx, const BacktestState& bt, const std::vector<json::Value>& variants,
                 const std::string& strategy, double capital);

}  // namespace quarndesk::state::pages
