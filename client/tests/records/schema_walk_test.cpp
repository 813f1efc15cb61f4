// A schema read in one walk, held to a plain reading of the same text (plain_schema.h): both
// must give the same tree for every text that reads and the same error, with its line and column,
// for every text that does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/config_text.h"
#include "api/http_json.h"
#include "api/messages.h"
#include "api/records.h"
#include "check.h"
#include "deep_schema.h"
#include "plain_schema.h"
#include "support/allocations.h"

namespace {

using namespace quarndesk::api;
using records_test::Bulk;
using records_test::deep_schema;
using records_test::PlainNode;
using records_test::in_quotes;
using records_test::text_of;

// ---- both readings written out the same way

std::string text_of(const SchemaNode& n) {
  std::string properties = "-";
  if (n.properties) {
    properties = "(";
    for (std::size_t i = 0; i < n.properties->size(); ++i)
      properties += in_quotes(n.properties->name(i)) + ":" + text_of(n.properties->node(i)) + ",";
    properties += ")";
  }
  return records_test::node_text(n, properties, n.items ? text_of(*n.items) : "-");
}

// The tree, or the whole error text (with its line and column).
template <class T>
std::string outcome(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r.ok() ? text_of(*r) : "error: " + r.error();
}

// The form's fields of a schema read, as the plain tree gives them: name and type a property.
std::string fields_of(const SchemaNode& n) {
  std::string out;
  const SchemaFields f = SchemaFields::of(n);
  for (std::size_t i = 0; i < f.size(); ++i) out += std::string(f.name(i)) + "=" + std::to_string(static_cast<int>(f.type(i))) + ",";
  return out + " fields " + std::to_string(f.fields());
}

std::string fields_of(const PlainNode& n) {
  using Type = SchemaFields::Type;
  std::string out;
  std::size_t fields = 0;
  bool nested = false;
  if (n.properties) {
    for (const auto& [name, child] : n.properties->by_name) {
      const std::string t = child.type ? child.type->effective_type() : "string";
      nested = nested || t == "object" || t == "array";
      fields += !nested;
      const Type type = t == "null" ? Type::Null : t == "number" ? Type::Number : t == "integer" ? Type::Integer
                                  : t == "boolean" ? Type::Boolean : Type::Text;
      out += name + "=" + std::to_string(static_cast<int>(type)) + ",";
    }
  }
  return out + " fields " + std::to_string(fields);
}

// ---- schemas of every tricky kind, each read whole

const std::vector<std::pair<const char*, std::string>>& tricky() {
  static const std::vector<std::pair<const char*, std::string>> kTexts = {
      {"repeated names at several depths",
       R"({"properties":{"b":{"properties":{"x":{"type":"1"},"y":{},"x":{"type":"2","properties":{"q":{},"q":{"title":"last"}}}}},)"
       R"("a":{},"b":{"properties":{"z":{"items":{"properties":{"k":{"type":"a"},"k":{"type":"b"}}}}}}}})"},
      {"names like node keys",
       R"({"type":"object","properties":{"type":{"type":"string"},"properties":{"properties":{"items":{"type":"x"},"type":{}}},)"
       R"("items":{"items":{"properties":{"enum":{"enum":["e"]}}}},"required":{"required":["required"]},"title":{"title":"title"}}})"},
      {"escaped names",
       R"({"properties":{"\u0061":{"type":"1"},"a":{"type":"2"},"a\"b":{},"\\":{},"\ud83d\ude00":{},)"
       "\"\\u00e9\":{\"properties\":{\"\\u00e9\":{},\"\xc3\xa9\":{\"title\":\"later\"}}},\"\\/\":{\"type\":\"number\"}}}"},
      {"array forms at depth",
       R"([ "object", "t", null, {"a": ["integer", null, null, {"b": {"default": {"x": [1, {"y": 2}]}, "type": ["null", "number"]}}, ["b"], null],)"
       "\n"
       R"( "c": {"minimum": 3}}, [], {"type": "string", "properties": {"e": [null, null, null, {}, [], null]}}, ["x"] ])"},
      {"out of order, empty names",
       R"({"properties":{"zz":{"properties":{"":{},"a":{},"":{"type":"e"}}},"z":{"type":"boolean"},"":{"items":{"items":{"type":["x","null"]}}},)"
       R"("Z":{"description":"d\n\u0041","type":["null","integer"]}}})"},
      {"nulls",
       R"({"type":null,"title":null,"description":null,"properties":{"n":{"properties":null,"items":null,"type":null},"o":{"type":"object"}},"items":null})"},
      {"pretty, lines",
       "{\n  \"properties\": {\n    \"b\": {\n      \"type\": \"number\",\n      \"properties\": {\n        \"c\": {\"enum\": [\"x\", \"y\"]}\n"
       "      }\n    },\n    \"a\": {\n      \"items\": {\"required\": [\"r\"]}\n    }\n  }\n}"},
  };
  return kTexts;
}

TEST(SchemaWalk, ReadsWhatThePlainTreeReads) {
  for (const auto& [name, text] : tricky()) {
    SCOPED_TRACE(name);
    auto plain_node = json::from_text<PlainNode>(text);
    ASSERT_TRUE(plain_node.ok()) << plain_node.error();
    auto node = json::from_text<SchemaNode>(text);
    ASSERT_TRUE(node.ok()) << node.error();
    EXPECT_EQ(text_of(*node), text_of(*plain_node));
    EXPECT_EQ(fields_of(*node), fields_of(*plain_node));
  }
  // What the plain tree is taken to read, spelled out for two of them.
  EXPECT_EQ(outcome<SchemaNode>(tricky()[0].second),
            R"({type=- title=- description=- properties=("a":{type=- title=- description=- properties=- required=[] items=- enum=[]},)"
            R"("b":{type=- title=- description=- properties=("z":{type=- title=- description=- properties=- required=[] )"
            R"(items={type=- title=- description=- properties=("k":{type="b" title=- description=- properties=- required=[] items=- enum=[]},) )"
            R"(required=[] items=- enum=[]} enum=[]},) required=[] items=- enum=[]},) required=[] items=- enum=[]})");
  auto escaped = json::from_text<SchemaNode>(tricky()[2].second);
  ASSERT_TRUE(escaped.ok());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < escaped->properties->size(); ++i) names.emplace_back(escaped->properties->name(i));
  EXPECT_EQ(names, (std::vector<std::string>{"/", "\\", "a", "a\"b", "\xc3\xa9", "\xf0\x9f\x98\x80"}));
  EXPECT_EQ(escaped->properties->node(*escaped->properties->find("a")).type->effective_type(), "2");
  EXPECT_EQ(escaped->properties->node(*escaped->properties->find("\xc3\xa9")).properties->node(0).title, "later");
}

// Every text one byte away from a tricky schema (cut short there, that byte dropped, or that
// byte replaced) reads as the plain tree reads it, or fails with its error at its place.
TEST(SchemaWalk, EveryCutAndChangeFailsWhereThePlainTreeFails) {
  // Deeper, closed wrong, a comma too many, a string's bounds, an escape, a number, not UTF-8.
  const std::string_view replacements[] = {"{", "]", ",", "\"", "\\", "1", "\xff"};
  std::size_t failures = 0, tried = 0;
  for (const auto& [name, text] : tricky()) {
    SCOPED_TRACE(name);
    std::vector<std::string> variants;
    for (std::size_t at = 0; at < text.size(); ++at) {
      variants.push_back(text.substr(0, at));
      variants.push_back(text.substr(0, at) + text.substr(at + 1));
      for (const std::string_view b : replacements) variants.push_back(text.substr(0, at) + std::string(b) + text.substr(at + 1));
    }
    for (const std::string& v : variants) {
      const std::string want = outcome<PlainNode>(v);
      const std::string got = outcome<SchemaNode>(v);
      ++tried;
      failures += want.starts_with("error: ");
      if (got != want) {
        ADD_FAILURE() << "text: " << v << "\nwant: " << want << "\n got: " << got;
        return;
      }
    }
  }
  // Most of them fail, and at many places.
  EXPECT_GT(failures, tried / 2);
}

// ---- the depth budget: 127 open at once, a properties level two, an items level one

// A chain of levels from the outside in ('p' a properties level with one property "k", 'i' an
// items level) around `inner`, the innermost node.
std::string chain(std::string_view levels, std::string_view inner) {
  std::string out;
  for (const char c : levels) out += c == 'p' ? R"({"properties":{"k":)" : R"({"items":)";
  out += inner;
  for (auto c = levels.rbegin(); c != levels.rend(); ++c) out += *c == 'p' ? "}}" : "}";
  return out;
}

TEST(SchemaWalk, DepthBudgetThroughPropertiesAndItems) {
  struct DepthCase {
    const char* name;
    std::string levels;
    std::string inner;
    int opens;  // at once at the innermost bracket
  };
  const std::string p63(63, 'p'), p62(62, 'p');
  std::string turns;  // an items level and a properties level in turn: 126 units
  for (int i = 0; i < 42; ++i) turns += "ip";
  const std::string deep_skipped = R"({"default":)" + std::string(3000, '[') + std::string(3000, ']') + "}";
  const DepthCase cases[] = {
      {"63 properties levels and a leaf", p63, "{}", 127},
      {"64 properties levels", p63 + "p", "{}", 129},
      {"63 properties levels and a list in the leaf", p63, R"({"required":[]})", 128},
      {"63 properties levels and an array-form leaf", p63, "[null,null,null,null,[],null]", 128},
      {"63 properties levels, a type list in the leaf", p63, R"({"type":["a"]})", 128},
      {"63 properties levels and an items level", p63 + "i", "{}", 128},
      {"62 properties levels and an items level", p62 + "i", "{}", 126},
      {"62 properties levels, items, a list", p62 + "i", R"({"enum":["x"]})", 127},
      {"62 properties levels and two items levels", p62 + "ii", "{}", 127},
      {"62 properties levels and three items levels", p62 + "iii", "{}", 128},
      {"126 items levels", std::string(126, 'i'), "{}", 127},
      {"127 items levels", std::string(127, 'i'), "{}", 128},
      {"items and properties in turn, at the limit", turns, "{}", 127},
      {"items and properties in turn, past it", "i" + turns, "{}", 128},
      {"items and properties in turn, an empty map last", turns.substr(0, 82) + "ii", R"({"properties":{}})", 127},
      {"items and properties in turn, a map past it", turns.substr(0, 82) + "iii", R"({"properties":{}})", 128},
      {"deep value skipped at the limit", p63, deep_skipped, 127},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = chain(c.levels, c.inner);
    const std::string got = outcome<SchemaNode>(text);
    EXPECT_EQ(got, outcome<PlainNode>(text));
    if (c.opens <= 127) {
      EXPECT_FALSE(got.starts_with("error: ")) << got;
      continue;
    }
    // The bracket that would be the 128th open is named, its column counted from 1.
    std::size_t at = 0;
    for (int open = 0; open < 128; ++at) open += text[at] == '{' || text[at] == '[';
    EXPECT_EQ(got, "error: recursion limit exceeded at line 1 column " + std::to_string(at));
  }
}

// ---- errors deep inside keep their text and their place

std::string wrap(int levels, std::string_view inner) { return chain(std::string(static_cast<std::size_t>(levels), 'p'), inner); }

TEST(SchemaWalk, ErrorsDeepInsideKeepTheirPlace) {
  const std::string pretty_deep =
      "{\n \"properties\": {\n  \"a\": " + wrap(20, "{}") + ",\n  \"b\": {\n   \"properties\": {\n    \"c\": " +
      wrap(10, "{\"items\": {\"enum\": [\"x\",\n 7]}}") + "\n   }\n  }\n }\n}";
  const records_test::Case cases[] = {
      {"type at depth 40", wrap(40, R"({"type":5})"), "data did not match any variant of untagged enum SchemaTypeVal at line 1 column 769"},
      {"duplicate field at depth 30", wrap(30, R"({"title":"a","title":"b"})"), "duplicate field `title` at line 1 column 590"},
      {"missing colon at depth 20", wrap(20, R"({"properties":{"x" {}}})"), "expected `:` at line 1 column 400"},
      {"trailing comma at depth 50", wrap(50, R"({"required":["a",]})"), "trailing comma at line 1 column 968"},
      {"cut at depth 60", wrap(60, "{}").substr(0, 1200), "EOF while parsing an object at line 1 column 1200"},
      {"bad escape in a name at depth 10", wrap(10, R"({"properties":{"a\q":{}}})"), "invalid escape at line 1 column 209"},
      {"invalid UTF-8 in a name at depth 12", wrap(12, "{\"properties\":{\"a\xff\":{}}}"), "invalid unicode code point at line 1 column 247"},
      {"a later sibling of a deep chain", R"({"properties":{"next":)" + wrap(40, "{}") + R"(,"z":{"enum":[1]}}})",
       "invalid type: integer `1`, expected a string at line 1 column 879"},
      {"an error hidden by a later repeat", R"({"properties":{"a":)" + wrap(5, R"({"type":{}})") + R"(,"a":{}}})",
       "data did not match any variant of untagged enum SchemaTypeVal at line 1 column 124"},
      {"a child not a node at depth 25", wrap(25, "\"number\""), "invalid type: string \"number\", expected struct SchemaNode at line 1 column 483"},
      {"a short array-form node at depth 25", wrap(25, "[null,null,null]"), "invalid length 3, expected struct SchemaNode with 7 elements at line 1 column 491"},
      {"a properties list at depth 33", wrap(33, R"({"properties":[]})"), "invalid type: sequence, expected a map at line 1 column 641"},
      {"lines, an error on the seventh", pretty_deep, "invalid type: integer `7`, expected a string at line 7 column 2"},
  };
  for (const records_test::Case& c : cases) {
    const std::string got = outcome<SchemaNode>(c.text);
    EXPECT_EQ(got, "error: " + c.error) << c.name;
    EXPECT_EQ(got, outcome<PlainNode>(c.text)) << c.name;
  }
}

// ---- a deep schema costs what the same schema nested once costs

// The most the worker holds at once while it reads the reply and makes its message (the body
// already held), as AddressSanitizer counts it.
std::int64_t worker_peak(const std::string& text) {
  std::string body = text;
  quarndesk::testing::allocations::Span span;
  auto node = decode_reply_body<SchemaNode>(std::move(body));
  EXPECT_TRUE(node.ok());
  ApiMsg::StrategySchema m("s", std::move(node).transform([](SchemaNode n) { return std::optional(std::move(n)); }));
  EXPECT_NE(m.fields, nullptr);
  EXPECT_FALSE(span.overflowed());
  return span.peak();
}

TEST(SchemaWalk, DeepSchemaHeldAsNestedOnce) {
  if (!quarndesk::testing::allocations::kCounts) GTEST_SKIP() << "counts only under AddressSanitizer";
  constexpr std::size_t kBytes = 1 << 20;
  for (const Bulk bulk : {Bulk::Deepest, Bulk::Spread}) {
    const std::int64_t once = worker_peak(deep_schema(1, kBytes, bulk));
    // Not more than the reply's text again and a little: the properties kept with their texts.
    EXPECT_LT(once, static_cast<std::int64_t>(kBytes) * 3 / 2);
    for (const int levels : {2, 30, records_test::kDeepestLevels}) {
      const std::int64_t deep = worker_peak(deep_schema(levels, kBytes, bulk));
      EXPECT_LE(deep, once * 3 / 2) << levels << " levels, bulk " << (bulk == Bulk::Spread ? "spread" : "deepest")
                                    << ": " << deep << " bytes held at most, nested once " << once;
    }
  }
}

}  // namespace
