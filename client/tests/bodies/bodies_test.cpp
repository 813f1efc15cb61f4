// Request bodies compared byte for byte.
#include "api/bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api/config_text.h"
#include "json/decode.h"
#include "json/write.h"

namespace {

using namespace quarndesk::api;

TEST(Bodies, ConfigBody) {
  struct Case { const char* name; StrategyRuntimeConfig config; std::string text; };
  json::Value custom;
  custom["window"] = 20;
  custom["alpha"] = 0.5;
  custom["names"] = json::Value::array();
  const Case cases[] = {
      {"no custom settings", {"running", 250000.0, std::nullopt},
       "{\n  \"status\": \"running\",\n  \"capital\": 250000.0,\n  \"custom_config\": null\n}"},
      {"settings one level deeper in key order", {"s", 1e6, json::RawValue::from_value(custom)},
       "{\n  \"status\": \"s\",\n  \"capital\": 1000000.0,\n  \"custom_config\": {\n    \"alpha\": 0.5,\n"
       "    \"names\": [],\n    \"window\": 20\n  }\n}"},
      {"status with tab and non-ascii", {"a\tb \xC3\xA9", 2.5, json::RawValue::from_value(json::Value::object())},
       "{\n  \"status\": \"a\\tb \xC3\xA9\",\n  \"capital\": 2.5,\n  \"custom_config\": {}\n}"},
  };
  for (const auto& c : cases) {
    auto body = config_body(c.config);
    ASSERT_TRUE(body.ok()) << c.name;
    EXPECT_EQ(*body, c.text) << c.name;
  }
}

// custom_config as the server sent it is written in key order with the last of a repeated key
// and strings in the writer's forms, but every number as the token it was read: no digit of a
// long integer or fraction is lost, and nothing is spelled out longer than it came.
TEST(Bodies, ConfigBodyKeepsEveryNumberAsRead) {
  struct Case {
    const char* name;
    const char* custom;  // as the server sent it
    const char* saved;   // custom_config's text in the body, one level deep
  } const cases[] = {
      {"an integer past 64 bits", R"({"id":123456789012345678901234567890})",
       "{\n    \"id\": 123456789012345678901234567890\n  }"},
      {"2^64", R"({"id":18446744073709551616})", "{\n    \"id\": 18446744073709551616\n  }"},
      {"a fraction past a double", R"({"pi":3.14159265358979323846})", "{\n    \"pi\": 3.14159265358979323846\n  }"},
      {"exponents and negative zero", R"([1e15,-0,1E+2,2.50e-3,-0.0])", "[\n    1e15,\n    -0,\n    1E+2,\n    2.50e-3,\n    -0.0\n  ]"},
      {"keys out of order, repeated and escaped", R"({"b":1,"\u0061":2.0,"b":3e0,"a\/":"\u00e9"})",
       "{\n    \"a\": 2.0,\n    \"a/\": \"\xC3\xA9\",\n    \"b\": 3e0\n  }"},
      {"nested", R"({"z":{"y":[18446744073709551616,{"x":1e300}]}})",
       "{\n    \"z\": {\n      \"y\": [\n        18446744073709551616,\n        {\n          \"x\": 1e300\n        }\n      ]\n    }\n  }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto custom = json::RawValue::from_text(c.custom);
    ASSERT_TRUE(custom.ok()) << custom.error();
    auto body = config_body({"s", 1.0, *custom});
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(*body, "{\n  \"status\": \"s\",\n  \"capital\": 1.0,\n  \"custom_config\": " + std::string(c.saved) + "\n}");
  }
}

// The body is pretty while custom_config's pretty text stays within the editor's budget for
// it, and compact past it, as the editor shows it: a value that indents to many times its size
// is not sent so. At the bound exactly, one byte past it, and far past it (deep nesting).
TEST(Bodies, ConfigBodyIsPrettyWithinTheEditorsBudget) {
  // A list of a string and many zeros: its pretty text grows byte for byte with the string.
  auto list = [](std::size_t string_bytes) {
    std::string text = "[\"" + std::string(string_bytes, 's') + "\"";
    for (int i = 0; i < 200'000; ++i) text += ",0";
    return text + "]";
  };
  const std::size_t base = json::to_pretty(json::parse(list(0)).value()).size();
  const std::size_t budget = editor_budget(list(0).size());
  ASSERT_LT(base, budget);
  const std::size_t at_bound = budget - base;
  ASSERT_EQ(json::to_pretty(json::parse(list(at_bound)).value()).size(), budget);
  std::string deep;
  for (int i = 0; i < 120; ++i) deep += "[";
  deep += "0";
  for (int i = 0; i < 120; ++i) deep += "]";
  std::string deep_list = "[" + deep;
  for (int i = 0; i < 3000; ++i) deep_list += "," + deep;
  deep_list += "]";
  const struct {
    const char* name;
    std::string custom;
    bool pretty;
  } cases[] = {
      {"pretty text at the budget", list(at_bound), true},
      {"pretty text a byte past it", list(at_bound + 1), false},
      {"a small value", "[0,0]", true},
      {"deeply nested copies", deep_list, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json::Value tree = json::parse(c.custom).value();
    auto body = config_body({"s", 1.0, json::RawValue::from_text(c.custom).value()});
    ASSERT_TRUE(body.ok());
    // The record's own members are written in the order status, capital, custom_config.
    const std::string inner = c.pretty ? json::to_pretty(tree) : json::to_compact(tree);
    std::string expected = c.pretty ? "{\n  \"status\": \"s\",\n  \"capital\": 1.0,\n  \"custom_config\": "
                                    : "{\"status\":\"s\",\"capital\":1.0,\"custom_config\":";
    if (c.pretty) {
      // Nested one level in: every line after the first indented two spaces more.
      for (const char ch : inner) {
        expected += ch;
        if (ch == '\n') expected += "  ";
      }
      expected += "\n}";
    } else {
      expected += inner + "}";
    }
    EXPECT_TRUE(*body == expected) << body->substr(0, 200);
  }
}

// A configuration sent back as it was loaded: its text exactly, inside the pretty record.
TEST(Bodies, ConfigBodyAsLoaded) {
  const std::string text = "{\"b\": 1e15,\n\t\"a\":[ -0 ],\"b\":2, \"c\": \"\\u0041\"}";
  const auto custom = json::RawValue::from_text(" " + text + "\n");
  ASSERT_TRUE(custom.ok());
  auto body = config_body({"s", 2.0, *custom}, CustomConfigText::AsLoaded);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "{\n  \"status\": \"s\",\n  \"capital\": 2.0,\n  \"custom_config\": " + text + "\n}");
  body = config_body({"s", 2.0, std::nullopt}, CustomConfigText::AsLoaded);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "{\n  \"status\": \"s\",\n  \"capital\": 2.0,\n  \"custom_config\": null\n}");
}

TEST(Bodies, NonFiniteCapitalIsRefusedNotWrittenNull) {
  for (double capital : {INFINITY, -INFINITY, NAN}) {
    auto config = config_body({"s", capital, std::nullopt});
    ASSERT_FALSE(config.ok()) << capital;
    EXPECT_EQ(config.error(), "capital must be a number");
    auto init = backtest_init_body({"strat", "2024-01-01", capital, std::nullopt});
    ASSERT_FALSE(init.ok()) << capital;
    EXPECT_EQ(init.error(), "capital must be a number");
  }
}

TEST(Bodies, BacktestInitLeavesOutAbsentMembers) {
  auto bare = backtest_init_body({"strat", "2024-01-01", std::nullopt, std::nullopt});
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(*bare, "{\n  \"strategy_name\": \"strat\",\n  \"date\": \"2024-01-01\"\n}");
  json::Value cfg;
  cfg["k"] = "v";
  auto full = backtest_init_body({"strat", "2024-01-01", 100000.0, cfg});
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(*full,
            "{\n  \"strategy_name\": \"strat\",\n  \"date\": \"2024-01-01\",\n  \"capital\": 100000.0,\n"
            "  \"custom_config\": {\n    \"k\": \"v\"\n  }\n}");
}

TEST(Bodies, JsonValueBodyInKeyOrder) {
  json::Value job;
  job["model_name"] = "m";
  job["dataset_id"] = "d";
  job["purpose"] = "p";
  job["hyperparameters"] = json::Value::object();
  EXPECT_EQ(json_body(job),
            "{\n  \"dataset_id\": \"d\",\n  \"hyperparameters\": {},\n  \"model_name\": \"m\",\n  \"purpose\": \"p\"\n}");
}

TEST(Bodies, CartesianBody) {
  CartesianProductRequest none{json::Value(), {}};
  EXPECT_EQ(cartesian_body(none), "{\n  \"base_config\": null,\n  \"path_value_options\": []\n}");
  json::Value base;
  base["a"] = 1;
  CartesianProductRequest one{base, {{"p", {}}, {"q.r", {json::Value(1), json::Value("x")}}}};
  EXPECT_EQ(cartesian_body(one),
            "{\n"
            "  \"base_config\": {\n    \"a\": 1\n  },\n"
            "  \"path_value_options\": [\n"
            "    [\n      \"p\",\n      []\n    ],\n"
            "    [\n      \"q.r\",\n      [\n        1,\n        \"x\"\n      ]\n    ]\n"
            "  ]\n"
            "}");
}

}  // namespace
