// Request workers: one detached thread per request, one message per request.

#include "api/workers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>

#include "api/accounts.h"
#include "api/bodies.h"
#include "api/http_json.h"
#include "api/http_request.h"
#include "api/stream.h"
#include "json/decode.h"

namespace quarndesk::api {

namespace {

// How many of the coming spawns are to be refused. Set by testing::fail_next_spawns and used up
// one by one in spawn_detached.
std::atomic<int> g_failing_spawns{0};
// Workers begun and not yet ended. The starting thread raises it; the worker lowers it as its last
// step, or the starting thread does when the spawn failed.
std::atomic<int> g_running{0};

// Starts `job` on a detached thread of its own. False when no thread could be started.
bool spawn_detached(std::function<void()> job) {
  int left = g_failing_spawns.load();
  // A failed exchange reloads `left`, so the loop ends either by taking one refusal or by seeing
  // that none remain. With the counter at 2, two spawns are refused and the third goes through,
  // even when several threads start work at once.
  while (left > 0) {
    if (g_failing_spawns.compare_exchange_weak(left, left - 1)) return false;
  }
  // The std::thread constructor throws system_error when the system cannot give a thread. It
  // becomes false here, so the caller can report it as a message.
  try {
    std::thread(std::move(job)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// What a job gets to see of the context: address, authorization and tweaks, but not the results
// channel. A `run` function therefore returns its message and leaves the posting to start.
Target target_of(const ApiContext& ctx) { return Target{ctx.base_url, ctx.authorization, ctx.tweaks}; }

// Starts one request: `run` performs it on the worker and gives the message. When no thread can
// be started, `failed` builds the same message with the spawn error, posted at once without
// waiting (the caller is the UI thread, the channel's only reader).
void start(const ApiContext& ctx, std::function<ApiMsg(const Target&)> run,
           std::function<ApiMsg(std::string)> failed) {
  // The thread is detached and may outlive the caller's `ctx`, so the job owns a copy.
  ApiContext copy = ctx;
  // Raised before the thread exists. Raised afterwards, a quick worker could lower the count
  // first, and running_workers would show -1, or 0 with a job still pending.
  ++g_running;
  bool started = spawn_detached([copy = std::move(copy), run = std::move(run)]() mutable {
    {
      ApiMsg msg = run(target_of(copy));
      post_result(copy, std::move(msg));
      ApiContext done = std::move(copy);  // the sender handle goes before the worker counts as ended
    }
    // Kept outside the inner block, so that the message and the moved-out context are destroyed
    // before the count drops.
    --g_running;
  });
  // The job will not run, so its share of the count is given back here. The message goes out
  // through `ctx`, because `copy` has been moved into the job.
  if (!started) {
    --g_running;
    (void)ctx.results.send_now(failed(kSpawnFailed));
  }
}

// A JSON request whose body may already have failed to be written.
template <class T>
Reply<T> send_json(const Target& t, Method m, const RequestPath& path, base::Result<std::string> body) {
  // A body that could not be written ends here with its own error and no request is sent. The
  // caller gets it in the same form as a failed request.
  if (!body) return base::Err(body.error());
  // Put is the one method told apart; any other value of `m` is sent as a POST.
  return m == Method::Put ? put_json<T>(t, path, std::move(*body)) : post_json<T>(t, path, std::move(*body));
}

// For transform: requests whose messages say only whether they succeeded.
constexpr auto drop_value = [](const auto&) {};
// For transform: the rows of a list reply ({"data": [...], ...}).
constexpr auto rows_of = [](auto list) { return std::move(list.data); };

// A path with one value: the fixed text and the percent-encoded value, refused whole when
// the URL would pass kMaxUrlBytes (every path that carries a name, symbol or id is built here
// or with RequestPath, never by joining an encoded text).
RequestPath with(std::string_view fixed, std::string_view value) { return RequestPath(fixed).value(value); }

// A message without argument whose error form is `M{Err}`.
template <class M>
std::function<ApiMsg(std::string)> fails() {
  // Fits messages whose first member is the result, so the page finds a spawn failure in the same
  // place as a failed request.
  return [](std::string e) { return ApiMsg(M{base::Err(std::move(e))}); };
}
// The same for messages that carry an argument back.
template <class M>
std::function<ApiMsg(std::string)> fails_with(std::string arg) {
  // `arg` is copied into the message, not moved, because the lambda is const and keeps its own.
  // The message then names the strategy, symbol or id it was asked for, as a successful one does.
  return [arg = std::move(arg)](std::string e) { return ApiMsg(M{arg, base::Err(std::move(e))}); };
}

}  // namespace

// Meant for worker threads. The UI thread reports through send_now instead, since it is the
// channel's reader and would be waiting for itself. The outcome of the send is dropped, as a
// worker has nobody else to tell.
void post_result(const ApiContext& ctx, ApiMsg msg) { (void)ctx.results.send(std::move(msg)); }

// ---- strategies

void fetch_strategies_overview(const ApiContext& ctx) {
  using M = ApiMsg::StrategiesOverview;
  // The result goes into the message whole, value or error, so this one lambda covers both
  // outcomes of the request.
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<RecordList<StrategyOverview>>(t, "/api/strats/overview")}); },
        fails<M>());
}

void fetch_active_strategies(const ApiContext& ctx) {
  using M = ApiMsg::ActiveStrategies;
  // rows_of keeps the rows and drops the rest of the list reply; an error passes through transform
  // untouched.
  start(ctx, [](const Target& t) {
          // The message sums the list up here, beside the reading.
          return ApiMsg(active_strategies_message(
              get_json<ListTotal<StrategyOverview>>(t, "/api/strats/active").transform(rows_of)));
        }, fails<M>());
}

void fetch_strategy_list(const ApiContext& ctx) {
  using M = ApiMsg::StrategyNames;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<json::StringList>(t, "/api/strats/list")}); },
        fails<M>());
}

void fetch_strategy_state(const ApiContext& ctx, std::string strategy) {
  using M = ApiMsg::StrategyState;
  // `strategy` is copied here, not moved, because fails_with<M>(strategy) is another argument of
  // the same call. C++ does not fix the order in which arguments are evaluated, so a move could
  // leave the failure message with an empty name. The other functions that use fails_with copy for
  // the same reason.
  start(ctx, [s = strategy](const Target& t) {
          return ApiMsg(strategy_state_message(s, get_json<json::RawValue>(t, with("/api/strats/state?strategy=", s))));
        }, fails_with<M>(strategy));
}

void fetch_strategy_config(const ApiContext& ctx, std::string strategy) {
  using M = ApiMsg::StrategyConfig;
  start(ctx, [s = strategy](const Target& t) {
          // The message prints the configuration and indexes its members here, beside the reading.
          return ApiMsg(M{s, get_json<StrategyRuntimeConfig>(t, with("/api/strats/config?strategy=", s))});
        }, fails_with<M>(strategy));
}

void fetch_strategy_schema(const ApiContext& ctx, std::string strategy) {
  using M = ApiMsg::StrategySchema;
  start(ctx, [s = strategy](const Target& t) {
          // The message makes the names the form keys its fields by here, beside the reading.
          auto node = get_json<SchemaNode>(t, with("/api/strats/schema?strategy=", s));
          // The server answers 404 for a strategy without a schema.
          if (!node && node.error().compare(0, 8, "HTTP 404") == 0) return ApiMsg(M{s, std::optional<SchemaNode>()});
          // Three outcomes reach the page: a schema, an empty optional for a 404, and an error for
          // the rest. The wrapping gives the first the same type as the second. The test above
          // reads the first 8 characters of the error text, so it depends on that text beginning
          // with "HTTP " and the status.
          return ApiMsg(M{s, std::move(node).transform([](SchemaNode n) { return std::optional(std::move(n)); })});
        }, fails_with<M>(strategy));
}

void fetch_trading_symbols(const ApiContext& ctx, std::string id, std::string strategy) {
  using M = ApiMsg::TradingSymbols;
  // `id` goes into the request, while `strategy` just labels the answer. That is why `id` can be
  // moved and `strategy` must be copied.
  start(ctx, [s = strategy, id = std::move(id)](const Target& t) {
          return ApiMsg(M{s, get_json<json::StringList>(t, with("/api/strats/tradingsymbols?id=", id))});
        }, fails_with<M>(strategy));
}

void save_strategy_config(const ApiContext& ctx, std::string strategy, StrategyRuntimeConfig config) {
  using M = ApiMsg::ConfigSaved;
  // Written on the worker: the body of a configuration of megabytes takes a while to write.
  auto held = std::make_shared<const StrategyRuntimeConfig>(std::move(config));
  // std::function needs a job that can be copied. Sharing the configuration through a pointer
  // makes such a copy cheap, and const keeps the job from changing it.
  start(ctx, [s = strategy, held](const Target& t) {
          base::Result<std::string> body = config_body(*held);
          // The server confirms a save with a JSON string; anything else is a failed save.
          auto saved = send_json<std::string>(t, Method::Put, with("/api/strats/config?strategy=", s), std::move(body));
          return ApiMsg(M{s, saved.transform(drop_value)});
        }, fails_with<M>(strategy));
}

// This form takes a function that makes the body, for callers that do not hold a finished
// StrategyRuntimeConfig. The function is called on the worker, so whatever it captured must stay
// valid and usable there after this call returns.
void save_strategy_config(const ApiContext& ctx, std::string strategy, ConfigBodyMaker make_body) {
  using M = ApiMsg::ConfigSaved;
  start(ctx, [s = strategy, make_body = std::move(make_body)](const Target& t) {
          base::Result<std::string> body = make_body();
          // The explicit false sets this failure apart: the body could not be made and nothing was
          // sent. The other ConfigSaved messages built here leave that member at its default.
          if (!body) return ApiMsg(M{s, base::Err(body.error()), false});
          auto saved = send_json<std::string>(t, Method::Put, with("/api/strats/config?strategy=", s), std::move(body));
          return ApiMsg(M{s, saved.transform(drop_value)});
        }, fails_with<M>(strategy));
}

void start_strategy(const ApiContext& ctx, std::string strategy) {
  using M = ApiMsg::StrategyStarted;
  // The name can be moved here, because fails<M>() takes no argument that would still need it.
  start(ctx, [s = std::move(strategy)](const Target& t) {
          return ApiMsg(M{post_action(t, with("/api/strats/start?strategy=", s))});
        }, fails<M>());
}

void stop_strategy(const ApiContext& ctx, StopTarget target) {
  using M = ApiMsg::StrategyStopped;
  // An execution is stopped by its id, any other kind of target by strategy name. The path is
  // built before the thread starts, so the job carries the path alone and `target` may go.
  RequestPath path = target.kind == StopTarget::Kind::Execution ? with("/api/strats/stop?id=", target.value)
                                                                 : with("/api/strats/stop?strategy=", target.value);
  start(ctx, [path](const Target& t) { return ApiMsg(M{post_action(t, path)}); }, fails<M>());
}

void stop_all_strategies(const ApiContext& ctx) {
  using M = ApiMsg::AllStrategiesStopped;
  start(ctx, [](const Target& t) { return ApiMsg(M{post_action(t, "/api/strats/stopall")}); }, fails<M>());
}

void delete_strategy(const ApiContext& ctx, std::string strategy) {
  using M = ApiMsg::StrategyDeleted;
  // The reply's content is dropped, and the strategy's name goes back with the outcome so the page
  // knows which entry it concerns.
  start(ctx, [s = strategy](const Target& t) {
          return ApiMsg(M{s, delete_action(t, with("/api/strats?strategy=", s)).transform(drop_value)});
        }, fails_with<M>(strategy));
}

// ---- backtests

void init_backtest(const ApiContext& ctx, std::string strategy, std::string date, std::optional<double> capital,
                   std::optional<json::Value> custom_config) {
  using M = ApiMsg::ConfigVariants;
  // The body is written on the calling thread and may already be an error; send_json passes that
  // on without a request. The job holds it by pointer, so copying the job does not copy the text.
  auto body = std::make_shared<base::Result<std::string>>(
      backtest_init_body({std::move(strategy), std::move(date), capital, std::move(custom_config)}));
  start(ctx, [body](const Target& t) {
          // The reply is one configuration, wrapped here as a list of one. expand_config_variants
          // posts the same message with a list of many, so the page handles both alike.
          return ApiMsg(M{send_json<json::RawValue>(t, Method::Post, "/api/strats/backtest/init", *body)
                              .transform([](json::RawValue v) { return json::RawList({std::move(v)}); })});
        }, fails<M>());
}

void expand_config_variants(const ApiContext& ctx, json::Value base_config, std::vector<json::PathValueOption> options) {
  using M = ApiMsg::ConfigVariants;
  // cartesian_body gives plain text, which becomes a successful Result when passed to send_json.
  auto body = std::make_shared<std::string>(cartesian_body({std::move(base_config), std::move(options)}));
  start(ctx, [body](const Target& t) {
          return ApiMsg(M{send_json<json::RawList>(t, Method::Post, "/api/strats/config_cartesian_product", *body)});
        }, fails<M>());
}

// Does not go through start, because a sweep posts many messages and start posts exactly one. The
// counting and the spawn failure follow the same steps as there, and a change to one usually
// belongs in both.
void run_backtest_stream(const ApiContext& ctx, std::string date, std::optional<std::string> data_source,
                         std::vector<CartesianConfig> configs, CancelFlag cancel, uint64_t generation) {
  ApiContext copy = ctx;
  BacktestStreamRequest request{std::move(date), std::move(data_source), std::move(configs)};
  ++g_running;
  // The lambda is mutable so that the context and the cancel flag can be moved out of it before
  // the worker ends.
  bool started = spawn_detached([copy = std::move(copy), request = std::move(request), cancel, generation]() mutable {
    {
      auto outcome = read_event_stream(copy, request, cancel, generation);
      // read_event_stream has posted the result and done frames itself, so a message is added here
      // just for a failure. A sweep that ended well or was stopped by its flag after the reply
      // began gets no extra one. The generation marks the failure as belonging to this sweep and
      // not to an earlier one.
      if (!outcome) post_result(copy, ApiMsg::BacktestFrame{failure_event(outcome.error()), generation});
      ApiContext done = std::move(copy);
      // Gives up the worker's share of the flag before the count drops, as with the context.
      CancelFlag released = std::move(cancel);
    }
    --g_running;
  });
  // Reported as a failed sweep in a BacktestFrame, so the page needs no separate case for a thread
  // that could not start.
  if (!started) {
    --g_running;
    (void)ctx.results.send_now(ApiMsg::BacktestFrame{failure_event(kSpawnFailed), generation});
  }
}

// ---- symbols and market data

void search_symbols(const ApiContext& ctx, std::string query) {
  using M = ApiMsg::SymbolSearchResults;
  // Each request runs on its own thread, so answers may arrive in another order than the
  // questions. The query sent back tells which search an answer belongs to.
  start(ctx, [s = query](const Target& t) {
          return ApiMsg(M{s, get_json<RecordList<SymbolMeta>>(t, with("/api/symbols/search?q=", s))});
        }, fails_with<M>(query));
}

void fetch_daily_samples(const ApiContext& ctx, std::string symbol, DailySource source) {
  using M = ApiMsg::DailySamples;
  // Any source other than Kite and Shoonya falls to the NSE path.
  const char* base = source == DailySource::Kite      ? "/api/kite/daily-samples"
                     : source == DailySource::Shoonya ? "/api/shoonya/daily-samples"
                                                      : "/api/nse/daily-samples";
  // value() encodes the symbol while text() adds its piece as it stands. The symbol "A&B" gives
  // "?symbol=A%26B&limit=250", so its "&" does not begin a new parameter.
  RequestPath path = RequestPath(base).text("?symbol=").value(symbol).text("&limit=250");
  start(ctx, [s = symbol, path](const Target& t) {
          return ApiMsg(M{s, get_json<ListPage<DaySummary>>(t, path).transform(rows_of)});
        }, fails_with<M>(symbol));
}

void fetch_minute_samples(const ApiContext& ctx, std::string symbol, MinuteBroker broker) {
  using M = ApiMsg::MinuteSamples;
  // The message carries the symbol but not the broker, so answers for the same symbol from two
  // brokers look alike to the receiver.
  RequestPath path = with("/api/symbols/minute-samples?symbol=", symbol)
                         .text(broker == MinuteBroker::Kite ? "&broker=kite" : "&broker=shoonya")
                         .text("&limit=500");
  start(ctx, [s = symbol, path](const Target& t) {
          // The reply's text is let go before the bars are put in order.
          return ApiMsg(M{s, get_json<ListPage<Sample>>(t, path).transform(rows_of).transform(in_time_order)});
        }, fails_with<M>(symbol));
}

void fetch_live_data(const ApiContext& ctx, std::string symbol) {
  using M = ApiMsg::LiveQuote;
  start(ctx, [s = symbol](const Target& t) {
          return ApiMsg(live_quote_message(s, get_json<LiveData>(t, with("/api/symbols/livedata?symbol=", s))));
        }, fails_with<M>(symbol));
}

void sync_symbols(const ApiContext& ctx, SyncKind kind, std::optional<std::string> symbol) {
  using M = ApiMsg::SymbolSyncStarted;
  RequestPath path = kind == SyncKind::All     ? "/api/symbols/sync"
                     : kind == SyncKind::Daily ? "/api/symbols/sync-daily"
                                               : "/api/symbols/sync-minute";
  // Starts the query with "?", since none of the three paths above has one. Daily with symbol
  // "ABC" gives "/api/symbols/sync-daily?symbol=ABC"; without a symbol the path goes out as it is.
  if (symbol) path.text("?symbol=").value(*symbol);
  start(ctx, [path](const Target& t) { return ApiMsg(M{post_action(t, path)}); }, fails<M>());
}

// ---- executions, events, news

void fetch_executions(const ApiContext& ctx, std::string strategy, int64_t page) {
  using M = ApiMsg::Executions;
  // A page holds up to 50 rows, and the page number is passed on unchecked by this function. The
  // message does not name the strategy.
  RequestPath path = with("/api/strats/executions?strategy=", strategy).text("&limit=50&page=").number(page);
  start(ctx, [path](const Target& t) { return ApiMsg(M{get_json<ListTotal<StrategyExecution>>(t, path)}); },
        fails<M>());
}

void fetch_execution_detail(const ApiContext& ctx, std::string execution_id) {
  using M = ApiMsg::ExecutionDetailLoaded;
  start(ctx, [id = execution_id](const Target& t) {
          return ApiMsg(execution_detail_message(id, get_json<ExecutionDetail>(t, with("/api/strats/execution?id=", id))));
        }, fails_with<M>(execution_id));
}

void fetch_symbol_summary(const ApiContext& ctx, std::string trading_symbol) {
  using M = ApiMsg::SymbolSummary;
  start(ctx, [s = trading_symbol](const Target& t) {
          return ApiMsg(symbol_summary_message(s, get_json<json::RawValue>(t, with("/api/summaries/get?trading_symbol=", s))));
        }, fails_with<M>(trading_symbol));
}

void fetch_events(const ApiContext& ctx, std::optional<std::string> symbol, int64_t days, int64_t page) {
  using M = ApiMsg::Events;
  // The symbol comes last because it is optional, and with "&" because the query has already
  // begun. For 7 days, page 2 and symbol "ABC" the path is
  // "/api/events?days=7&limit=50&page=2&symbol=ABC".
  RequestPath path = RequestPath("/api/events?days=").number(days).text("&limit=50&page=").number(page);
  if (symbol) path.text("&symbol=").value(*symbol);
  start(ctx, [path](const Target& t) { return ApiMsg(M{get_json<ListTotal<Event>>(t, path)}); }, fails<M>());
}

void sync_events(const ApiContext& ctx) {
  using M = ApiMsg::EventsSynced;
  start(ctx, [](const Target& t) { return ApiMsg(M{post_action(t, "/api/events/sync").transform(drop_value)}); },
        fails<M>());
}

void fetch_news(const ApiContext& ctx, std::optional<std::string> symbol, int64_t page) {
  using M = ApiMsg::News;
  RequestPath path = RequestPath("/api/news?limit=50&page=").number(page);
  if (symbol) path.text("&symbol=").value(*symbol);
  start(ctx, [path](const Target& t) { return ApiMsg(M{get_json<ListTotal<Webpage>>(t, path)}); }, fails<M>());
}

// ---- training

void fetch_datasets(const ApiContext& ctx) {
  using M = ApiMsg::Datasets;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<RecordList<DatasetRecord>>(t, "/api/models/datasets")}); },
        fails<M>());
}

void create_dataset(const ApiContext& ctx, json::Value body) {
  using M = ApiMsg::DatasetCreated;
  // The JSON is turned into text on the calling thread, so the worker shares finished text and not
  // the value tree.
  auto text = std::make_shared<std::string>(json_body(body));
  start(ctx, [text](const Target& t) {
          // Read as a raw value because its shape does not matter here: the content is dropped and
          // the message tells just success or failure.
          auto created = send_json<json::RawValue>(t, Method::Post, "/api/models/datasets", *text);
          return ApiMsg(M{created.transform(drop_value)});
        }, fails<M>());
}

void fetch_training_jobs(const ApiContext& ctx) {
  using M = ApiMsg::TrainingJobs;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<RecordList<TrainingJobRecord>>(t, "/api/models/jobs")}); },
        fails<M>());
}

void fetch_training_job(const ApiContext& ctx, std::string job_id) {
  using M = ApiMsg::TrainingJob;
  // The job id goes back with the record or the error, so the answer can be matched to the job
  // that was asked for.
  start(ctx, [id = job_id](const Target& t) {
          return ApiMsg(M{id, get_json<TrainingJobRecord>(t, with("/api/models/job?id=", id))});
        }, fails_with<M>(job_id));
}

void create_training_job(const ApiContext& ctx, json::Value body) {
  using M = ApiMsg::JobCreated;
  auto text = std::make_shared<std::string>(json_body(body));
  start(ctx, [text](const Target& t) {
          return ApiMsg(M{send_json<json::RawValue>(t, Method::Post, "/api/models/jobs", *text).transform(drop_value)});
        }, fails<M>());
}

void cancel_training_job(const ApiContext& ctx, std::string job_id) {
  using M = ApiMsg::JobCancelled;
  // The id is moved into the job and is not sent back; the message reports the outcome alone.
  start(ctx, [id = std::move(job_id)](const Target& t) {
          return ApiMsg(M{post_action(t, with("/api/models/jobs/cancel?id=", id)).transform(drop_value)});
        }, fails<M>());
}

void fetch_models(const ApiContext& ctx) {
  using M = ApiMsg::Models;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<RecordList<ModelVersionRecord>>(t, "/api/models")}); },
        fails<M>());
}

void fetch_model_catalog(const ApiContext& ctx) {
  using M = ApiMsg::ModelCatalogLoaded;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<ModelCatalog>(t, "/api/models/catalog")}); }, fails<M>());
}

void activate_model(const ApiContext& ctx, std::string model_id) {
  using M = ApiMsg::ModelActivated;
  start(ctx, [id = std::move(model_id)](const Target& t) {
          return ApiMsg(M{post_action(t, with("/api/models/activate?id=", id)).transform(drop_value)});
        }, fails<M>());
}

// ---- brokers

void fetch_brokers(const ApiContext& ctx) {
  using M = ApiMsg::Brokers;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<std::vector<BrokerAccounts>>(t, "/api/brokers")}); },
        fails<M>());
}

void fetch_kite_status(const ApiContext& ctx) {
  using M = ApiMsg::KiteStatusLoaded;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<KiteStatus>(t, "/api/kite/status")}); }, fails<M>());
}

void fetch_shoonya_status(const ApiContext& ctx) {
  using M = ApiMsg::ShoonyaStatusLoaded;
  start(ctx, [](const Target& t) { return ApiMsg(M{get_json<ShoonyaStatus>(t, "/api/shoonya/status")}); }, fails<M>());
}

void fetch_kite_login_url(const ApiContext& ctx) {
  using M = ApiMsg::KiteLoginUrl;
  start(ctx, [](const Target& t) {
          // transform takes the pointer to member as its function and picks the address out of the
          // record; an error stays as it was.
          return ApiMsg(M{get_json<LoginUrl>(t, "/api/kite/login-url").transform(&LoginUrl::login_url)});
        }, fails<M>());
}

void fetch_shoonya_login_url(const ApiContext& ctx) {
  using M = ApiMsg::ShoonyaLoginUrl;
  start(ctx, [](const Target& t) {
          return ApiMsg(M{get_json<LoginUrl>(t, "/api/shoonya/login-url").transform(&LoginUrl::login_url)});
        }, fails<M>());
}

// ---- sign-in

ApiMsg sign_in_job(std::string url, std::string username, std::string password, const AgentTweaks& tweaks) {
  // Performs the sign-in on the calling thread and returns the message without posting it.
  // spawn_sign_in runs it on a worker, where start does the posting.
  return ApiMsg(ApiMsg::SignedIn{accounts::sign_in(url, username, password, tweaks)});
}

void spawn_sign_in(ResultsSender results, std::string url, std::string username, std::string password,
                   AgentTweaks tweaks) {
  // This context serves to carry the results channel. The job ignores its Target and takes the
  // address, the credentials and the tweaks from its own captures.
  ApiContext ctx{std::move(results), "", "", std::move(tweaks)};
  // The tweaks are copied from `ctx`, because the parameter they came in was moved from one line
  // above.
  start(ctx, [url = std::move(url), user = std::move(username), pass = std::move(password),
              tw = ctx.tweaks](const Target&) { return sign_in_job(url, user, pass, tw); },
        fails<ApiMsg::SignedIn>());
}

// Ends the process without running static destructors or atexit handlers. Workers are detached and
// cannot be joined, so one may still be running and using objects an ordinary exit would destroy.
// _Exit need not write out buffered output, hence the two flushes first.
void exit_now(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

namespace testing {
// Replaces the number of refusals still pending and does not add to it; 0 lets spawns through
// again.
void fail_next_spawns(int n) { g_failing_spawns.store(n); }
// A momentary count. A worker posts its message before it lowers the count, so a test that has
// just received the message may still see 1 here for a short while.
int running_workers() { return g_running.load(); }
}  // namespace testing

}  // namespace quarndesk::api
