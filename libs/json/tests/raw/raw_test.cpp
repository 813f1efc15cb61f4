#include <gtest/gtest.h>

#include <string>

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

TEST(RawValue, FindsTheLastOfARepeatedKey) {
  const auto raw = json::RawValue::from_text(R"({"lp":1,"x":{"lp":3},"lp":2.5})");
  ASSERT_TRUE(raw.ok());
  const auto lp = raw->find("lp");
  ASSERT_TRUE(lp.has_value());
  EXPECT_EQ(lp->text(), "2.5");
  EXPECT_FALSE(raw->find("y").has_value());
  EXPECT_FALSE(json::RawValue().find("lp").has_value());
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
