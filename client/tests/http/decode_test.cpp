// JSON requests: the decoding step after the transport's checks, and the demo server's replies
// read as the client's records.

#include <gtest/gtest.h>

#include <functional>

#include "api/http_json.h"
#include "api/records.h"
#include "fixture.h"

namespace quarndesk::api::testing {
namespace {

using fake_server::Script;

// The server and the target that the requests go to come from ServerTest.
class JsonRequests : public ServerTest {};

// The cases fix the order of the checks. The status comes first, so a 500 with an unreadable body
// is still reported as HTTP 500. Then the body must be valid UTF-8, and only then is it decoded. A
// 204 gets no special treatment: its empty body fails to decode like an empty 200.
TEST_F(JsonRequests, DecodingIsTheLastStepAndNamesTheReadersError) {
  struct Case {
    const char* name;
    Script script;
    bool ok;
    std::string expected;  // error prefix, or "" for success
  };
  const Case cases[] = {
      {"one_value_with_white_space_around", Script::reply(200, " [\"a\",\"b\"]\n"), true, ""},
      {"not_json", Script::reply(200, "<html>"), false, "unexpected response shape: "},
      {"empty_body", Script::reply(200, ""), false, "unexpected response shape: "},
      {"no_content", Script::reply(204, ""), false, "unexpected response shape: "},
      {"value_then_more_text", Script::reply(200, "[\"a\"] [\"b\"]"), false, "unexpected response shape: "},
      {"wrong_type", Script::reply(200, "{\"a\":1}"), false, "unexpected response shape: "},
      {"status_wins_over_decoding", Script::reply(500, "<html>oops</html>"), false, "HTTP 500: <html>oops</html>"},
      {"status_wins_over_invalid_utf8", Script::reply(500, "\xff"), false,
       "HTTP 500: [not valid UTF-8 from byte 0 of 1]"},
      {"invalid_utf8_2xx_is_a_read_failure", Script::reply(200, "[\"\xff\"]"), false,
       "failed to read response: body is not valid UTF-8: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripts from the case before are dropped, so the reply served is the one set on the next
    // line.
    server->clear_scripts();
    server->script("GET", "/api/strats/list", c.script);
    auto r = get_json<std::vector<std::string>>(target, "/api/strats/list");
    // The error is read only when the result holds one, which is why the failure message chooses
    // between the two.
    ASSERT_EQ(r.ok(), c.ok) << (r ? std::string("ok") : std::string(r.error()));
    if (c.ok) {
      EXPECT_EQ(*r, (std::vector<std::string>{"a", "b"}));
    } else {
      EXPECT_EQ(r.error().rfind(c.expected, 0), 0u) << r.error();
      // Decoding errors must also say where in the text the reader stopped. Status and read
      // failures have no such position, so they are not asked for one.
      if (c.expected == "unexpected response shape: ") {
        EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
      }
    }
  }
}

TEST_F(JsonRequests, AConfigSaveNeedsAJsonStringBack) {
  // The last argument limits the script to one use. The first save gets the scripted object and
  // the second one reaches the demo server's own answer. The script is set for the path without a
  // query, and it still answers the request with ?strategy=s.
  server->script("PUT", "/api/strats/config", Script::reply(200, "{}"), 1);
  auto bad = put_json<std::string>(target, "/api/strats/config?strategy=s", "{}");
  // The status is 200 and the body is valid JSON, yet the save counts as failed because an object
  // is not the string asked for.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("unexpected response shape: ", 0), 0u) << bad.error();
  auto good = put_json<std::string>(target, "/api/strats/config?strategy=momentum-nifty",
                                    "{\n  \"status\": \"running\",\n  \"capital\": 100000.0,\n  \"custom_config\": null\n}");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(*good, "config saved");
}

// Every JSON reply of the demo server reads as the record the client expects of it.
TEST_F(JsonRequests, TheDemoServersRepliesDecodeAsTheClientsRecords) {
  using Check = std::function<std::string(const Target&)>;
  // The record type appears in no argument, so it cannot be deduced and has to be given through
  // get.operator()<T>. The returned check keeps only the path pointer, which is fine for string
  // literals as they live as long as the program.
  auto get = []<class T>(const char* path) -> Check {
    return [path](const Target& t) {
      auto r = get_json<T>(t, path);
      // An empty string stands for success. A failure carries its path, so one that shows up in
      // the loop below can be told from the others.
      return r ? std::string() : std::string(path) + ": " + r.error();
    };
  };
  // Only the shape of a reply is checked, not its values. An unknown symbol, an empty strategy and
  // a second page are included because they too must answer with the normal record. Entries read
  // as json::Value name no record, so no field of theirs is tested here.
  const Check checks[] = {
      get.operator()<std::vector<StrategyOverview>>("/api/strats/overview"),
      get.operator()<json::DataTotal<StrategyOverview>>("/api/strats/active"),
      get.operator()<std::vector<std::string>>("/api/strats/list"),
      get.operator()<json::Value>("/api/strats/state?strategy=momentum-nifty"),
      get.operator()<StrategyRuntimeConfig>("/api/strats/config?strategy=momentum-nifty"),
      get.operator()<SchemaNode>("/api/strats/schema?strategy=momentum-nifty"),
      get.operator()<std::vector<std::string>>("/api/strats/tradingsymbols?id=exec-momentum-nifty-1"),
      get.operator()<std::vector<SymbolMeta>>("/api/symbols/search?q=n"),
      get.operator()<json::DataPage<DaySummary>>("/api/kite/daily-samples?symbol=INFY&limit=250"),
      get.operator()<json::DataPage<DaySummary>>("/api/nse/daily-samples?symbol=NIFTY25DECFUT&limit=250"),
      get.operator()<json::DataPage<Sample>>("/api/symbols/minute-samples?symbol=INFY&broker=kite&limit=500"),
      get.operator()<LiveData>("/api/symbols/livedata?symbol=INFY"),
      get.operator()<LiveData>("/api/symbols/livedata?symbol=UNKNOWN"),
      get.operator()<json::DataTotal<StrategyExecution>>("/api/strats/executions?strategy=momentum-nifty&limit=50&page=0"),
      get.operator()<json::DataTotal<StrategyExecution>>("/api/strats/executions?strategy=&limit=50&page=1"),
      get.operator()<ExecutionDetail>("/api/strats/execution?id=exec-momentum-nifty-1"),
      get.operator()<ExecutionDetail>("/api/strats/execution?id=exec-momentum-nifty-2"),
      get.operator()<json::Value>("/api/summaries/get?trading_symbol=INFY"),
      get.operator()<json::DataTotal<json::Value>>("/api/events?days=7&limit=50&page=0"),
      get.operator()<json::DataTotal<Webpage>>("/api/news?limit=50&page=0&symbol=INFY"),
      get.operator()<std::vector<DatasetRecord>>("/api/models/datasets"),
      get.operator()<std::vector<TrainingJobRecord>>("/api/models/jobs"),
      get.operator()<TrainingJobRecord>("/api/models/job?id=job-1"),
      get.operator()<std::vector<ModelVersionRecord>>("/api/models"),
      get.operator()<ModelCatalog>("/api/models/catalog"),
      get.operator()<std::vector<BrokerAccounts>>("/api/brokers"),
      get.operator()<KiteStatus>("/api/kite/status"),
      get.operator()<ShoonyaStatus>("/api/shoonya/status"),
      get.operator()<LoginUrl>("/api/kite/login-url"),
      get.operator()<LoginUrl>("/api/shoonya/login-url"),
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run lists every reply that does not
  // decode.
  for (const auto& check : checks) EXPECT_EQ(check(target), "");

  // These requests need a body and so do not fit the table of GET paths. This one must answer with
  // an array, though what its items hold is left open.
  auto variants = post_json<std::vector<json::Value>>(target, "/api/strats/config_cartesian_product",
                                                      "{\n  \"base_config\": {},\n  \"path_value_options\": []\n}");
  EXPECT_TRUE(variants) << variants.error();
  auto init = post_json<json::Value>(target, "/api/strats/backtest/init",
                                     "{\n  \"strategy_name\": \"momentum-nifty\",\n  \"date\": \"2025-12-01\"\n}");
  EXPECT_TRUE(init) << init.error();
  auto dataset = post_json<json::Value>(target, "/api/models/datasets", "{\n  \"name\": \"d\",\n  \"spec\": {}\n}");
  EXPECT_TRUE(dataset) << dataset.error();
}

}  // namespace
}  // namespace quarndesk::api::testing
