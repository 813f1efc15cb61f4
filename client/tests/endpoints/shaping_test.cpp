// How replies become messages: errors, the missing schema, sorting, envelopes, and workers
// that outlive their receiver or the process.

#include <gtest/gtest.h>

#include "fixture.h"

namespace quarndesk::api {
namespace {

using fake_server::Script;
using testing::WorkerTest;

// The inputs sit on the edges of the rule. The marks ~ - _ . pass through, while a space becomes
// %20 and a plus sign becomes %2B, so the two can't be confused in a query. Encoding works byte by
// byte: the two UTF-8 bytes of é give %C3%A9, and a lone 0xFF, which is not valid UTF-8, still
// gives %FF.
TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"AB c/d", "AB%20c%2Fd"},
      {"~x-y_z.9", "~x-y_z.9"},
      {"\xC3\xA9", "%C3%A9"},
      {"a+b&c=d", "a%2Bb%26c%3Dd"},
      {"", ""},
      {"%", "%25"},
      {"\x01\x7F\xFF", "%01%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

// A schema fetch has three endings: an error, success holding a schema, and success holding
// nothing. A 404 must land in the last one, while a 500 stays an error. A 200 whose body is an
// array is refused because of its shape.
TEST_F(WorkerTest, SchemaOutcomes) {
  // has_schema is read just for the ok cases and error just for the failing ones, where it is a
  // prefix of the expected text.
  struct Case { const char* name; Script reply; bool ok; bool has_schema; const char* error; };
  const Case cases[] = {
      {"404_is_success_without_schema", Script::reply(404, "no schema"), true, false, ""},
      {"500_is_an_error_with_the_trimmed_body", Script::reply(500, "  boom \n"), false, false, "HTTP 500: boom"},
      {"a_node", Script::reply(200, R"({"type":"object"})"), true, true, ""},
      {"not_a_node", Script::reply(200, "[1]"), false, false, "unexpected response shape: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts the same method and path, so the previous reply is dropped before the next
    // one is set.
    server->clear_scripts();
    server->script("GET", "/api/strats/schema", c.reply);
    fetch_strategy_schema(ctx, "s1");
    ApiMsg msg = next();
    auto& m = std::get<ApiMsg::StrategySchema>(msg.v);
    EXPECT_EQ(m.strategy, "s1");
    // This must be an ASSERT: the lines after it read either the value or the error, and a
    // mismatch would read the one that isn't there.
    ASSERT_EQ(m.result.ok(), c.ok);
    if (c.ok) EXPECT_EQ(m.result->has_value(), c.has_schema);
    else EXPECT_EQ(m.result.error().rfind(c.error, 0), 0u) << m.result.error();
  }
}

TEST_F(WorkerTest, ConnectionFailureIsTheRequestFailedText) {
  // The URL is read while the server still runs, so the request goes to an address that was just
  // in use and now has no listener.
  const std::string url = server->base_url();
  server->stop();
  ApiContext gone = ctx;
  gone.base_url = url;
  fetch_strategy_schema(gone, "s");
  ApiMsg msg = next();
  auto& m = std::get<ApiMsg::StrategySchema>(msg.v);
  ASSERT_FALSE(m.result.ok());
  // Searching backwards from position 0 can match just at the start, so this is a prefix test. The
  // rest of the text is left open and is printed on failure.
  EXPECT_EQ(m.result.error().rfind("request failed: ", 0), 0u) << m.result.error();
}

TEST_F(WorkerTest, MinuteSamplesAreSortedStablyDailySamplesKeepTheServerOrder) {
  // The tag travels as the trading symbol, which lets the order be read back after decoding.
  auto sample = [](int ts, const char* tag) {
    return std::string(R"({"timestamp":)") + std::to_string(ts) + R"(,"trading_symbol":")" + tag +
           R"(","open":1,"high":1,"low":1,"close":1,"volume":1})";
  };
  // Timestamps arrive as 3, 1, 2, 1. Sorting alone would allow a2 before a1, since both have
  // timestamp 1; the expected a1, a2, b, c also needs ties to keep their arrival order.
  std::string list = "[" + sample(3, "c") + "," + sample(1, "a1") + "," + sample(2, "b") + "," + sample(1, "a2") + "]";
  // The total says 9 while the list holds four samples; the result must still be ok and hold those
  // four.
  server->script("GET", "/api/symbols/minute-samples", Script::reply(200, R"({"data":)" + list + R"(,"total":9})"));
  fetch_minute_samples(ctx, "X", MinuteBroker::Kite);
  ApiMsg msg = next();
  auto& m = std::get<ApiMsg::MinuteSamples>(msg.v);
  ASSERT_TRUE(m.result.ok()) << m.result.error();
  std::vector<std::string> order;
  for (const ListedSample s : *m.result) order.emplace_back(s.trading_symbol);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "b", "c"}));

  auto day = [](const char* date) {
    return std::string(R"({"date":")") + date + R"(","open":1,"high":1,"low":1,"close":1,"volume":1,"vwap":1})";
  };
  // The later date comes first, so an ascending sort like the one for minute samples would swap
  // the two and fail the check below.
  server->script("GET", "/api/nse/daily-samples",
                 Script::reply(200, R"({"data":[)" + day("2025-12-03") + "," + day("2025-12-01") + R"(],"total":2})"));
  fetch_daily_samples(ctx, "X", DailySource::Nse);
  ApiMsg daily = next();
  auto& d = std::get<ApiMsg::DailySamples>(daily.v);
  ASSERT_TRUE(d.result.ok()) << d.result.error();
  ASSERT_EQ(d.result->size(), 2u);
  EXPECT_EQ((*d.result)[0].date, "2025-12-03");
}

TEST_F(WorkerTest, LoginUrlKeepsOnlyTheLink) {
  server->script("GET", "/api/kite/login-url",
                 Script::reply(200, R"({"broker":"kite","account":"A1","login_url":"https://x/login?k=1"})"));
  fetch_kite_login_url(ctx);
  ApiMsg msg = next();
  auto& m = std::get<ApiMsg::KiteLoginUrl>(msg.v);
  ASSERT_TRUE(m.result.ok());
  EXPECT_EQ(*m.result, "https://x/login?k=1");
}

// A success status is not enough for each of these calls. Saving a config needs a JSON string, so
// {} with status 200 is a failed save, and a dataset reply must be JSON even with status 201.
// Cancelling a job accepts any text.
TEST_F(WorkerTest, ValuelessRepliesStillHaveToPassTheirChecks) {
  struct Case { const char* name; const char* method; const char* path; Script reply; std::function<void()> call; std::string error; };
  StrategyRuntimeConfig cfg{"stopped", 10.0, std::nullopt};
  const Case cases[] = {
      {"config_save_json_string", "PUT", "/api/strats/config", Script::reply(200, R"("saved")"),
       [&] { save_strategy_config(ctx, "s", cfg); }, ""},
      {"config_save_object_is_a_failed_save", "PUT", "/api/strats/config", Script::reply(200, "{}"),
       [&] { save_strategy_config(ctx, "s", cfg); }, "unexpected response shape: "},
      {"dataset_reply_not_json", "POST", "/api/models/datasets", Script::reply(201, "created!", "text/plain"),
       [&] { create_dataset(ctx, json::Value()); }, "unexpected response shape: "},
      {"job_cancel_any_text", "POST", "/api/models/jobs/cancel", Script::reply(200, "whatever", "text/plain"),
       [&] { cancel_training_job(ctx, "j"); }, ""},
      {"delete_refused", "DELETE", "/api/strats", Script::reply(403, "no"), [&] { delete_strategy(ctx, "s"); },
       "HTTP 403: no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_scripts();
    server->script(c.method, c.path, c.reply);
    c.call();
    ApiMsg msg = next();
    // The calls post different message types, so the error is read from whichever one arrived. A
    // type without a result yields "?", which fails both checks below.
    std::string err = std::visit(
        [](auto& m) -> std::string {
          if constexpr (requires { m.result; }) return m.result.ok() ? std::string() : std::string(m.result.error());
          else return "?";
        },
        msg.v);
    // Success needs an exact comparison: every string starts with "", so the prefix test would let
    // any error through.
    if (c.error.empty()) EXPECT_EQ(err, "");
    else EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
}

// JSON has no way to write infinity. The refusal still arrives as an ordinary ConfigSaved message,
// so the caller handles it like any other failed save.
TEST_F(WorkerTest, NonFiniteCapitalIsRefusedWithoutARequest) {
  save_strategy_config(ctx, "s", StrategyRuntimeConfig{"running", std::numeric_limits<double>::infinity(), std::nullopt});
  ApiMsg msg = next();
  auto& m = std::get<ApiMsg::ConfigSaved>(msg.v);
  ASSERT_FALSE(m.result.ok());
  EXPECT_EQ(m.result.error(), "capital must be a number");
  EXPECT_TRUE(server->requests().empty());
}

// The reply is a single object, but it shares the ConfigVariants message with
// expand_config_variants, whose result is a list; hence the size of 1.
TEST_F(WorkerTest, InitBacktestPostsItsReplyAsAOneElementList) {
  server->script("POST", "/api/strats/backtest/init", Script::reply(200, R"({"x":1})"));
  init_backtest(ctx, "s", "2025-12-01", std::nullopt, std::nullopt);
  ApiMsg msg = next();
  auto& m = std::get<ApiMsg::ConfigVariants>(msg.v);
  ASSERT_TRUE(m.result.ok());
  EXPECT_EQ(m.result->size(), 1u);
}

// The receiver goes away right after the call, so the worker may post before or after that moment.
// Either way it must finish, and its one request must have reached the server.
TEST_F(WorkerTest, AWorkerWhoseReceiverIsGoneDropsItsMessageAndEnds) {
  server->script("GET", "/api/strats/list", Script::reply(200, R"(["a"])"));
  fetch_strategy_list(ctx);
  results.reset();
  // The context holds the sending end of the channel made in SetUp; replacing it lets go of that
  // end too.
  ctx = ApiContext{};
  wait_idle();
  // wait_idle gives up after a minute without failing, so the count has to be checked here.
  EXPECT_EQ(testing::running_workers(), 0);
  EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(WorkerTest, TheProcessCanEndWhileAWorkerWaitsForTheServer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the test afresh in a new process instead of continuing in a fork of
  // a process that has threads. The block waits until the server has logged the request, so the
  // worker is already waiting for a reply that doesn't come when exit_now runs. Exit code 3 shows
  // that the process ended through that call.
  EXPECT_EXIT(
      {
        server->script("GET", "/api/strats/list", Script::silence());
        fetch_strategy_list(ctx);
        while (server->requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        exit_now(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace quarndesk::api
