#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/decode.h"
#include "json/raw.h"

namespace {

// Whatever is printed from a raw value is what its tree prints, whatever the text's order,
// repeats or forms.
TEST(RawValue, PrintsAsItsTree) {
  const char* const texts[] = {
      "null", "true", "-0", "1e2", "\"a\\u0041\\/\"", "[]", "{}", "[1,[2,[3]],{}]",
      "{\"b\":1,\"a\":{\"y\":[true],\"x\":null},\"b\":2}", " [ \"\\ud83d\\ude00\" , 0.5 ] ",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const auto raw = json::RawValue::from_text(t);
    const auto tree = json::parse(t);
    ASSERT_TRUE(raw.ok());
    ASSERT_TRUE(tree.ok());
    for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
      const std::string whole = style == json::Style::Pretty ? json::to_pretty(*tree) : json::to_compact(*tree);
      EXPECT_EQ(json::written_size(*raw, style), whole.size());
      std::string all;
      json::write(all, *raw, style);
      EXPECT_EQ(all, whole);
      for (size_t max : {size_t{0}, size_t{1}, size_t{7}, whole.size()}) {
        std::string head;
        json::write_head(head, *raw, style, max);
        EXPECT_EQ(head, whole.substr(0, max));
      }
    }
    EXPECT_EQ(raw->to_value(), *tree);
    EXPECT_EQ(raw->kind(), tree->kind());
  }
}

// Long strings of escapes, those written as read (\n \t \" \\ ...) between ones written
// otherwise (\/ \u), far longer than what is put at once: whole, measured, and cut anywhere
// near the spans' edges, as the tree writes them.
TEST(RawValue, LongStringsOfEscapesPrintAsTheirTrees) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"line feeds only", "\"" + [] { std::string s; for (int i = 0; i < 100'000; ++i) s += "\\n"; return s; }() + "\""},
      {"escapes of every kind", "\"" + [] {
         std::string s;
         for (int i = 0; i < 40'000; ++i) s += i % 997 == 0 ? "\\/" : i % 1409 == 0 ? "\\u00e9\\u0001" : i % 3 ? "\\t\\\"" : "ab\\\\\\r";
         return s;
       }() + "\""},
      {"a long plain run, then escapes", "\"" + std::string(70'000, 'x') + "\\b\\f\\u0041\\/\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raw = json::RawValue::from_text(c.text);
    const auto tree = json::parse(c.text);
    ASSERT_TRUE(raw.ok());
    ASSERT_TRUE(tree.ok());
    const std::string whole = json::to_compact(*tree);
    std::string all;
    json::write(all, *raw, json::Style::Pretty);
    ASSERT_EQ(all, whole);
    EXPECT_EQ(json::written_size(*raw, json::Style::Compact), whole.size());
    for (const size_t max : {size_t{1}, size_t{2}, size_t{65'535}, size_t{65'536}, size_t{65'537}, size_t{65'538},
                             size_t{131'073}, whole.size() - 1}) {
      std::string head;
      json::write_head(head, *raw, json::Style::Compact, max);
      ASSERT_EQ(head, whole.substr(0, max)) << max;
    }
  }
}

TEST(RawValue, AcceptsWhatTheTreeAccepts) {
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  for (const std::string& t : {std::string(""), std::string("[1,]"), std::string("{\"a\"}"),
                               std::string("\"\\x\""), std::string("01"), std::string("[1] 2"), deep}) {
    SCOPED_TRACE(t);
    const auto raw = json::RawValue::from_text(t);
    const auto tree = json::parse(t);
    ASSERT_FALSE(tree.ok());
    ASSERT_FALSE(raw.ok());
    EXPECT_EQ(raw.error(), tree.error());
  }
}

// A list's elements are parts of the one text the list was read from, not a copy each: a list
// of many small values holds its text once.
TEST(RawValue, ListElementsShareTheListText) {
  const std::string text = R"([1, null ,{"b":2,"a":[3]},"x"])";
  const auto list = json::from_text<std::vector<json::RawValue>>(text);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 4u);
  const char* const texts[] = {"1", "null", R"({"b":2,"a":[3]})", R"("x")"};
  const size_t offsets[] = {1, 4, 10, 26};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*list)[i].text(), texts[i]);
    EXPECT_EQ((*list)[i].text().data() - (*list)[0].text().data(), static_cast<std::ptrdiff_t>(offsets[i] - 1));
  }
  EXPECT_TRUE((*list)[1].is_null());
  EXPECT_EQ(json::to_compact((*list)[2].to_value()), R"({"a":[3],"b":2})");
}

// A list held as one text gives the values a std::vector of them holds, each a part of that
// text, at 8 bytes a value beside it; one made in code holds the values given.
TEST(RawValue, AListOfValuesIsItsTextAndWhereEachLies) {
  const std::string text = R"([1, null ,{"b":2,"a":[3]},"x", [] ])";
  const auto list = json::from_text<json::RawList>(text);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 5u);
  const char* const texts[] = {"1", "null", R"({"b":2,"a":[3]})", R"("x")", "[]"};
  std::size_t i = 0;
  for (const json::RawValue v : *list) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.text(), texts[i]);
    EXPECT_EQ(v.text().data(), (*list)[0].text().data() + (text.find(texts[i]) - 1)) << "a part of the list's text";
    ++i;
  }
  EXPECT_TRUE((*list)[1].is_null());
  EXPECT_EQ(json::to_compact((*list)[2].to_value()), R"({"a":[3],"b":2})");
  EXPECT_EQ(list->held_bytes(), 5 * 8u);

  const json::RawList made{*json::RawValue::from_text("[1, 2]"), json::RawValue(), *json::RawValue::from_text(R"("y")")};
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].text(), "[1, 2]") << "each value's text as it is";
  EXPECT_TRUE(made[1].is_null());
  EXPECT_TRUE(made == (json::RawList{*json::RawValue::from_text("[1,2]"), json::RawValue(), *json::RawValue::from_text(R"("y")")}))
      << "the same values";
  EXPECT_FALSE(made == json::RawList{});
  EXPECT_TRUE(json::from_text<json::RawList>("[]")->empty());
  EXPECT_EQ(json::from_text<json::RawList>("{}").error(), json::from_text<std::vector<json::RawValue>>("{}").error());
}

// A value read from a text handed over keeps that text rather than a copy when it is most of it
// (white space or other members around it at most a quarter of its own size), and a copy of
// itself otherwise: what it holds is never more than a quarter over its own bytes.
TEST(RawValue, AValueThatIsMostOfAnOwnedTextKeepsIt) {
  const auto inside = [](std::string_view part, const char* begin, std::size_t size) {
    return part.data() >= begin && part.data() + part.size() <= begin + size;
  };
  for (const std::size_t value_bytes : {std::size_t{40}, std::size_t{400}, std::size_t{4000}}) {
    const std::string value = "[\"" + std::string(value_bytes - 4, 'v') + "\"]";
    ASSERT_EQ(value.size(), value_bytes);
    for (const std::size_t around : {std::size_t{0}, std::size_t{1}, value_bytes / 8, value_bytes / 4,
                                     value_bytes / 4 + 1, value_bytes, 3 * value_bytes}) {
      SCOPED_TRACE(std::to_string(value_bytes) + " bytes, " + std::to_string(around) + " around");
      const std::string padded = std::string(around / 2, ' ') + value + std::string(around - around / 2, '\n');
      // Alone in white space, and as a member beside a string member that takes `around`.
      const std::string member = "{\"v\":" + value + ",\"s\":\"\"}";
      const std::size_t member_rest = member.size() - value.size();
      const std::string with_other = around >= member_rest
                                         ? "{\"v\":" + value + ",\"s\":\"" + std::string(around - member_rest, 's') + "\"}"
                                         : std::string();
      {
        std::string text = padded;
        const char* const begin = text.data();
        const std::size_t size = text.size();
        const auto raw = json::RawValue::from_owned_text(std::move(text));
        ASSERT_TRUE(raw.ok()) << raw.error();
        EXPECT_EQ(raw->text(), value);
        EXPECT_EQ(inside(raw->text(), begin, size), around <= value_bytes / 4);
      }
      if (!with_other.empty()) {
        std::string text = with_other;
        const char* const begin = text.data();
        const std::size_t size = text.size();
        const auto map = json::from_owned_text<std::map<std::string, json::RawValue>>(std::move(text));
        ASSERT_TRUE(map.ok()) << map.error();
        EXPECT_EQ(map->at("v").text(), value);
        EXPECT_EQ(inside(map->at("v").text(), begin, size), around <= value_bytes / 4);
        EXPECT_FALSE(inside(map->at("s").text(), begin, size));  // a small part is copied
      }
    }
  }
  // null is the default value, whatever it is read from.
  EXPECT_TRUE(json::RawValue::from_owned_text(" null ")->is_null());
  // The same refusals as a text read in place.
  for (const std::string t : {"", "[1,]", "{\"a\"}", "[1] 2", "\"\\x\""}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(json::RawValue::from_owned_text(t).error(), json::RawValue::from_text(t).error());
  }
}

TEST(RawValue, FindsTheLastOfARepeatedKey) {
  const auto raw = json::RawValue::from_text(R"({"lp":1,"x":{"lp":3},"lp":2.5})");
  ASSERT_TRUE(raw.ok());
  const auto lp = raw->find("lp");
  ASSERT_TRUE(lp.has_value());
  EXPECT_EQ(lp->text(), "2.5");
  EXPECT_FALSE(raw->find("y").has_value());
  EXPECT_FALSE(json::RawValue().find("lp").has_value());
}

// The index gives the offset of the value in the object's text: the last of a repeated key, a
// key written with escapes found by its decoded text, a plain key's backslash a byte.
TEST(MemberIndex, FindsEachKeyOnceByItsDecodedText) {
  const std::string text = R"({"lp":1,"x":{"lp":3},"a\u0062":"e","lp" : 2.5,"\\n":[],"a\\u0062":0})";
  const auto raw = json::RawValue::from_text(text);
  ASSERT_TRUE(raw.ok());
  const json::MemberIndex index(*raw);
  EXPECT_EQ(index.size(), 5u);  // lp, x, ab and the two keys holding a backslash
  EXPECT_LE(index.held_bytes(), 6 * sizeof(uint32_t));  // 4 bytes a member at most
  struct Case {
    std::string_view key;
    std::string_view value;  // "" = not found
  };
  const Case cases[] = {{"lp", "2.5"}, {"x", R"({"lp":3})"}, {"ab", R"("e")"}, {"\\n", "[]"},
                        {"a\\u0062", "0"}, {"\n", ""}, {"l", ""}, {"lpx", ""}, {"", ""}, {"a", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<size_t> at = index.find(c.key);
    ASSERT_EQ(at.has_value(), !c.value.empty());
    if (!at) continue;
    EXPECT_EQ(index.value_at(*at), c.value);
    EXPECT_EQ(raw->text().substr(*at, c.value.size()), c.value);  // an offset in the object's text
  }
  // Not an object, or no value at all: nothing is indexed or found.
  for (const json::MemberIndex& none : {json::MemberIndex(), json::MemberIndex(json::RawValue::from_text("[1]").value()),
                                        json::MemberIndex(json::RawValue::from_text(R"("lp")").value())}) {
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.find("lp").has_value());
  }
}

// Numbers::AsRead keeps every number's token, where the tree keeps a 64-bit integer or a double
// (long integers and long fractions lose digits, 1e15 is spelled out); keys still come in byte
// order with the last of a repeated key, and strings in the writer's forms.
TEST(RawValue, NumbersAsRead) {
  struct Case {
    const char* text;
    const char* as_tree;
    const char* as_read;
  } const cases[] = {
      {"123456789012345678901234567890", "1.2345678901234568e29", "123456789012345678901234567890"},
      {"18446744073709551616", "1.8446744073709552e19", "18446744073709551616"},
      {"-9223372036854775809", "-9.223372036854776e18", "-9223372036854775809"},
      {"3.14159265358979323846", "3.141592653589793", "3.14159265358979323846"},
      {"1e15", "1000000000000000.0", "1e15"},
      {"-0", "-0.0", "-0"},
      {"1E+2", "100.0", "1E+2"},
      {"2.50", "2.5", "2.50"},
      {"18446744073709551615", "18446744073709551615", "18446744073709551615"},
      {"[1e15, -0 ,0.1]", "[1000000000000000.0,-0.0,0.1]", "[1e15,-0,0.1]"},
      {R"({"b":1e1,"a":2,"\u0061":3e0,"c\/":"\u00e9"})", R"({"a":3.0,"b":10.0,"c/":"é"})", R"({"a":3e0,"b":1e1,"c/":"é"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto raw = json::RawValue::from_text(c.text);
    ASSERT_TRUE(raw.ok()) << raw.error();
    for (const auto& [numbers, expected] : {std::pair{json::Numbers::AsTree, c.as_tree}, std::pair{json::Numbers::AsRead, c.as_read}}) {
      std::string out;
      json::write(out, *raw, json::Style::Compact, json::kAllLevels, numbers);
      EXPECT_EQ(out, expected);
      std::string by_writer;
      json::Writer(by_writer, json::Style::Compact).raw(*raw, numbers);
      EXPECT_EQ(by_writer, expected);
    }
  }
}

// A raw value written as its tokens is its text as it was read without the white space
// between its tokens (white space in strings is their text), member order and repeated keys
// kept, inside the writer's layout; written as a value in another style, it takes that style.
TEST(RawValue, WrittenAsItsTokensOrInAStyleOfItsOwn) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {" {\"b\": 1e15,\n \"a\":[ -0 ],\"b\":2} ", R"({"b":1e15,"a":[-0],"b":2})"},
      {"{ \"s\" : \" a \\\" b \\\\\" ,\t\"t\":\r\n[ \"x y\" , 1.50 , \"\\u0020\" ] }",
       R"({"s":" a \" b \\","t":["x y",1.50,"\u0020"]})"},
      {"  \" spaced \"  ", R"(" spaced ")"},
      {"[ [ ] , { } , true , null ]", "[[],{},true,null]"},
      {"-12.5e+3", "-12.5e+3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto raw = json::RawValue::from_text(c.text);
    ASSERT_TRUE(raw.ok()) << raw.error();
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    w.key("k");
    w.raw_tokens(*raw);
    w.end_object();
    EXPECT_EQ(out, "{\n  \"k\": " + std::string(c.tokens) + "\n}");
    EXPECT_LE(std::string_view(c.tokens).size(), raw->text().size());
  }
  const auto raw = json::RawValue::from_text(R"({"b": [1e15, {"y": 1, "x": 2}], "a": "t"})").value();
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  w.begin_object();
  w.key("compact");
  w.raw(raw, json::Numbers::AsRead, json::Style::Compact);
  w.key("pretty");
  w.raw(raw, json::Numbers::AsRead);
  w.end_object();
  EXPECT_EQ(out, "{\n  \"compact\": {\"a\":\"t\",\"b\":[1e15,{\"x\":2,\"y\":1}]},\n  \"pretty\": {\n    \"a\": \"t\",\n"
                 "    \"b\": [\n      1e15,\n      {\n        \"x\": 2,\n        \"y\": 1\n      }\n    ]\n  }\n}");
}

TEST(RawValue, PrettyToADepth) {
  const auto raw = json::RawValue::from_text(R"({"a":[1,{"b":[2]}],"c":3})");
  ASSERT_TRUE(raw.ok());
  std::string one;
  json::write(one, *raw, json::Style::Pretty, 1);
  EXPECT_EQ(one, "{\n  \"a\": [1,{\"b\":[2]}],\n  \"c\": 3\n}");
  EXPECT_EQ(json::written_size(*raw, json::Style::Pretty, 1), one.size());
  std::string none;
  json::write(none, *raw, json::Style::Pretty, 0);
  EXPECT_EQ(none, json::to_compact(raw->to_value()));
}

}  // namespace
