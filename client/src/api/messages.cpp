#include "api/messages.h"

#include <utility>

#include "api/records_shown.h"
#include "views/chart/chart_bars.h"

namespace quarndesk::api {

// Made as the configuration editor takes it (api/config_text.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (result) made = std::make_shared<const MadeConfig>(made_config(*result, &status_index));
}

ApiMsg::StrategySchema::StrategySchema(std::string strategy_, Res<std::optional<SchemaNode>> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (result && *result) fields = std::make_shared<const SchemaFields>(SchemaFields::of(**result));
}

ApiMsg::StrategyState::StrategyState(std::string strategy_, Res<json::RawValue> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (result) printed = printed_json(*result, JsonForm::Pretty);
}

ApiMsg::DailySamples::DailySamples(std::string symbol_, Res<std::vector<DaySummary>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (result) bars = std::make_shared<const views::chart::ChartBars>(views::chart::samples_of(*result));
}

ApiMsg::MinuteSamples::MinuteSamples(std::string symbol_, Res<std::vector<Sample>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (result) bars = std::make_shared<const views::chart::ChartBars>(views::chart::samples_of(*result));
}

ApiMsg::LiveQuote::LiveQuote(std::string symbol_, Res<LiveData> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (!result || !result->exists) return;
  price = last_traded_price(*result);
  if (!price) printed = printed_json(result->data, JsonForm::Compact);
}

ApiMsg::ExecutionDetailLoaded::ExecutionDetailLoaded(std::string execution_id_, Res<ExecutionDetail> result_)
    : execution_id(std::move(execution_id_)), result(std::move(result_)) {
  if (!result) return;
  orders_lines = TextLines(printed_json_within(result->orders, JsonForm::Pretty, orders_bound(result->orders)));
  if (result->final_summary) final_summary_printed = printed_json(*result->final_summary, JsonForm::Pretty);
}

ApiMsg::SymbolSummary::SymbolSummary(std::string trading_symbol_, Res<json::RawValue> result_)
    : trading_symbol(std::move(trading_symbol_)), result(std::move(result_)) {
  if (result) printed = printed_json(*result, JsonForm::Pretty);
}

}  // namespace quarndesk::api
