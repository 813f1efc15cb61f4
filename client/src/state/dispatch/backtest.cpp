// The backtest page: the form, generating the configuration variants, and starting or
// cancelling the sweep that streams one run per variant.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/bodies.h"
#include "api/workers.h"
#include "base/numtext.h"
#include "base/overloaded.h"
#include "base/result.h"
#include "base/text.h"
#include "json/decode.h"
#include "json/envelopes.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/text.h"

namespace quarndesk::state::dispatch {

namespace {

// The capital of every run of a sweep when the capital field is left empty.
constexpr double kDefaultSweepCapital = 100000.0;

// The sweep's capital from the field as typed: empty gives the default; anything that is not
// a finite number is refused with "capital must be a number".
base::Result<double> read_sweep_capital(std::string_view text) {
  std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return kDefaultSweepCapital;
  auto capital = base::parse_f64(trimmed);
  // A typo must not silently run the whole sweep with some other capital, and a non-finite
  // capital cannot be sent at all.
  if (!capital || !std::isfinite(*capital)) return base::Err(api::kCapitalNotNumber);
  return *capital;
}

// Starts the stream of the sweep that the backtest state now describes: one configuration per
// loaded variant, the state's cancel flag and generation. Called after the run was reset.
void start_sweep(const api::ApiContext& ctx, const BacktestState& bt, const json::RawList& variants,
                 const std::string& strategy, double capital) {
  // Every variant is a whole configuration already: nothing is left to vary per path.
  std::vector<api::CartesianConfig> configs;
  configs.reserve(variants.size());
  for (const json::RawValue variant : variants) configs.push_back(api::CartesianConfig{strategy, capital, variant, {}});
  api::run_backtest_stream(ctx, bt.date, unless_blank(bt.data_source), std::move(configs),
                           bt.cancel ? *bt.cancel : api::make_cancel_flag(), bt.generation);
}

void generate_variants(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  BacktestState& bt = state.backtest;
  auto base = json::parse(bt.base_config);
  if (!base) {
    bt.error = "invalid base config JSON: " + base.error();
    return;
  }
  auto options = json::from_text<std::vector<json::PathValueOption>>(bt.path_value_options);
  if (!options) {
    bt.error = "invalid path/value options JSON: " + options.error();
    return;
  }
  bt.error.reset();
  bt.variants.set_empty();
  api::expand_config_variants(*ctx, std::move(*base), std::move(*options));
}

void run_sweep(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  BacktestState& bt = state.backtest;
  // A field emptied (or left blank) names no strategy either.
  if (!bt.strategy || base::trim_white_space(*bt.strategy).empty()) {
    bt.error = "choose a strategy first";
    return;
  }
  const auto* variants = bt.variants.value();
  if (!variants) {
    bt.error = "generate variants first";
    return;
  }
  auto capital = read_sweep_capital(bt.capital);
  if (!capital) {
    bt.error = capital.error();
    return;
  }

  bt.runs.clear();
  bt.completed = 0;
  bt.total = 0;
  bt.running = true;
  bt.error.reset();
  // The sweep still streaming (if any) is stopped, and its events, some of which may already
  // wait in the results channel, are told apart by the generation and dropped.
  if (bt.cancel && *bt.cancel) (*bt.cancel)->store(true, std::memory_order_relaxed);
  bt.cancel = api::make_cancel_flag();
  bt.generation += 1;

  start_sweep(*ctx, bt, *variants, *bt.strategy, *capital);
}

void cancel_sweep(BacktestState& bt) {
  if (bt.cancel) {
    if (*bt.cancel) (*bt.cancel)->store(true, std::memory_order_relaxed);
    bt.cancel.reset();
  }
  bt.running = false;
}

}  // namespace

bool backtest(AppState& state, BacktestAction action) {
  BacktestState& bt = state.backtest;
  std::visit(base::Overloaded{
                 [&](backtest::ChooseStrategy& a) { bt.strategy = std::move(a.name); },
                 [&](backtest::SetDate& a) { bt.date = std::move(a.text); },
                 [&](backtest::SetCapital& a) { bt.capital = std::move(a.text); },
                 [&](backtest::SetBaseConfig& a) { bt.base_config = std::move(a.text); },
                 [&](backtest::SetPathValueOptions& a) { bt.path_value_options = std::move(a.text); },
                 [&](backtest::SetDataSource& a) { bt.data_source = std::move(a.text); },
                 [&](backtest::GenerateVariants&) { generate_variants(state); },
                 [&](backtest::Run&) { run_sweep(state); },
                 [&](backtest::Cancel&) { cancel_sweep(bt); },
             },
             static_cast<BacktestAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
