#include <gtest/gtest.h>

#include "api/records.h"
#include "check.h"

namespace {

using namespace quarndesk::api;
using records_test::Case;
using records_test::check_table;
using records_test::read_ok;

constexpr const char* kNoVariant = "data did not match any variant of untagged enum SchemaTypeVal";

TEST(SchemaNode, Table) {
  const Case cases[] = {
      {"empty object", "{}", ""},
      {"type null", R"({"type":null})", ""},
      {"type null then string", R"({"type":null,"type":"string"})", "duplicate field `type`"},
      {"type number", R"({"type":5})", kNoVariant},
      {"type object", R"({"type":{"a":1}})", kNoVariant},
      {"type list with a number", R"({"type":["string",5]})", kNoVariant},
      {"type with broken literal", R"({"type":nul})", "expected ident"},
      {"type with syntax error inside", R"({"type":["a",]})", "trailing comma"},
      {"properties null", R"({"properties":null})", ""},
      {"properties a list", R"({"properties":[]})", "invalid type: sequence, expected a map"},
      {"required null", R"({"required":null})", "invalid type: null, expected a sequence"},
      {"enum with a number", R"({"enum":["a",1]})", "invalid type: integer `1`, expected a string"},
      {"items a string", R"({"items":"number"})", "invalid type: string \"number\", expected struct SchemaNode"},
      {"items an array form", R"({"items":[{"type":"string"}]})", kNoVariant},
      {"unknown keys skipped", R"({"default":{"x":[1,2]},"minimum":3,"pattern":"^a"})", ""},
      {"array of six", "[null,null,null,null,[],null]", ""},
      {"array of seven", R"(["integer","t","d",{},["a"],null,["x"]])", ""},
      {"array of five", "[null,null,null,null,[]]", "invalid length 5, expected struct SchemaNode with 7 elements"},
      {"array of four", "[null,null,null,null]", "invalid length 5, expected struct SchemaNode with 7 elements"},
      {"array of three", "[null,null,null]", "invalid length 3, expected struct SchemaNode with 7 elements"},
  };
  check_table<SchemaNode>(cases);
}

TEST(SchemaNode, EffectiveTypes) {
  struct TypeCase { const char* text; bool single; const char* effective; };
  const TypeCase cases[] = {
      {R"({"type":"integer"})", true, "integer"},
      {R"({"type":["null","integer"]})", false, "integer"},
      {R"({"type":[]})", false, "string"},
      {R"({"type":["null"]})", false, "string"},
      {R"({"type":["Null","number"]})", false, "Null"},
      {R"({"type":"null"})", true, "null"},
  };
  for (const auto& c : cases) {
    auto node = read_ok<SchemaNode>(c.text);
    ASSERT_TRUE(node.type.has_value()) << c.text;
    EXPECT_EQ(node.type->is_single(), c.single) << c.text;
    EXPECT_EQ(node.type->effective_type(), c.effective) << c.text;
  }
}

TEST(SchemaNode, PropertiesOrderedByNameLaterWins) {
  auto node = read_ok<SchemaNode>(R"({"properties":{"b":{},"a":{},"B":{}}})");
  ASSERT_TRUE(node.properties.has_value());
  std::vector<std::string> names;
  for (const auto& [k, v] : *node.properties) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));

  auto dup = read_ok<SchemaNode>(R"({"properties":{"a":{"type":"string"},"a":{"type":"number"}}})");
  ASSERT_EQ(dup.properties->size(), 1u);
  EXPECT_EQ(dup.properties->at("a").type->effective_type(), "number");

  auto empty = read_ok<SchemaNode>(R"({"properties":{}})");
  ASSERT_TRUE(empty.properties.has_value());
  EXPECT_TRUE(empty.properties->empty());
  EXPECT_FALSE(read_ok<SchemaNode>(R"({"properties":null})").properties.has_value());

  auto lists = read_ok<SchemaNode>(R"({"enum":["low","high"],"required":["a"],"items":{"type":"number"}})");
  EXPECT_EQ(lists.enum_values, (json::StringList{"low", "high"}));
  ASSERT_NE(lists.items, nullptr);
  EXPECT_EQ(lists.items->type->effective_type(), "number");
}

TEST(SchemaNode, DepthBudgetAndClone) {
  // Each properties level opens two (the map and the node), items one.
  auto nest_props = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += R"({"properties":{"p":)";
    s += "{}";
    for (int i = 0; i < levels; ++i) s += "}}";
    return s;
  };
  EXPECT_EQ(records_test::message_of<SchemaNode>(nest_props(63)), "");
  EXPECT_EQ(records_test::message_of<SchemaNode>(nest_props(64)), "recursion limit exceeded");
  const std::string deep_skipped = R"({"default":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_EQ(records_test::message_of<SchemaNode>(deep_skipped), "");

  auto node = read_ok<SchemaNode>(R"({"title":"t","properties":{"a":{"items":{"type":"x"}}}})");
  SchemaNode copy = node.clone();
  node.properties->at("a").items->type->names = std::string("changed");
  EXPECT_EQ(copy.properties->at("a").items->type->effective_type(), "x");
  EXPECT_EQ(copy.title, "t");
}

}  // namespace
