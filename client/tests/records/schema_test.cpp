/*
 * Pins down how a JSON schema text becomes a SchemaNode: which texts read, which fail and with
 * what exact message, and what the resulting tree answers. The first tests take a single node and
 * its type names; the later ones go into nested properties, the depth limit, cloning and errors
 * raised far inside. Properties are looked at by index, where the index is the place in name order
 * and not the place in the text.
 */
#include <gtest/gtest.h>

#include "api/records.h"
#include "check.h"

namespace {

using namespace quarndesk::api;
using records_test::Case;
using records_test::check_table;
using records_test::read_ok;

// The one message for a well-formed type value that is neither a string nor a list of strings. It
// does not say which value was wrong; broken JSON inside type still gives its own syntax error.
constexpr const char* kNoVariant = "data did not match any variant of untagged enum SchemaTypeVal";

// An array is read as a node by position, so the array under items puts its object in the place of
// type and fails there. Only required (place 4, counting from 0) and enum (place 6) may be missing
// from the end. Four elements therefore pass place 4 by default and fail at items, giving length
// 5, while three fail at properties, giving 3. Null is accepted for the optional fields but not
// for the two lists, which must be left out to be empty.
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

// A list yields its first name that is not exactly "null", or "string" when there is none. The
// comparison minds case, so "Null" counts as a real type. A single name is returned as it stands,
// even "null".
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

// Order is by byte value, so the capital B (0x42) comes before a (0x61) and b (0x62).
TEST(SchemaNode, PropertiesOrderedByNameLaterWins) {
  auto node = read_ok<SchemaNode>(R"({"properties":{"b":{},"a":{},"B":{}}})");
  ASSERT_TRUE(node.properties.has_value());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < node.properties->size(); ++i) names.emplace_back(node.properties->name(i));
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));

  // A repeated property name replaces the earlier node, whereas a repeated field of the node
  // itself is an error.
  auto dup = read_ok<SchemaNode>(R"({"properties":{"a":{"type":"string"},"a":{"type":"number"}}})");
  ASSERT_EQ(dup.properties->size(), 1u);
  EXPECT_EQ(dup.properties->node(0).type->effective_type(), "number");

  // An empty map is kept as present and empty; only null or absence leaves properties without a
  // value.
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
    // Each level is closed by two braces, one for the map and one for the node that holds it.
    std::string s;
    for (int i = 0; i < levels; ++i) s += R"({"properties":{"p":)";
    s += "{}";
    for (int i = 0; i < levels; ++i) s += "}}";
    return s;
  };
  // 63 levels and the innermost node have 2 * 63 + 1 = 127 brackets open at once, which is the
  // limit. With 64 levels it would be 129, so reading stops at the 128th.
  EXPECT_EQ(records_test::message_of<SchemaNode>(nest_props(63)), "");
  EXPECT_EQ(records_test::message_of<SchemaNode>(nest_props(64)), "recursion limit exceeded");
  // The value of an unknown key is skipped without using the depth budget, so 5000 open brackets
  // do no harm here.
  const std::string deep_skipped = R"({"default":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_EQ(records_test::message_of<SchemaNode>(deep_skipped), "");

  auto node = read_ok<SchemaNode>(R"({"title":"t","properties":{"a":{"items":{"type":"x"}}}})");
  // The clone is taken before the original is changed, so the checks below show that it shares
  // neither the title nor the properties with it.
  SchemaNode copy = node.clone();
  node.title = "changed";
  node.properties.reset();
  ASSERT_TRUE(copy.properties.has_value());
  ASSERT_EQ(copy.properties->size(), 1u);
  EXPECT_EQ(copy.properties->node(0).items->type->effective_type(), "x");
  EXPECT_EQ(copy.title, "t");
}

// Properties as read: in byte order of their names, a name given twice holding the later node,
// each child the whole node it was (its type, its own properties and items), whatever order and
// escapes the text has. `expected` lists name=effective type (no type: "-") in order.
TEST(SchemaNode, PropertiesTable) {
  struct PropCase {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
  };
  const PropCase cases[] = {
      {"in order", R"({"properties":{"a":{"type":"integer"},"b":{}}})", {"a=integer", "b=-"}},
      {"out of order", R"({"properties":{"zz":{},"z":{"type":"x"},"Z":{},"":{}}})", {"=-", "Z=-", "z=x", "zz=-"}},
      {"repeated, later wins", R"({"properties":{"b":{"type":"1"},"a":{},"b":{"type":"2"},"b":{"type":"3"}}})",
       {"a=-", "b=3"}},
      {"repeated in order", R"({"properties":{"a":{"type":"1"},"a":{"type":"2"}}})", {"a=2"}},
      {"type lists", R"({"properties":{"n":{"type":["null","number"]},"s":{"type":[]},"t":{"type":["null"]}}})",
       {"n=number", "s=string", "t=string"}},
      {"escaped names", R"({"properties":{"\u0062":{},"a\"":{},"\u00e9":{},"a":{}}})", {"a=-", "a\"=-", "b=-", "\xc3\xa9=-"}},
      {"array-form children", R"({"properties":{"a":["integer",null,null,null,[],null]}})", {"a=integer"}},
      {"nested properties and items",
       R"({"properties":{"o":{"type":"object","properties":{"y":{},"x":{"type":"integer"}}},"l":{"items":{"type":"number"}}}})",
       {"l=-", "o=object"}},
      {"white space", " {\"properties\" : { \"b\" : { } ,\n \"a\"\t:\t[null,null,null,null,[],null] } } ", {"a=-", "b=-"}},
  };
  for (const PropCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto node = read_ok<SchemaNode>(c.text);
    ASSERT_TRUE(node.properties.has_value());
    std::vector<std::string> got;
    for (std::size_t i = 0; i < node.properties->size(); ++i) {
      const SchemaNode child = node.properties->node(i);
      // A child without a type shows as "-", which keeps it apart from one whose type list is
      // empty and gives "string".
      got.push_back(std::string(node.properties->name(i)) + "=" + (child.type ? child.type->effective_type() : "-"));
      // find must return the same index that name took, so the two can be used together.
      EXPECT_EQ(node.properties->find(node.properties->name(i)), i);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(node.properties->find("absent"), std::nullopt);
  }
  // A child's own children are read whole too.
  auto nested = read_ok<SchemaNode>(
      R"({"properties":{"o":{"properties":{"y":{"enum":["p","q"]},"x":{"required":["r"]},"y":{"title":"later"}}}}})");
  const SchemaNode o = nested.properties->node(0);
  ASSERT_TRUE(o.properties.has_value());
  ASSERT_EQ(o.properties->size(), 2u);
  EXPECT_EQ(o.properties->name(0), "x");
  EXPECT_EQ(o.properties->node(0).required, (json::StringList{"r"}));
  EXPECT_EQ(o.properties->node(1).title, "later");
  // The later y replaces the first one whole; nothing is merged, so the enum of the first is gone.
  EXPECT_TRUE(o.properties->node(1).enum_values.empty());
  // Equal properties compare equal however they were spelled; others do not.
  EXPECT_EQ(read_ok<SchemaNode>(R"({"properties":{"b":{},"a":{}}})").properties,
            read_ok<SchemaNode>(R"({"properties":{"a":{"type":"1"},"a":{},"b":{}}})").properties);
  // Comparison reaches into the children: the names are the same here and only a title differs.
  EXPECT_NE(read_ok<SchemaNode>(R"({"properties":{"a":{}}})").properties,
            read_ok<SchemaNode>(R"({"properties":{"a":{"title":"t"}}})").properties);
}

// An error anywhere in a property, at any depth, is the schema's, with the same text as at the
// top; a property's error is not lost behind a later repeat of its name.
TEST(SchemaNode, PropertyErrorsAtDepth) {
  // Stops where the value of b is due. A case adds that value and then two braces, one for the map
  // and one for the outer node.
  const std::string props = R"({"properties":{"a":{},"b":)";
  // A child must be a node, so null is refused here although properties itself may be null. In the
  // case with a repeat, the first a fails as it is read, before the valid second one could replace
  // it.
  const Case cases[] = {
      {"type at depth 1", props + R"({"type":5}}})", kNoVariant},
      {"type list at depth 2", props + R"({"properties":{"c":{"type":["x",{}]}}}}})", kNoVariant},
      {"items type at depth 2", props + R"({"items":{"type":true}}}})", kNoVariant},
      {"enum at depth 3", props + R"({"properties":{"c":{"items":{"enum":["a",2]}}}}}})",
       "invalid type: integer `2`, expected a string"},
      {"required null at depth 1", props + R"({"required":null}}})", "invalid type: null, expected a sequence"},
      {"duplicate field at depth 2", props + R"({"properties":{"c":{"title":"x","title":"y"}}}}})",
       "duplicate field `title`"},
      {"child a string", props + R"("number"}})", "invalid type: string \"number\", expected struct SchemaNode"},
      {"child null", props + R"(null}})", "invalid type: null, expected struct SchemaNode"},
      {"short array child", props + R"([null,null,null]}})", "invalid length 3, expected struct SchemaNode with 7 elements"},
      {"nested properties a list", props + R"({"properties":[1]}}})", "invalid type: sequence, expected a map"},
      {"error before a repeat", R"({"properties":{"a":{"type":5},"a":{}}})", kNoVariant},
      {"syntax error in a child", props + R"({"title":"x",}}})", "trailing comma"},
      {"unclosed properties", R"({"properties":{"a":{})", "EOF while parsing an object"},
      {"missing colon", R"({"properties":{"a" {}}})", "expected `:`"},
      {"key not a string", R"({"properties":{1:{}}})", "key must be a string"},
  };
  check_table<SchemaNode>(cases);
}

}  // namespace
