// The bound on request URLs, for every operation that puts a name, symbol or id into its URL,
// through the fake server: a URL of exactly kMaxUrlBytes (the base URL counted) is sent with
// the value encoded whole; one byte more, or a value of megabytes, reaches nothing (the server
// accepts no connection) and posts the operation's own message with the error naming the bound,
// the value carried back whole. Values in every script the encoding treats apart: plain ASCII,
// reserved ASCII, CJK, emoji and combining marks.

#include <gtest/gtest.h>

#include <functional>

#include "api/bodies.h"
#include "fixture.h"
#include "json/decode.h"

namespace quarndesk::api {
namespace {

using testing::echo_of;
using testing::error_of;
using testing::WorkerTest;

const std::string kRefused = "request failed: URL longer than 8000 bytes, not sent";

// One character of a script, its encoded form written out.
struct Script {
  const char* name;
  std::string unit;
  std::string encoded;
};

const Script kScripts[] = {
    {"ascii", "a", "a"},
    {"reserved_ascii", "/", "%2F"},
    {"cjk", "\xE6\xBC\xA2", "%E6%BC%A2"},
    {"emoji", "\xF0\x9F\x98\x80", "%F0%9F%98%80"},
    {"combining_mark", "e\xCC\x81", "e%CC%81"},
};

// A value of the script whose encoded form has exactly `size` bytes (the script's units, then
// plain letters for the rest), and that encoded form.
std::pair<std::string, std::string> value_encoded_to(const Script& script, size_t size) {
  std::pair<std::string, std::string> out;
  while (out.second.size() + script.encoded.size() <= size) {
    out.first += script.unit;
    out.second += script.encoded;
  }
  out.first.append(size - out.second.size(), 'b');
  out.second.append(size - out.second.size(), 'b');
  return out;
}

// `count` copies of `unit`, joined by doubling (a name of megabytes in a few steps).
std::string times(const std::string& unit, size_t count) {
  std::string out;
  std::string piece = unit;
  for (size_t n = count; n > 0; n >>= 1) {
    if (n & 1) out += piece;
    if (n > 1) piece += piece;
  }
  return out;
}

struct Row {
  const char* name;
  std::function<void(const ApiContext&, const std::string&)> call;
  const char* method;
  std::string before;  // the request target is before + encoded value + after
  std::string after;
  size_t variant;
  bool echoes;  // the message carries the value back
};

std::vector<Row> rows() {
  const StrategyRuntimeConfig cfg{"running", 1000.0, json::RawValue::from_text(R"({"a":1})").value()};
  return {
      {"state", [](auto& c, auto& v) { fetch_strategy_state(c, v); }, "GET", "/api/strats/state?strategy=", "", 4, true},
      {"config", [](auto& c, auto& v) { fetch_strategy_config(c, v); }, "GET", "/api/strats/config?strategy=", "", 5,
       true},
      {"schema", [](auto& c, auto& v) { fetch_strategy_schema(c, v); }, "GET", "/api/strats/schema?strategy=", "", 6,
       true},
      {"trading_symbols", [](auto& c, auto& v) { fetch_trading_symbols(c, v, "s"); }, "GET",
       "/api/strats/tradingsymbols?id=", "", 7, false},
      {"save_config", [cfg](auto& c, auto& v) { save_strategy_config(c, v, cfg); }, "PUT",
       "/api/strats/config?strategy=", "", 8, true},
      {"start", [](auto& c, auto& v) { start_strategy(c, v); }, "POST", "/api/strats/start?strategy=", "", 9, false},
      {"stop_by_name", [](auto& c, auto& v) { stop_strategy(c, StopTarget::strategy(v)); }, "POST",
       "/api/strats/stop?strategy=", "", 10, false},
      {"stop_by_execution", [](auto& c, auto& v) { stop_strategy(c, StopTarget::execution(v)); }, "POST",
       "/api/strats/stop?id=", "", 10, false},
      {"delete", [](auto& c, auto& v) { delete_strategy(c, v); }, "DELETE", "/api/strats?strategy=", "", 12, true},
      {"search", [](auto& c, auto& v) { search_symbols(c, v); }, "GET", "/api/symbols/search?q=", "", 15, true},
      {"daily_kite", [](auto& c, auto& v) { fetch_daily_samples(c, v, DailySource::Kite); }, "GET",
       "/api/kite/daily-samples?symbol=", "&limit=250", 16, true},
      {"daily_shoonya", [](auto& c, auto& v) { fetch_daily_samples(c, v, DailySource::Shoonya); }, "GET",
       "/api/shoonya/daily-samples?symbol=", "&limit=250", 16, true},
      {"daily_nse", [](auto& c, auto& v) { fetch_daily_samples(c, v, DailySource::Nse); }, "GET",
       "/api/nse/daily-samples?symbol=", "&limit=250", 16, true},
      {"minute_kite", [](auto& c, auto& v) { fetch_minute_samples(c, v, MinuteBroker::Kite); }, "GET",
       "/api/symbols/minute-samples?symbol=", "&broker=kite&limit=500", 17, true},
      {"minute_shoonya", [](auto& c, auto& v) { fetch_minute_samples(c, v, MinuteBroker::Shoonya); }, "GET",
       "/api/symbols/minute-samples?symbol=", "&broker=shoonya&limit=500", 17, true},
      {"live", [](auto& c, auto& v) { fetch_live_data(c, v); }, "GET", "/api/symbols/livedata?symbol=", "", 18, true},
      {"sync_all", [](auto& c, auto& v) { sync_symbols(c, SyncKind::All, v); }, "POST", "/api/symbols/sync?symbol=",
       "", 19, false},
      {"sync_daily", [](auto& c, auto& v) { sync_symbols(c, SyncKind::Daily, v); }, "POST",
       "/api/symbols/sync-daily?symbol=", "", 19, false},
      {"sync_minute", [](auto& c, auto& v) { sync_symbols(c, SyncKind::Minute, v); }, "POST",
       "/api/symbols/sync-minute?symbol=", "", 19, false},
      {"executions", [](auto& c, auto& v) { fetch_executions(c, v, 3); }, "GET", "/api/strats/executions?strategy=",
       "&limit=50&page=3", 20, false},
      {"execution_detail", [](auto& c, auto& v) { fetch_execution_detail(c, v); }, "GET", "/api/strats/execution?id=",
       "", 21, true},
      {"summary", [](auto& c, auto& v) { fetch_symbol_summary(c, v); }, "GET", "/api/summaries/get?trading_symbol=",
       "", 22, true},
      {"events", [](auto& c, auto& v) { fetch_events(c, v, 7, 0); }, "GET", "/api/events?days=7&limit=50&page=0&symbol=",
       "", 23, false},
      {"news", [](auto& c, auto& v) { fetch_news(c, v, 2); }, "GET", "/api/news?limit=50&page=2&symbol=", "", 25,
       false},
      {"job", [](auto& c, auto& v) { fetch_training_job(c, v); }, "GET", "/api/models/job?id=", "", 29, true},
      {"cancel_job", [](auto& c, auto& v) { cancel_training_job(c, v); }, "POST", "/api/models/jobs/cancel?id=", "",
       31, false},
      {"activate_model", [](auto& c, auto& v) { activate_model(c, v); }, "POST", "/api/models/activate?id=", "", 34,
       false},
  };
}

TEST_F(WorkerTest, AUrlWithinTheBoundIsSentWholeAndOneLongerReachesNothing) {
  const std::string base = server->base_url();
  for (const Row& row : rows()) {
    for (const Script& script : kScripts) {
      const size_t budget = kMaxUrlBytes - base.size() - row.before.size() - row.after.size();
      const size_t units_past = budget / script.encoded.size() + 1;
      struct Case {
        const char* name;
        std::pair<std::string, std::string> value;  // as given, and as encoded
        bool sent;
      };
      const Case cases[] = {
          {"exactly the bound", value_encoded_to(script, budget), true},
          {"one byte over", value_encoded_to(script, budget + 1), false},
          {"the last character across the bound",
           {times(script.unit, units_past), times(script.encoded, units_past)},
           false},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(row.name) + " " + script.name + ": " + c.name);
        const auto& [value, encoded] = c.value;
        server->clear_log();
        row.call(ctx, value);
        ApiMsg msg = next();
        wait_idle();
        EXPECT_EQ(msg.v.index(), row.variant);
        if (row.echoes) EXPECT_EQ(echo_of(msg), value);
        if (c.sent) {
          EXPECT_NE(error_of(msg), kRefused);
          const auto log = server->requests();
          ASSERT_EQ(log.size(), 1u);
          EXPECT_EQ(log[0].method, row.method);
          EXPECT_EQ(log[0].target, row.before + encoded + row.after);
          EXPECT_EQ(base.size() + log[0].target.size(), kMaxUrlBytes);
        } else {
          EXPECT_EQ(error_of(msg), kRefused);
          EXPECT_EQ(server->connections(), 0u);
        }
      }
    }
  }
}

// A name of megabytes is refused like one a byte too long, and carried back whole: no part of it
// is sent, so nothing is started, stopped or deleted under a shortened name. Every operation
// gets a name of 1 MB and one of 9 MB, the scripts taken in turn.
TEST_F(WorkerTest, ANameOfMegabytesReachesNothingAndComesBackWhole) {
  std::vector<std::pair<std::string, std::string>> names;  // label, name
  for (const Script& script : kScripts) {
    for (const size_t bytes : {size_t{1} << 20, size_t{9} << 20})
      names.emplace_back(std::string(script.name) + " " + std::to_string(bytes),
                         times(script.unit, bytes / script.unit.size()));
  }
  const std::vector<Row> all = rows();
  for (size_t i = 0; i < all.size(); ++i) {
    const Row& row = all[i];
    for (const size_t pick : {(2 * i) % names.size(), (2 * i + 3) % names.size()}) {
      const auto& [label, value] = names[pick];
      SCOPED_TRACE(std::string(row.name) + " " + label);
      server->clear_log();
      row.call(ctx, value);
      ApiMsg msg = next();
      wait_idle();
      EXPECT_EQ(msg.v.index(), row.variant);
      EXPECT_EQ(error_of(msg), kRefused);
      if (row.echoes) EXPECT_TRUE(echo_of(msg) == value) << "the value came back changed";
      EXPECT_EQ(server->connections(), 0u);
    }
  }
}

// The base URL counts into the bound: a path of a few bytes after a base URL of nearly 8000 is
// refused the same way, by every kind of operation.
TEST_F(WorkerTest, TheBaseUrlCountsIntoTheBound) {
  ApiContext long_base = ctx;
  long_base.base_url = server->base_url() + "/" + std::string(kMaxUrlBytes - server->base_url().size(), 'p');
  fetch_strategy_list(long_base);
  EXPECT_EQ(error_of(next()), kRefused);
  stop_all_strategies(long_base);
  EXPECT_EQ(error_of(next()), kRefused);
  expand_config_variants(long_base, json::parse("{}").value(), {});
  EXPECT_EQ(error_of(next()), kRefused);
  wait_idle();
  EXPECT_EQ(server->connections(), 0u);
}

}  // namespace
}  // namespace quarndesk::api
