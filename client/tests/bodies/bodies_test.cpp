// Request bodies compared byte for byte.
#include "api/bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <string_view>
#include <utility>
#include <vector>

#include "json/decode.h"
#include "json/write.h"
#include "support/config_shapes.h"

namespace {

using namespace quarndesk::api;
using quarndesk::testing::ConfigShape;
using quarndesk::testing::kConfigShapes;

// A compact text of a tree with its numbers as the configuration shapes send them: the only one
// a tree spells otherwise in them is 1e15.
std::string numbers_as_sent(const std::string& printed) {
  const std::string_view spelled = "1000000000000000.0";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = 0; (at = printed.find(spelled, from)) != std::string::npos; from = at + spelled.size())
    out.append(printed, from, at - from).append("1e15");
  return out.append(printed, from, std::string::npos);
}

TEST(Bodies, ConfigBody) {
  struct Case { const char* name; StrategyRuntimeConfig config; std::string text; };
  json::Value custom;
  custom["window"] = 20;
  custom["alpha"] = 0.5;
  custom["names"] = json::Value::array();
  const Case cases[] = {
      {"no custom settings", {"running", 250000.0, std::nullopt},
       "{\n  \"status\": \"running\",\n  \"capital\": 250000.0,\n  \"custom_config\": null\n}"},
      {"settings compact in key order", {"s", 1e6, json::RawValue::from_value(custom)},
       "{\n  \"status\": \"s\",\n  \"capital\": 1000000.0,\n  \"custom_config\": {\"alpha\":0.5,\"names\":[],\"window\":20}\n}"},
      {"status with tab and non-ascii", {"a\tb \xC3\xA9", 2.5, json::RawValue::from_value(json::Value::object())},
       "{\n  \"status\": \"a\\tb \xC3\xA9\",\n  \"capital\": 2.5,\n  \"custom_config\": {}\n}"},
  };
  for (const auto& c : cases) {
    auto body = config_body(c.config);
    ASSERT_TRUE(body.ok()) << c.name;
    EXPECT_EQ(*body, c.text) << c.name;
  }
}

// custom_config as the server sent it is written compact in key order with the last of a
// repeated key and strings in the writer's forms, but every number as the token it was read: no
// digit of a long integer or fraction is lost, and nothing is spelled out longer than it came.
TEST(Bodies, ConfigBodyKeepsEveryNumberAsRead) {
  struct Case {
    const char* name;
    const char* custom;  // as the server sent it
    const char* saved;   // custom_config's text in the body
  } const cases[] = {
      {"an integer past 64 bits", R"({"id":123456789012345678901234567890})",
       R"({"id":123456789012345678901234567890})"},
      {"2^64", R"({"id":18446744073709551616})", R"({"id":18446744073709551616})"},
      {"a fraction past a double", R"({"pi":3.14159265358979323846})", R"({"pi":3.14159265358979323846})"},
      {"exponents and negative zero", R"([1e15,-0,1E+2,2.50e-3,-0.0])", R"([1e15,-0,1E+2,2.50e-3,-0.0])"},
      {"keys out of order, repeated and escaped", R"({"b":1,"\u0061":2.0,"b":3e0,"a\/":"\u00e9"})",
       "{\"a\":2.0,\"a/\":\"\xC3\xA9\",\"b\":3e0}"},
      {"nested, with white space", "{ \"z\" : {\"y\":\n\t[18446744073709551616, {\"x\": 1e300} ] } }",
       R"({"z":{"y":[18446744073709551616,{"x":1e300}]}})"},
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

// custom_config is compact at every size and depth, inside the record's pretty layout: the
// record's members one a line, custom_config's text the compact text of its tree (its numbers
// as sent) and never longer than the text it was loaded in, as the value or as its tokens. A
// configuration that loaded within the reply cap saves within a server's body cap of the same
// size (a pretty one took half as much again for a list of small numbers, a hundred times for
// copies of a value nested a hundred deep).
TEST(Bodies, ConfigBodyCustomConfigIsCompactAndNoLongerThanLoaded) {
  std::string deep;
  for (int i = 0; i < 120; ++i) deep += "[";
  deep += "0";
  for (int i = 0; i < 120; ++i) deep += "]";
  std::string deep_list = "[" + deep;
  for (int i = 0; i < 3000; ++i) deep_list += "," + deep;
  deep_list += "]";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"a small value", "[0,0]"},
      {"white space between tokens", " { \"b\" : [ 1 , 2 ] ,\n\t\"a\" : \" x \" }\r\n"},
      {"deeply nested copies", deep_list},
  };
  for (const ConfigShape& shape : kConfigShapes) cases.emplace_back(shape.name, shape.make(200'000));
  const std::string record = "{\n  \"status\": \"s\",\n  \"capital\": 1.0,\n  \"custom_config\": ";
  for (const auto& [name, custom] : cases) {
    SCOPED_TRACE(name);
    const json::RawValue loaded = json::RawValue::from_text(custom).value();
    const json::Value tree = loaded.to_value();
    for (const CustomConfigText form : {CustomConfigText::Value, CustomConfigText::AsLoaded}) {
      SCOPED_TRACE(form == CustomConfigText::Value ? "as a value" : "as its tokens");
      auto body = config_body({"s", 1.0, loaded}, form);
      ASSERT_TRUE(body.ok());
      ASSERT_TRUE(body->starts_with(record) && body->ends_with("\n}")) << body->substr(0, 200);
      const std::string_view saved = std::string_view(*body).substr(record.size(), body->size() - record.size() - 2);
      EXPECT_LE(saved.size(), loaded.text().size());
      EXPECT_EQ(saved.find_first_of("\n\t\r"), std::string_view::npos);
      if (form == CustomConfigText::Value) {
        EXPECT_TRUE(saved == numbers_as_sent(json::to_compact(tree))) << saved.substr(0, 200);
      } else {
        EXPECT_EQ(json::parse(saved).value(), tree);
      }
    }
  }
}

// A configuration sent back as it was loaded: its tokens exactly, in their order with repeated
// keys and escapes as they came, without the white space between them, inside the pretty record.
TEST(Bodies, ConfigBodyAsLoaded) {
  const std::string text = "{\"b\": 1e15,\n\t\"a\":[ -0 ],\"b\":2, \"c\": \" \\u0041 \\\" \"}";
  const auto custom = json::RawValue::from_text(" " + text + "\n");
  ASSERT_TRUE(custom.ok());
  auto body = config_body({"s", 2.0, *custom}, CustomConfigText::AsLoaded);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(*body, "{\n  \"status\": \"s\",\n  \"capital\": 2.0,\n  \"custom_config\": "
                   "{\"b\":1e15,\"a\":[-0],\"b\":2,\"c\":\" \\u0041 \\\" \"}\n}");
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
