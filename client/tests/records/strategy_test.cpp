/*
 * Pins how JSON text is read into the strategy records: which shapes are taken, what an absent or
 * null member becomes, and the exact wording of a refusal. Each record's test runs a table of
 * labelled JSON texts and expected error texts through check_table, then reads chosen texts with
 * read_ok to look at the values themselves. The last test reads StrategyOverview inside a reply's
 * outer shapes, a data/total object and a bare list. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include "api/records.h"
#include "check.h"
#include "json/write.h"

namespace {

using namespace quarndesk::api;
using records_test::Case;
using records_test::check_table;
using records_test::read_ok;

TEST(StrategyOverview, Table) {
  // An object may leave out status and capital, but the array form needs all seven elements, null
  // where there is no value. The u32 rows sit just outside the range 0 to 4294967295. The last row
  // lacks its closing bracket, yet the error names the 1: elements are checked as they are read,
  // before the end is reached.
  const Case cases[] = {
      {"full object", R"({"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":3,"status":"s","capital":1.5})", ""},
      {"status and capital absent", R"({"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":3})", ""},
      {"status and capital null", R"({"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":3,"status":null,"capital":null})", ""},
      {"trading_symbols as a list", R"({"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":["A"]})", "invalid type: sequence, expected usize"},
      {"active_executions negative", R"({"name":"n","type":"t","active_executions":-1,"total_executions":2,"trading_symbols":3})", "invalid value: integer `-1`, expected u32"},
      {"active_executions 2^32", R"({"name":"n","type":"t","active_executions":4294967296,"total_executions":2,"trading_symbols":3})", "invalid value: integer `4294967296`, expected u32"},
      {"missing type", R"({"name":"n","active_executions":1,"total_executions":2,"trading_symbols":3})", "missing field `type`"},
      {"array of seven", R"(["n","t",1,2,3,null,null])", ""},
      {"array of five", R"(["n","t",1,2,3])", "invalid length 5, expected struct StrategyOverview with 7 elements"},
      {"not a record", "[1,2", "invalid type: integer `1`, expected a string"},
  };
  check_table<StrategyOverview>(cases);
  // One member null and the other absent, so both ways to an empty optional are covered.
  auto o = read_ok<StrategyOverview>(R"({"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":3,"status":null})");
  EXPECT_EQ(o.status, std::nullopt);
  EXPECT_EQ(o.capital, std::nullopt);
  EXPECT_EQ(o.trading_symbols, 3u);
}

TEST(StrategyRuntimeConfig, Table) {
  const Case cases[] = {
      {"no custom config", R"({"status":"s","capital":100})", ""},
      {"capital as text", R"({"status":"s","capital":"100"})", "invalid type: string \"100\", expected f64"},
      {"capital missing", R"({"status":"s"})", "missing field `capital`"},
      {"array of three", R"(["s",1,{"a":1}])", ""},
      {"array of two", R"(["s",1])", "invalid length 2, expected struct StrategyRuntimeConfig with 3 elements"},
  };
  check_table<StrategyRuntimeConfig>(cases);
  auto c = read_ok<StrategyRuntimeConfig>(R"({"status":"s","capital":1e6,"custom_config":null})");
  EXPECT_EQ(c.capital, 1000000.0);
  EXPECT_EQ(c.custom_config, std::nullopt);
  auto d = read_ok<StrategyRuntimeConfig>(R"({"status":"s","capital":3,"custom_config":{"b":[1],"a":{}}})");
  EXPECT_EQ(d.capital, 3.0);
  // Must stop the test here, as the next line dereferences the optional.
  ASSERT_TRUE(d.custom_config.has_value());
  // The text sent b before a, so the comparison relies on members being written in name order, not
  // in order of arrival.
  EXPECT_EQ(json::to_compact(d.custom_config->to_value()), R"({"a":{},"b":[1]})");
}

TEST(StrategyExecution, Table) {
  // Ends right after the config key: a row adds the value and the closing brace, so head + "{}}"
  // is a whole object with an empty config.
  const std::string head = R"({"id":"e1","strategy_name":"s","capital":10,"config":)";
  const Case cases[] = {
      {"minimal", head + "{}}", ""},
      {"config null is a value", head + "null}", ""},
      {"config absent", R"({"id":"e1","strategy_name":"s","capital":10})", "missing field `config`"},
      {"trading_symbols null", head + R"({},"trading_symbols":null})", "invalid type: null, expected a sequence"},
      {"trading_symbols numbers", head + R"({},"trading_symbols":[1]})", "invalid type: integer `1`, expected a string"},
      {"array without symbols", R"(["e1","s",null,null,10,null,{},null])", ""},
      {"array of seven", R"(["e1","s",null,null,10,null,{}])", "invalid length 7, expected struct StrategyExecution with 9 elements"},
  };
  check_table<StrategyExecution>(cases);
  auto e = read_ok<StrategyExecution>(head + "null}");
  // A null config is kept as a JSON null, while an absent one is an error.
  EXPECT_TRUE(e.config.is_null());
  EXPECT_TRUE(e.trading_symbols.empty());
  auto f = read_ok<StrategyExecution>(head + R"({"k":1},"trading_symbols":["A","B"],"start_time":"t0"})");
  EXPECT_EQ(f.trading_symbols, (json::StringList{"A", "B"}));
  EXPECT_EQ(f.start_time, "t0");
}

TEST(ExecutionDetail, Table) {
  // The length in an error is the position where defaults run out, not the array's size: [{}] has
  // one element, the next three are defaulted, and the fifth has no default in array form, hence
  // "invalid length 4".
  const Case cases[] = {
      {"only execution", R"({"execution":{"id":"e"}})", ""},
      {"execution missing", R"({"orders":[]})", "missing field `execution`"},
      {"is_live twice", R"({"execution":1,"is_live":true,"is_live":false})", "duplicate field `is_live`"},
      {"is_live null", R"({"execution":1,"is_live":null})", "invalid type: null, expected a boolean"},
      {"array of one", R"([{}])", "invalid length 4, expected struct ExecutionDetail with 6 elements"},
      {"array of five", R"([{},[],[],true,null])", "invalid length 5, expected struct ExecutionDetail with 6 elements"},
      {"array of six", R"([{},[],[],true,null,{}])", ""},
  };
  check_table<ExecutionDetail>(cases);
  auto d = read_ok<ExecutionDetail>(R"({"execution":{"id":"e"}})");
  // Absent orders read as JSON null, not as an empty array, so a caller must expect both.
  EXPECT_TRUE(d.orders.is_null());
  EXPECT_TRUE(d.order_updates.is_null());
  EXPECT_FALSE(d.is_live);
  EXPECT_EQ(d.current_state, std::nullopt);
  EXPECT_EQ(d.final_summary, std::nullopt);
}

TEST(Envelopes, RepliesOfStrategies) {
  auto active = read_ok<json::DataTotal<StrategyOverview>>(
      R"({"data":[{"name":"n","type":"t","active_executions":1,"total_executions":2,"trading_symbols":0}],"total":9})");
  ASSERT_EQ(active.data.size(), 1u);
  // The total is the reply's own number, not a count of data: 9 here beside one record.
  EXPECT_EQ(active.total, 9);
  auto list = read_ok<std::vector<StrategyOverview>>("[]");
  EXPECT_TRUE(list.empty());
}

}  // namespace
