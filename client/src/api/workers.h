#pragma once
// Request workers: every endpoint operation starts one detached thread that performs one
// request and posts exactly one ApiMsg to the results channel. The operations return at once
// and never fail; a failure of any kind arrives as the error text inside the message.
//
// Index:
//   ResultsSender / ResultsReceiver / make_results_channel()  - the bounded results channel (256)
//   Connection, ApiContext                                    - where requests go and as whom
//   post_result(), percent_encode()
//   the endpoint operations, in the server's order
//   spawn_sign_in(), sign_in_job()
//   exit_now()                                                - ending the process under running workers

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/bodies.h"
#include "api/channel.h"
#include "api/http.h"
#include "api/http_path.h"
#include "api/messages.h"
#include "api/records.h"
#include "api/stream_cancel.h"
#include "json/envelopes.h"
#include "json/value.h"

namespace quarndesk::api {

inline constexpr size_t kResultsCapacity = 256;
inline constexpr const char* kSpawnFailed = "failed to spawn thread";

using ResultsSender = Sender<ApiMsg>;
using ResultsReceiver = Receiver<ApiMsg>;
inline std::pair<ResultsSender, ResultsReceiver> make_results_channel() {
  return make_channel<ApiMsg>(kResultsCapacity);
}

// The signed-in connection: made from the active saved account, the source of every context.
struct Connection {
  ResultsSender results;
  std::string base_url;       // without a trailing "/"
  std::string authorization;  // "Basic ..."; never logged or shown
  AgentTweaks tweaks;         // unset in the program; tests shorten limits and go direct
};

// What one request needs. Copying makes a new sender handle.
struct ApiContext {
  ResultsSender results;
  std::string base_url;
  std::string authorization;
  AgentTweaks tweaks;

  static ApiContext from(const Connection& c) { return {c.results, c.base_url, c.authorization, c.tweaks}; }
};

// Sends the message to the UI thread, waiting while the channel is full; drops it silently
// when the receiver is gone.
void post_result(const ApiContext& ctx, ApiMsg msg);

// percent_encode() (query values) is declared in api/http_path.h, beside the paths that use it.

// ---- strategies
void fetch_strategies_overview(const ApiContext& ctx);
void fetch_active_strategies(const ApiContext& ctx);
void fetch_strategy_list(const ApiContext& ctx);
void fetch_strategy_state(const ApiContext& ctx, std::string strategy);
void fetch_strategy_config(const ApiContext& ctx, std::string strategy);
void fetch_strategy_schema(const ApiContext& ctx, std::string strategy);  // 404: success, no schema
void fetch_trading_symbols(const ApiContext& ctx, std::string id, std::string strategy);
void save_strategy_config(const ApiContext& ctx, std::string strategy, StrategyRuntimeConfig config);
// The same with a body the worker makes (the configuration form's): when it cannot be made,
// nothing is sent and ConfigSaved carries its error with `sent` false.
using ConfigBodyMaker = std::function<base::Result<std::string>()>;
void save_strategy_config(const ApiContext& ctx, std::string strategy, ConfigBodyMaker make_body);
void start_strategy(const ApiContext& ctx, std::string strategy);
void stop_strategy(const ApiContext& ctx, StopTarget target);
void stop_all_strategies(const ApiContext& ctx);
void delete_strategy(const ApiContext& ctx, std::string strategy);
// ---- backtests
void init_backtest(const ApiContext& ctx, std::string strategy, std::string date,
                   std::optional<double> capital, std::optional<json::Value> custom_config);
void expand_config_variants(const ApiContext& ctx, json::Value base_config,
                            std::vector<json::PathValueOption> options);
// The sweep: one BacktestFrame per result or done frame of the stream, then, when the sweep
// fails (also when the stream ends without a "done" frame and was not cancelled), one failure
// event. Every frame carries `generation`. Setting `cancel` stops the stream quietly (api/stream.h).
void run_backtest_stream(const ApiContext& ctx, std::string date, std::optional<std::string> data_source,
                         std::vector<CartesianConfig> configs, CancelFlag cancel, uint64_t generation = 0);
// ---- symbols and market data
void search_symbols(const ApiContext& ctx, std::string query);
void fetch_daily_samples(const ApiContext& ctx, std::string symbol, DailySource source);
void fetch_minute_samples(const ApiContext& ctx, std::string symbol, MinuteBroker broker);  // sorted by time
void fetch_live_data(const ApiContext& ctx, std::string symbol);
void sync_symbols(const ApiContext& ctx, SyncKind kind, std::optional<std::string> symbol);
// ---- executions, events, news
void fetch_executions(const ApiContext& ctx, std::string strategy, int64_t page);
void fetch_execution_detail(const ApiContext& ctx, std::string execution_id);
void fetch_symbol_summary(const ApiContext& ctx, std::string trading_symbol);
void fetch_events(const ApiContext& ctx, std::optional<std::string> symbol, int64_t days, int64_t page);
void sync_events(const ApiContext& ctx);
void fetch_news(const ApiContext& ctx, std::optional<std::string> symbol, int64_t page);
// ---- training
void fetch_datasets(const ApiContext& ctx);
void create_dataset(const ApiContext& ctx, json::Value body);
void fetch_training_jobs(const ApiContext& ctx);
void fetch_training_job(const ApiContext& ctx, std::string job_id);
void create_training_job(const ApiContext& ctx, json::Value body);
void cancel_training_job(const ApiContext& ctx, std::string job_id);
void fetch_models(const ApiContext& ctx);
void fetch_model_catalog(const ApiContext& ctx);
void activate_model(const ApiContext& ctx, std::string model_id);
// ---- brokers
void fetch_brokers(const ApiContext& ctx);
void fetch_kite_status(const ApiContext& ctx);
void fetch_shoonya_status(const ApiContext& ctx);
void fetch_kite_login_url(const ApiContext& ctx);
void fetch_shoonya_login_url(const ApiContext& ctx);

// ---- sign-in: a worker that runs accounts::sign_in and posts ApiMsg::SignedIn.
void spawn_sign_in(ResultsSender results, std::string url, std::string username, std::string password,
                   AgentTweaks tweaks = {});
ApiMsg sign_in_job(std::string url, std::string username, std::string password, const AgentTweaks& tweaks = {});

// Ends the process at once with `status`, after flushing stdout and stderr, without running
// static destructors: detached workers may still be inside the HTTP client or waiting to send,
// and nothing they use may be destroyed under them. The program's only way out.
[[noreturn]] void exit_now(int status);

namespace testing {
// The next `n` thread starts fail as if the system had no threads left.
void fail_next_spawns(int n);
// Workers started and not yet ended (their message posted or dropped).
int running_workers();
}  // namespace testing

}  // namespace quarndesk::api
