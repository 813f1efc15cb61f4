#include "api/messages.h"

#include <utility>

#include "api/records_shown.h"
#include "views/chart/chart_bars.h"

namespace quarndesk::api {

// Printed as the configuration editor prints it (state/config_form.h).
ApiMsg::StrategyConfig::StrategyConfig(std::string strategy_, Res<StrategyRuntimeConfig> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (!result) return;
  const json::RawValue& value = result->custom_config ? *result->custom_config : empty_config();
  printed = config_text(value);
  fields = prepared_fields(value);
  // After the printing: an object out of order is printed from an index of its members that is
  // freed when the text is written, and the member index takes no more while it is made.
  members = json::MemberIndex(value);
  status_head = head_if_over_budget(result->status, result->status.size());
  // The inputs' indexes too: a text of megabytes is read once here, not in the applying frame.
  index_text(printed);
  for (PreparedField& f : fields) index_text(f.text);
  if (status_head) {
    index_text(*status_head);
  } else {
    status_index = index_of(result->status);
  }
}

ApiMsg::ActiveStrategies active_strategies_message(Res<RecordList<StrategyOverview>> result) {
  std::optional<ActiveSummary> summary;
  if (result) summary = summarise_active(*result);
  return ApiMsg::ActiveStrategies(std::move(result), std::move(summary));
}

ApiMsg::StrategySchema::StrategySchema(std::string strategy_, Res<std::optional<SchemaNode>> result_)
    : strategy(std::move(strategy_)), result(std::move(result_)) {
  if (result && *result) names = field_names(**result);
}

ApiMsg::StrategyState strategy_state_message(std::string strategy, Res<json::RawValue> result) {
  ApiMsg::StrategyState m(std::move(strategy), std::move(result));
  if (m.result) m.printed = printed_json(*m.result, JsonForm::Pretty);
  m.made = true;
  return m;
}

ApiMsg::DailySamples::DailySamples(std::string symbol_, Res<std::vector<DaySummary>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (result) bars = std::make_shared<const views::chart::ChartBars>(views::chart::samples_of(*result));
}

ApiMsg::MinuteSamples::MinuteSamples(std::string symbol_, Res<std::vector<Sample>> result_)
    : symbol(std::move(symbol_)), result(std::move(result_)) {
  if (result) bars = std::make_shared<const views::chart::ChartBars>(views::chart::samples_of(*result));
}

ApiMsg::LiveQuote live_quote_message(std::string symbol, Res<LiveData> result) {
  ApiMsg::LiveQuote m(std::move(symbol), std::move(result));
  m.made = true;
  if (!m.result || !m.result->exists) return m;
  m.price = last_traded_price(*m.result);
  if (!m.price) m.printed = printed_json(m.result->data, JsonForm::Compact);
  return m;
}

ApiMsg::ExecutionDetailLoaded execution_detail_message(std::string execution_id, Res<ExecutionDetail> result) {
  ApiMsg::ExecutionDetailLoaded m(std::move(execution_id), std::move(result));
  m.made = true;
  if (!m.result) return m;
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
