// Every endpoint operation against the fake server: the request on the wire (method, path,
// query, body, headers), the posted variant, its success and the argument it carries back.
// The same table run with no thread to spare gives each operation's message with the spawn error.

#include <gtest/gtest.h>

#include <functional>

#include "api/bodies.h"
#include "fixture.h"
#include "json/decode.h"
#include "json/write.h"

namespace quarndesk::api {
namespace {

using testing::echo_of;
using testing::error_of;
using testing::WorkerTest;

// Unwraps the result directly, so it is meant for literals that are known to parse.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

// One operation with all that is expected of it. Both tests below run the same rows, which is why
// the call takes its context as an argument.
struct Row {
  const char* name;
  std::function<void(const ApiContext&)> call;
  const char* method;
  std::string target;               // path and query as on the request line
  // Unset stands for a request without a body and "" for one sent with an empty body; on the wire
  // both are expected to show an empty body. The JSON content type is checked just for non-empty
  // ones.
  std::optional<std::string> body;  // exact body, when one is sent
  // The position of the alternative in the ApiMsg variant. Inserting or reordering alternatives
  // there shifts these numbers.
  size_t variant;
  // What echo_of returns for the message: the argument carried back, or "" when the message has
  // none.
  std::string echo;
};

// Builds the table anew for each test. Rows that need a prepared value capture a copy of it,
// because the locals here are gone by the time a row is called. The expected bodies come from the
// same builders declared for the requests, such as config_body and json_body, so the table shows
// that their output arrives unchanged, not that their format is right.
std::vector<Row> rows() {
  const json::Value dataset = parse(R"({"name":"d2","spec":{"symbols":["INFY"]}})");
  const json::Value job = parse(R"({"dataset_id":"ds-1","hyperparameters":{},"model_name":"m","purpose":"p"})");
  const json::Value base = parse(R"({"band":2.0})");
  // One path, band, with the two values 1 and 2 to try in place of the 2.0 in base.
  std::vector<json::PathValueOption> options = {{"band", {parse("1"), parse("2")}}};
  StrategyRuntimeConfig cfg{"running", 1000.0, json::RawValue::from_text(R"({"b":1,"a":[true]})").value()};
  // Targets are written out by hand, so they pin the encoding as well as the parameter order. M&M
  // must go out as M%26M, since a bare ampersand would end the parameter. An absent symbol leaves
  // its parameter out, while an empty strategy name still sends "strategy=". Different operations
  // may share a variant: init_backtest and variants both expect 13.
  return {
      {"overview", [](auto& c) { fetch_strategies_overview(c); }, "GET", "/api/strats/overview", {}, 1, ""},
      {"active", [](auto& c) { fetch_active_strategies(c); }, "GET", "/api/strats/active", {}, 2, ""},
      {"list", [](auto& c) { fetch_strategy_list(c); }, "GET", "/api/strats/list", {}, 3, ""},
      {"state_of_a_name_with_space_and_slash", [](auto& c) { fetch_strategy_state(c, "pairs it/infra"); }, "GET",
       "/api/strats/state?strategy=pairs%20it%2Finfra", {}, 4, "pairs it/infra"},
      {"config", [](auto& c) { fetch_strategy_config(c, "momentum-nifty"); }, "GET",
       "/api/strats/config?strategy=momentum-nifty", {}, 5, "momentum-nifty"},
      {"schema", [](auto& c) { fetch_strategy_schema(c, "momentum-nifty"); }, "GET",
       "/api/strats/schema?strategy=momentum-nifty", {}, 6, "momentum-nifty"},
      {"schema_404_is_no_schema", [](auto& c) { fetch_strategy_schema(c, "pairs it/infra"); }, "GET",
       "/api/strats/schema?strategy=pairs%20it%2Finfra", {}, 6, "pairs it/infra"},
      {"trading_symbols_send_the_id_carry_the_name", [](auto& c) { fetch_trading_symbols(c, "exec 1", "momentum-nifty"); },
       "GET", "/api/strats/tradingsymbols?id=exec%201", {}, 7, "momentum-nifty"},
      {"save_config", [cfg](auto& c) { save_strategy_config(c, "mean-revert-bank", cfg); }, "PUT",
       "/api/strats/config?strategy=mean-revert-bank", config_body(cfg).value(), 8, "mean-revert-bank"},
      {"start", [](auto& c) { start_strategy(c, "mean-revert-bank"); }, "POST",
       "/api/strats/start?strategy=mean-revert-bank", "", 9, ""},
      {"stop_by_name", [](auto& c) { stop_strategy(c, StopTarget::strategy("mean-revert-bank")); }, "POST",
       "/api/strats/stop?strategy=mean-revert-bank", "", 10, ""},
      {"stop_by_execution", [](auto& c) { stop_strategy(c, StopTarget::execution("exec-momentum-nifty-1")); }, "POST",
       "/api/strats/stop?id=exec-momentum-nifty-1", "", 10, ""},
      {"stop_all", [](auto& c) { stop_all_strategies(c); }, "POST", "/api/strats/stopall", "", 11, ""},
      {"delete", [](auto& c) { delete_strategy(c, "pairs it/infra"); }, "DELETE", "/api/strats?strategy=pairs%20it%2Finfra",
       {}, 12, "pairs it/infra"},
      {"init_backtest", [](auto& c) { init_backtest(c, "s", "2025-12-01", 5e5, std::nullopt); }, "POST",
       "/api/strats/backtest/init", backtest_init_body({"s", "2025-12-01", 5e5, std::nullopt}).value(), 13, ""},
      {"variants", [base, options](auto& c) { expand_config_variants(c, base, options); }, "POST",
       "/api/strats/config_cartesian_product", cartesian_body({base, options}), 13, ""},
      {"search", [](auto& c) { search_symbols(c, "AB c/d"); }, "GET", "/api/symbols/search?q=AB%20c%2Fd", {}, 15,
       "AB c/d"},
      {"daily_kite", [](auto& c) { fetch_daily_samples(c, "INFY", DailySource::Kite); }, "GET",
       "/api/kite/daily-samples?symbol=INFY&limit=250", {}, 16, "INFY"},
      {"daily_shoonya", [](auto& c) { fetch_daily_samples(c, "INFY", DailySource::Shoonya); }, "GET",
       "/api/shoonya/daily-samples?symbol=INFY&limit=250", {}, 16, "INFY"},
      {"daily_nse", [](auto& c) { fetch_daily_samples(c, "TCS", DailySource::Nse); }, "GET",
       "/api/nse/daily-samples?symbol=TCS&limit=250", {}, 16, "TCS"},
      {"minute_kite", [](auto& c) { fetch_minute_samples(c, "INFY", MinuteBroker::Kite); }, "GET",
       "/api/symbols/minute-samples?symbol=INFY&broker=kite&limit=500", {}, 17, "INFY"},
      {"minute_shoonya", [](auto& c) { fetch_minute_samples(c, "INFY", MinuteBroker::Shoonya); }, "GET",
       "/api/symbols/minute-samples?symbol=INFY&broker=shoonya&limit=500", {}, 17, "INFY"},
      {"live", [](auto& c) { fetch_live_data(c, "RELIANCE"); }, "GET", "/api/symbols/livedata?symbol=RELIANCE", {}, 18,
       "RELIANCE"},
      {"sync_all", [](auto& c) { sync_symbols(c, SyncKind::All, std::nullopt); }, "POST", "/api/symbols/sync", "", 19, ""},
      {"sync_daily_without_symbol_has_no_query", [](auto& c) { sync_symbols(c, SyncKind::Daily, std::nullopt); }, "POST",
       "/api/symbols/sync-daily", "", 19, ""},
      {"sync_minute_with_symbol", [](auto& c) { sync_symbols(c, SyncKind::Minute, "M&M"); }, "POST",
       "/api/symbols/sync-minute?symbol=M%26M", "", 19, ""},
      {"executions_empty_name_still_sends_the_parameter", [](auto& c) { fetch_executions(c, "", 2); }, "GET",
       "/api/strats/executions?strategy=&limit=50&page=2", {}, 20, ""},
      {"execution_detail", [](auto& c) { fetch_execution_detail(c, "exec-momentum-nifty-2"); }, "GET",
       "/api/strats/execution?id=exec-momentum-nifty-2", {}, 21, "exec-momentum-nifty-2"},
      {"summary", [](auto& c) { fetch_symbol_summary(c, "NIFTY25DECFUT"); }, "GET",
       "/api/summaries/get?trading_symbol=NIFTY25DECFUT", {}, 22, "NIFTY25DECFUT"},
      {"events_without_symbol", [](auto& c) { fetch_events(c, std::nullopt, 7, 0); }, "GET",
       "/api/events?days=7&limit=50&page=0", {}, 23, ""},
      {"events_with_symbol", [](auto& c) { fetch_events(c, "A&B", 30, 1); }, "GET",
       "/api/events?days=30&limit=50&page=1&symbol=A%26B", {}, 23, ""},
      {"events_sync", [](auto& c) { sync_events(c); }, "POST", "/api/events/sync", "", 24, ""},
      {"news_negative_page", [](auto& c) { fetch_news(c, std::nullopt, -1); }, "GET", "/api/news?limit=50&page=-1", {},
       25, ""},
      {"news_with_symbol", [](auto& c) { fetch_news(c, "é", 0); }, "GET", "/api/news?limit=50&page=0&symbol=%C3%A9", {},
       25, ""},
      {"datasets", [](auto& c) { fetch_datasets(c); }, "GET", "/api/models/datasets", {}, 26, ""},
      {"create_dataset", [dataset](auto& c) { create_dataset(c, dataset); }, "POST", "/api/models/datasets",
       json_body(dataset), 27, ""},
      {"jobs", [](auto& c) { fetch_training_jobs(c); }, "GET", "/api/models/jobs", {}, 28, ""},
      {"job", [](auto& c) { fetch_training_job(c, "job-1"); }, "GET", "/api/models/job?id=job-1", {}, 29, "job-1"},
      {"create_job", [job](auto& c) { create_training_job(c, job); }, "POST", "/api/models/jobs", json_body(job), 30, ""},
      {"cancel_job", [](auto& c) { cancel_training_job(c, "job-1"); }, "POST", "/api/models/jobs/cancel?id=job-1", "",
       31, ""},
      {"models", [](auto& c) { fetch_models(c); }, "GET", "/api/models", {}, 32, ""},
      {"catalog", [](auto& c) { fetch_model_catalog(c); }, "GET", "/api/models/catalog", {}, 33, ""},
      {"activate", [](auto& c) { activate_model(c, "mv-1"); }, "POST", "/api/models/activate?id=mv-1", "", 34, ""},
      {"brokers", [](auto& c) { fetch_brokers(c); }, "GET", "/api/brokers", {}, 35, ""},
      {"kite_status", [](auto& c) { fetch_kite_status(c); }, "GET", "/api/kite/status", {}, 36, ""},
      {"shoonya_status", [](auto& c) { fetch_shoonya_status(c); }, "GET", "/api/shoonya/status", {}, 37, ""},
      {"kite_login_url", [](auto& c) { fetch_kite_login_url(c); }, "GET", "/api/kite/login-url", {}, 38, ""},
      {"shoonya_login_url", [](auto& c) { fetch_shoonya_login_url(c); }, "GET", "/api/shoonya/login-url", {}, 39, ""},
  };
}

// Runs each row from call to message to request log. No replies are scripted here, so the success
// of each row rests on what the fake server answers by itself.
TEST_F(WorkerTest, EveryOperationSendsItsRowAndPostsOneMessage) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // The log must hold this row's request alone, or the size check below would count those of
    // earlier rows.
    server->clear_log();
    row.call(ctx);
    ApiMsg msg = next();
    EXPECT_EQ(msg.v.index(), row.variant);
    // A message type without a result gives "not a result" here, so an empty text proves that
    // there was a result and that it is ok.
    EXPECT_EQ(error_of(msg), "");
    EXPECT_EQ(echo_of(msg), row.echo);
    // A worker may still be running after its message has arrived. Once none is left, nothing can
    // post later, so an empty channel on the next line really means one message per call.
    wait_idle();
    EXPECT_FALSE(results->try_receive()) << "more than one message";

    auto log = server->requests();
    // Stops the test before log[0] is read from an empty log. More than one entry fails too, so a
    // repeated request would be noticed.
    ASSERT_EQ(log.size(), 1u);
    const auto& req = log[0];
    EXPECT_EQ(req.method, row.method);
    EXPECT_EQ(req.target, row.target);
    // The context got its value from this same server in SetUp, so the check shows that the header
    // arrives unaltered on every operation.
    EXPECT_EQ(req.header("Authorization"), server->authorization());
    // For example, the start row has "" and takes the first branch without the header check,
    // save_config has text and gets both checks, and the overview row has no body and takes the
    // other branch.
    if (row.body) {
      EXPECT_EQ(req.body, *row.body);
      if (!row.body->empty()) {
        EXPECT_EQ(req.header("Content-Type"), "application/json; charset=utf-8");
      }
    } else {
      EXPECT_EQ(req.body, "");
    }
  }
}

// Even when no worker can be started, a caller gets the same kind of message as usual, with the
// error inside it. Code that waits for a reply therefore needs no separate path for this failure.
TEST_F(WorkerTest, WithoutAThreadEveryOperationPostsItsMessageWithTheSpawnError) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // Arms a single failure, so it has to be set again for each row, just before the call it is
    // meant for.
    testing::fail_next_spawns(1);
    row.call(ctx);
    // Posted before the call returns: nothing runs elsewhere.
    auto msg = results->try_receive();
    // Must stop the test here, since the lines below dereference the message.
    ASSERT_TRUE(msg);
    // The variant and the echo are the same as on success, so a receiver can tell which operation
    // failed and for which argument. The config row, for example, still carries momentum-nifty.
    EXPECT_EQ(msg->v.index(), row.variant);
    EXPECT_EQ(error_of(*msg), "failed to spawn thread");
    EXPECT_EQ(echo_of(*msg), row.echo);
  }
  // This test doesn't clear the log between rows, so one check at the end covers all of them: a
  // call that fails to spawn must not send its request from the calling thread instead.
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace quarndesk::api
