#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "json/decode.h"
#include "json/write.h"

namespace {

using json::Value;

TEST(Value, NumbersKeepTheirForm) {
  struct Case { Value v; json::Kind kind; };
  const Case cases[] = {
      {Value(5), json::Kind::Unsigned},
      {Value(-5), json::Kind::Signed},
      {Value(int64_t{0}), json::Kind::Unsigned},
      {Value(uint64_t{18446744073709551615u}), json::Kind::Unsigned},
      {Value(5.0), json::Kind::Float},
      {Value::from_i64(7), json::Kind::Signed},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.kind(), c.kind) << json::to_compact(c.v);
  EXPECT_FALSE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value(std::nan("")) == Value(std::nan("")));
  EXPECT_EQ(Value(-3).as_f64(), -3.0);
  EXPECT_EQ(Value(3).as_i64(), 3);
  EXPECT_EQ(Value(uint64_t{1} << 63).as_i64(), std::nullopt);
  EXPECT_EQ(Value(-1).as_u64(), std::nullopt);
  EXPECT_EQ(Value("x").as_f64(), std::nullopt);
}

TEST(Value, ObjectsOrderByKeyAndKeepTheLastValue) {
  Value v;
  v["model_name"] = "m";
  v["dataset_id"] = "d";
  v["purpose"] = "p";
  v["hyperparameters"] = Value::object();
  v["model_name"] = "m2";
  EXPECT_EQ(json::to_compact(v),
            R"({"dataset_id":"d","hyperparameters":{},"model_name":"m2","purpose":"p"})");
  ASSERT_NE(v.find("purpose"), nullptr);
  EXPECT_EQ(v.find("nope"), nullptr);
  EXPECT_EQ(Value(3).find("x"), nullptr);
  // Byte order: upper case before lower case, a prefix before its extensions.
  auto parsed = json::parse(R"({"b":1,"a":2,"B":3,"ab":4,"a":5})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(json::to_compact(*parsed), R"({"B":3,"a":5,"ab":4,"b":1})");
}

TEST(ValueDeathTest, IndexingAScalarIsABrokenInvariant) {
  Value v(3);
  EXPECT_DEATH(v["x"], "not an object");
  EXPECT_DEATH(v.push_back(1), "not an array");
}

TEST(Writer, CompactAndPrettyForms) {
  Value v;
  v["name"] = "a";
  v["list"].push_back(1);
  v["list"].push_back(-2);
  v["list"].push_back(2.5);
  v["list"].push_back(Value::array());
  v["empty"] = Value::object();
  v["flag"] = true;
  v["none"] = nullptr;
  EXPECT_EQ(json::to_compact(v),
            R"({"empty":{},"flag":true,"list":[1,-2,2.5,[]],"name":"a","none":null})");
  EXPECT_EQ(json::to_pretty(v),
            "{\n"
            "  \"empty\": {},\n"
            "  \"flag\": true,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    -2,\n"
            "    2.5,\n"
            "    []\n"
            "  ],\n"
            "  \"name\": \"a\",\n"
            "  \"none\": null\n"
            "}");
  EXPECT_EQ(json::to_pretty(Value(3)), "3");
  EXPECT_EQ(json::to_pretty(Value::array()), "[]");
}

TEST(Writer, FloatForms) {
  struct Case { double in; const char* out; };
  const Case cases[] = {
      {250000.0, "250000.0"}, {1e6, "1000000.0"}, {0.0001, "0.0001"}, {12.5, "12.5"},
      {-0.0, "-0.0"},         {1e16, "1e16"},     {1e-7, "1e-7"},     {NAN, "null"},
      {INFINITY, "null"},     {-INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(Value(c.in)), c.out) << c.out;
}

TEST(Writer, StringEscapes) {
  struct Case { const char* name; std::string in; std::string out; };
  const Case cases[] = {
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls lower-case hex", std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"slash and delete stay", "/\x7f", "\"/\x7f\""},
      {"non-ascii raw", "\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"invalid utf-8 replaced", "a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(Value(c.in)), c.out) << c.name;
  // The same bytes at every offset of a longer text, before, across and after the blocks the
  // plain runs are scanned in.
  for (const auto& c : cases) {
    const std::string inner = c.out.substr(1, c.out.size() - 2);
    for (size_t at = 0; at <= 40; ++at) {
      const std::string before(at, 'a');
      const std::string after(40 - at, 'z');
      EXPECT_EQ(json::to_compact(Value(before + c.in + after)), "\"" + before + inner + after + "\"")
          << c.name << " at " << at;
    }
  }
}

TEST(Writer, CompactRecordWithValues) {
  std::string out;
  json::Writer w(out, json::Style::Compact);
  w.begin_object();
  w.key("id");
  w.i64(-7);
  w.key("config");
  Value cfg;
  cfg["z"] = Value::from_u64(18446744073709551615u);
  cfg["a"].push_back(Value());
  cfg["a"].push_back(Value::object());
  cfg["a"].push_back(false);
  w.value(cfg);
  w.key("list");
  w.begin_array();
  w.value(Value(1.5));
  w.value(Value("x"));
  w.end_array();
  w.end_object();
  EXPECT_EQ(out, R"({"id":-7,"config":{"a":[null,{},false],"z":18446744073709551615},"list":[1.5,"x"]})");
}

TEST(Writer, RecordsKeepTheirOwnMemberOrder) {
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("status");
  w.string("running");
  w.key("capital");
  w.f64(250000.0);
  w.key("custom_config");
  Value cfg;
  cfg["z"] = 1;
  cfg["a"] = Value::array();
  w.value(cfg);
  w.end_object();
  EXPECT_EQ(out,
            "{\n"
            "  \"status\": \"running\",\n"
            "  \"capital\": 250000.0,\n"
            "  \"custom_config\": {\n"
            "    \"a\": [],\n"
            "    \"z\": 1\n"
            "  }\n"
            "}");
}

TEST(Writer, WrittenTextReadsBackToTheSameTree) {
  const char* texts[] = {
      R"({"a":[1,-1,1.5,-0.0,1e300,18446744073709551615,-9223372036854775808],"b":"\u00e9\ud83d\ude00\n"})",
      R"([[],{},[{}],"",null,true,false])",
      R"(0.30000000000000004)",
  };
  for (const char* t : texts) {
    auto v = json::parse(t);
    ASSERT_TRUE(v.ok()) << t << ": " << v.error();
    EXPECT_EQ(*json::parse(json::to_compact(*v)), *v) << t;
    EXPECT_EQ(*json::parse(json::to_pretty(*v)), *v) << t;
  }
}

}  // namespace

// Containers inside containers, many of each, built up in code and read back from text; a
// failed read in between must not leave anything behind for the next one.
TEST(Reader, ManyNestedContainersReadBackWhole) {
  Value tree = Value::array();
  for (int i = 0; i < 300; ++i) {
    Value e;
    e["id"] = i;
    e["z"]["list"].push_back(Value::array());
    for (int k = 0; k < i % 7; ++k) e["z"]["list"].push_back(Value("s" + std::to_string(k)));
    e["a"].push_back(Value::object());
    e["a"].push_back(i % 2 == 0);
    tree.push_back(std::move(e));
  }
  const std::string text = json::to_compact(tree);
  EXPECT_FALSE(json::parse(text.substr(0, text.size() / 2)).ok());
  EXPECT_FALSE(json::parse(R"([[1,2],{"a":[3,{"b":)").ok());
  auto back = json::parse(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, tree);
  EXPECT_EQ(*json::parse(R"([4,{"k":[5]}])"), *json::parse(" [4, {\"k\": [5]}] "));
}
