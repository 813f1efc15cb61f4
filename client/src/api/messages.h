#pragma once
// The result messages that request workers post to the UI thread, and the small argument
// types of the endpoint operations.
//
// Every ApiMsg alternative holds the outcome of one request: a base::Result (the decoded reply
// or the error text) and, where the result handler needs to recognise a stale reply, the
// request argument carried back unchanged. The alternatives stand in a fixed order; `index()`
// of the variant is that order (SignedIn = 0 ... ShoonyaLoginUrl = 39).
//
// JSON a page only shows comes as json::RawValue, and the message that carries it carries what
// the page shows of it (`printed`, api/records_shown.h), made by the message's named making
// step (strategy_state_message, live_quote_message, ... below) on the worker that read the reply,
// so the frame that applies it only moves it in; `made` says it was. A message made by its
// constructor alone (a test, a bench) has none, and its page prints the value itself. A failed
// reply has no such text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/config_text.h"
#include "api/error_text.h"
#include "api/records.h"
#include "base/result.h"
#include "json/envelopes.h"
#include "json/raw.h"
#include "json/string_list.h"
#include "json/value.h"

namespace quarndesk::views::chart {
class ChartBars;
}  // namespace quarndesk::views::chart

namespace quarndesk::api {

// What to stop: one execution by id, or every execution of a strategy by name.
struct StopTarget {
  enum class Kind : uint8_t { Execution, Strategy };
  Kind kind = Kind::Strategy;
  std::string value;  // the execution id or the strategy name
  static StopTarget execution(std::string id) { return {Kind::Execution, std::move(id)}; }
  static StopTarget strategy(std::string name) { return {Kind::Strategy, std::move(name)}; }
};

enum class SyncKind : uint8_t { All, Daily, Minute };
enum class DailySource : uint8_t { Kite, Shoonya, Nse };
enum class MinuteBroker : uint8_t { Kite, Shoonya };

// One message of the backtest sweep stream. A failed sweep ends with a Result whose status is
// "error" and whose error holds the reason (see failure_event in api/stream.h).
struct BacktestEvent {
  struct Result {  // one finished run of the sweep
    std::optional<std::string> execution_id;
    std::string strategy_name;
    json::RawValue config;  // as the server sent it
    std::string status;
    std::optional<double> pnl;
    std::optional<uint64_t> orders_count;
    std::optional<uint64_t> order_updates_count;
    std::optional<std::string> error;
    uint64_t completed = 0;
    uint64_t total = 0;
  };
  struct Done {
    uint64_t completed = 0;
    uint64_t total = 0;
  };
  std::variant<Result, Done> v;
};

// A reply's outcome. An action's outcome, whose failure a toast shows, is a Reply or Done
// instead (api/error_text.h): its error keeps the cut made where it arrived.
using Status = base::Status;
template <class T>
using Res = base::Result<T>;

struct ApiMsg {
  struct SignedIn { Status result; };
  struct StrategiesOverview { Res<RecordList<StrategyOverview>> result; };
  // summary: what the dashboard shows of the list beyond its rows in view (ActiveSummary), made
  // with the message (active_strategies_message); none for an error, or for a message made
  // without it (the view then works it out itself).
  struct ActiveStrategies {
    ActiveStrategies(Res<RecordList<StrategyOverview>> result_, std::optional<ActiveSummary> summary_ = std::nullopt)
        : result(std::move(result_)), summary(std::move(summary_)) {}
    Res<RecordList<StrategyOverview>> result;
    std::optional<ActiveSummary> summary;
  };
  struct StrategyNames { Res<json::StringList> result; };
  // printed: the runtime state, pretty.
  struct StrategyState {
    StrategyState(std::string strategy_, Res<json::RawValue> result_)
        : strategy(std::move(strategy_)), result(std::move(result_)) {}
    std::string strategy;
    Res<json::RawValue> result;
    std::string printed;
    bool made = false;
  };
  // What the configuration editor takes of it, made when the message is made (by the worker
  // that read the reply), so the frame that applies a value of megabytes prints, copies and
  // walks none of it; none for an error (api/config_text.h):
  //   made          custom_config printed as the raw editor shows it, the field text of each of
  //                 its members, its member index, and the status's head when its input cannot
  //                 hold it
  //   status_index  the status's index when the form takes the status whole
  //                 (ui::edit::SharedText::with_index)
  struct StrategyConfig {
    StrategyConfig(std::string strategy, Res<StrategyRuntimeConfig> result);
    std::string strategy;
    Res<StrategyRuntimeConfig> result;
    std::shared_ptr<const MadeConfig> made;
    std::shared_ptr<const ui::edit::TextIndex> status_index;
  };
  // fields: the schema's properties as the form reads them, made once (none for an error or no
  // schema).
  struct StrategySchema {
    StrategySchema(std::string strategy, Res<std::optional<SchemaNode>> result);
    std::string strategy;
    Res<std::optional<SchemaNode>> result;
    std::shared_ptr<const SchemaFields> fields;
  };
  struct TradingSymbols { std::string strategy; Res<json::StringList> result; };
  // `sent` false: the save's body could not be made of the form, and nothing was sent; the
  // error is the form's text (the configuration's or the capital's), not a toast.
  struct ConfigSaved { std::string strategy; Done result; bool sent = true; };
  struct StrategyStarted { Reply<std::string> result; };
  struct StrategyStopped { Reply<std::string> result; };
  struct AllStrategiesStopped { Reply<std::string> result; };
  struct StrategyDeleted { std::string strategy; Done result; };
  // Each variant kept as the server wrote it: sent back unchanged when a sweep starts.
  struct ConfigVariants { Res<json::RawList> result; };
  // `generation` is the number the sweep was started with, so events of a superseded sweep can
  // be told apart and dropped.
  struct BacktestFrame { BacktestEvent event; uint64_t generation = 0; };
  struct SymbolSearchResults { std::string query; Res<RecordList<SymbolMeta>> result; };
  // bars: the samples as the price chart draws them (views/chart/chart_bars.h), made with the
  // message so the frame that applies a reply of many samples does not walk them, and sharing
  // the list with the slot it fills; none for an error.
  struct DailySamples {
    DailySamples(std::string symbol, Res<RecordList<DaySummary>> result);
    std::string symbol;
    Res<RecordList<DaySummary>> result;
    std::shared_ptr<const views::chart::ChartBars> bars;
  };
  struct MinuteSamples {
    MinuteSamples(std::string symbol, Res<RecordList<Sample>> result);
    std::string symbol;
    Res<RecordList<Sample>> result;
    std::shared_ptr<const views::chart::ChartBars> bars;
  };
  // The symbols page shows the last traded price when the data has one ("lp", a number), else
  // the data compact (printed); neither when the instrument has no live data.
  struct LiveQuote {
    LiveQuote(std::string symbol_, Res<LiveData> result_) : symbol(std::move(symbol_)), result(std::move(result_)) {}
    std::string symbol;
    Res<LiveData> result;
    std::optional<double> price;
    std::string printed;
    bool made = false;
  };
  struct SymbolSyncStarted { Reply<std::string> result; };
  struct Executions { Res<ListTotal<StrategyExecution>> result; };
  // The orders and the final summary (empty when there is none), pretty; the orders with the
  // index of their lines, which their view builds only in view.
  struct ExecutionDetailLoaded {
    ExecutionDetailLoaded(std::string execution_id_, Res<ExecutionDetail> result_)
        : execution_id(std::move(execution_id_)), result(std::move(result_)) {}
    std::string execution_id;
    Res<ExecutionDetail> result;
    TextLines orders_lines;
    std::string final_summary_printed;
    bool made = false;
  };
  // printed: the summary, pretty.
  struct SymbolSummary {
    SymbolSummary(std::string trading_symbol_, Res<json::RawValue> result_)
        : trading_symbol(std::move(trading_symbol_)), result(std::move(result_)) {}
    std::string trading_symbol;
    Res<json::RawValue> result;
    std::string printed;
    bool made = false;
  };
  // Each event with the cells its table shows, made as the reply is read and packed (api::Event,
  // api::RecordList).
  struct Events { Res<ListTotal<Event>> result; };
  struct EventsSynced { Done result; };
  struct News { Res<ListTotal<Webpage>> result; };
  struct Datasets { Res<RecordList<DatasetRecord>> result; };
  struct DatasetCreated { Done result; };
  struct TrainingJobs { Res<RecordList<TrainingJobRecord>> result; };
  struct TrainingJob { std::string job_id; Res<TrainingJobRecord> result; };
  struct JobCreated { Done result; };
  struct JobCancelled { Done result; };
  struct Models { Res<RecordList<ModelVersionRecord>> result; };
  struct ModelCatalogLoaded { Res<ModelCatalog> result; };
  struct ModelActivated { Done result; };
  struct Brokers { Res<std::vector<BrokerAccounts>> result; };
  // The dashboard and the brokers page each hold the status: `dashboard` is the dashboard's
  // copy of the result, made with the message so the frame that applies a status of long texts
  // copies none of them.
  struct KiteStatusLoaded {
    KiteStatusLoaded(Res<KiteStatus> result_) : result(std::move(result_)), dashboard(result) {}  // NOLINT
    Res<KiteStatus> result;
    Res<KiteStatus> dashboard;
  };
  struct ShoonyaStatusLoaded {
    ShoonyaStatusLoaded(Res<ShoonyaStatus> result_) : result(std::move(result_)), dashboard(result) {}  // NOLINT
    Res<ShoonyaStatus> result;
    Res<ShoonyaStatus> dashboard;
  };
  struct KiteLoginUrl { Res<std::string> result; };
  struct ShoonyaLoginUrl { Res<std::string> result; };

  using Variant = std::variant<
      SignedIn, StrategiesOverview, ActiveStrategies, StrategyNames, StrategyState, StrategyConfig,
      StrategySchema, TradingSymbols, ConfigSaved, StrategyStarted, StrategyStopped,
      AllStrategiesStopped, StrategyDeleted, ConfigVariants, BacktestFrame, SymbolSearchResults,
      DailySamples, MinuteSamples, LiveQuote, SymbolSyncStarted, Executions, ExecutionDetailLoaded,
      SymbolSummary, Events, EventsSynced, News, Datasets, DatasetCreated, TrainingJobs, TrainingJob,
      JobCreated, JobCancelled, Models, ModelCatalogLoaded, ModelActivated, Brokers, KiteStatusLoaded,
      ShoonyaStatusLoaded, KiteLoginUrl, ShoonyaLoginUrl>;

  template <class M>
    requires(!std::is_same_v<std::decay_t<M>, ApiMsg>)
  ApiMsg(M&& m) : v(std::forward<M>(m)) {}  // NOLINT: any alternative converts

  Variant v;
};

static_assert(std::variant_size_v<ApiMsg::Variant> == 40);

// The making steps of the messages whose pages show what is worked out of a reply: each makes it
// here, on the worker that read the reply, beside the reading.
//   strategy_state_message     the runtime state printed pretty
//   live_quote_message         the last traded price, else the live data printed compact
//   execution_detail_message   the orders printed pretty with the index of their lines, and the
//                              final summary printed pretty
//   symbol_summary_message     the summary printed pretty
//   active_strategies_message  the dashboard's summary of its list (ActiveSummary)
ApiMsg::StrategyState strategy_state_message(std::string strategy, Res<json::RawValue> result);
ApiMsg::LiveQuote live_quote_message(std::string symbol, Res<LiveData> result);
ApiMsg::ExecutionDetailLoaded execution_detail_message(std::string execution_id, Res<ExecutionDetail> result);
ApiMsg::SymbolSummary symbol_summary_message(std::string trading_symbol, Res<json::RawValue> result);
ApiMsg::ActiveStrategies active_strategies_message(Res<RecordList<StrategyOverview>> result);

}  // namespace quarndesk::api
