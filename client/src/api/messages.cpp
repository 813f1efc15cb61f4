/*
 * Wraps each request's outcome in the message that carries it, and works out what a page will show
 * before the message leaves. Most functions move the result into the message first and then derive
 * from the member, because the parameter has been moved from by then. A failed result skips the
 * derivation and leaves the derived members empty.
 */
#include "api/messages.h"

#include <utility>

#include "api/records_shown.h"
#include "views/chart/chart_bars.h"

namespace quarndesk::api {

// Made as the configuration editor takes it (api/config_text.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  // Members are initialised before this body runs, so made_config can write through the address of
  // status_index although it is declared after made.
  if (result) made = std::make_shared<const MadeConfig>(made_config(*result, &status_index));
}

ApiMsg::ActiveStrategies active_strategies_message(Res<RecordList<StrategyOverview>> result) {
  std::optional<ActiveSummary> summary;
  // Must come before the return, which moves the list out of result.
  if (result) summary = summarise_active(*result);
  return ApiMsg::ActiveStrategies(std::move(result), std::move(summary));
}

ApiMsg::StrategySchema::StrategySchema(std::string strategy_, Res<std::optional<SchemaNode>> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  // Two tests: the request succeeded, and the reply holds a schema. A success without one leaves
  // fields null, as an error does.
  if (result && *result) fields = std::make_shared<const SchemaFields>(SchemaFields::of(**result));
}

ApiMsg::StrategyState strategy_state_message(std::string strategy, Res<json::RawValue> result) {
  ApiMsg::StrategyState m(std::move(strategy), std::move(result));
  if (m.result) m.printed = printed_json(*m.result, JsonForm::Pretty);
  // Set for a failed reply too, so an empty printed with made true does not mean the printing was
  // skipped.
  m.made = true;
  return m;
}

ApiMsg::DailySamples::DailySamples(std::string symbol_, Res<RecordList<DaySummary>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  // A successful but empty list still gets a ChartBars; null bars means an error.
  if (result) bars = std::make_shared<const views::chart::ChartBars>(*result);
}

ApiMsg::MinuteSamples::MinuteSamples(std::string symbol_, Res<RecordList<Sample>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (result) bars = std::make_shared<const views::chart::ChartBars>(*result);
}

ApiMsg::LiveQuote live_quote_message(std::string symbol, Res<LiveData> result) {
  ApiMsg::LiveQuote m(std::move(symbol), std::move(result));
  m.made = true;
  // made is already set here, so a reply without live data counts as made with neither price nor
  // printed.
  if (!m.result || !m.result->exists) return m;
  m.price = last_traded_price(*m.result);
  // Tests presence, not value: a price of 0 still leaves printed empty.
  if (!m.price) m.printed = printed_json(m.result->data, JsonForm::Compact);
  return m;
}

ApiMsg::ExecutionDetailLoaded execution_detail_message(std::string execution_id, Res<ExecutionDetail> result) {
  ApiMsg::ExecutionDetailLoaded m(std::move(execution_id), std::move(result));
  m.made = true;
  if (!m.result) return m;
  // Refers into m, since the result parameter was moved from above.
  const ExecutionDetail& d = *m.result;
  m.orders_lines = TextLines(printed_json_within(d.orders, JsonForm::Pretty, orders_bound(d.orders)));
  if (d.final_summary) m.final_summary_printed = printed_json(*d.final_summary, JsonForm::Pretty);
  return m;
}

ApiMsg::SymbolSummary symbol_summary_message(std::string trading_symbol, Res<json::RawValue> result) {
  ApiMsg::SymbolSummary m(std::move(trading_symbol), std::move(result));
  if (m.result) m.printed = printed_json(*m.result, JsonForm::Pretty);
  m.made = true;
  return m;
}

}  // namespace quarndesk::api
