// json::StringList: read as a list of strings is read, held in one buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "json/string_list.h"

namespace {

// Any text reads as a StringList exactly as it reads as a vector of strings: the same strings,
// or the same error at the same place.
TEST(StringList, ReadsAsAVectorOfStrings) {
  const std::string long_name(70000, 'n');
  const std::string texts[] = {
      "[]", " [ ] ", R"(["a"])", R"(["a","","b"])", R"([ "NIFTY25DECFUT" , "BANKNIFTY25DECFUT" ])",
      R"(["a\"b\\c\n","\u00e9\ud83d\ude00","\u0000x"])", R"(["\/\/\/\/\/\/\/\/","x"])",
      "[\"" + long_name + "\",\"\",\"" + long_name + "\"]",
      // faults: not a list, an element of another kind, a list left open or badly closed
      "null", R"("abc")", R"({"a":"b"})", "[1]", R"(["a",1])", R"(["a",null])", R"([["a"]])", R"(["a",{}])",
      R"(["a")", R"(["a",])", R"(["a" "b"])", R"(["a\x"])", R"(["a)", "[\"\xff\"]", R"(["a"]])", "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto list = json::from_text<json::StringList>(text);
    const auto vector = json::from_text<std::vector<std::string>>(text);
    ASSERT_EQ(list.ok(), vector.ok()) << (list.ok() ? vector.error() : list.error());
    if (!vector.ok()) {
      EXPECT_EQ(list.error(), vector.error());
      continue;
    }
    ASSERT_EQ(list->size(), vector->size());
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < vector->size(); ++i) {
      EXPECT_EQ((*list)[i], (*vector)[i]) << i;
      bytes += (*vector)[i].size();
    }
    EXPECT_EQ(list->bytes(), bytes);
    EXPECT_EQ(list->empty(), vector->empty());
  }
}

TEST(StringList, ReadsEscapesDecoded) {
  const auto list = json::from_text<json::StringList>(R"(["a\"b","\u00e9",""])");
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_EQ(*list, (json::StringList{"a\"b", "\xC3\xA9", ""}));
  EXPECT_EQ(json::from_text<json::StringList>("[1]").error(), "invalid type: integer `1`, expected a string at line 1 column 2");
}

// Whatever is put in comes out in order, by index and by iterator, whatever the strings hold
// (empty ones, a NUL, long ones); lists are equal when their strings are.
TEST(StringList, GivesBackWhatWasPutIn) {
  const std::vector<std::vector<std::string>> shapes = {
      {},
      {""},
      {"", "", ""},
      {"a", std::string("b\0c", 3), "", "defg"},
      {std::string(100000, 'x'), "y", std::string(5, '\n')},
  };
  for (const std::vector<std::string>& strings : shapes) {
    json::StringList list;
    for (const std::string& s : strings) ASSERT_TRUE(list.push_back(s));
    ASSERT_EQ(list.size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(list[i], strings[i]);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), strings);
    EXPECT_EQ(static_cast<std::size_t>(list.end() - list.begin()), strings.size());
    if (!strings.empty()) EXPECT_EQ(list.front(), strings.front());

    json::StringList copy = list;
    EXPECT_EQ(copy, list);
    copy.push_back("");
    EXPECT_FALSE(copy == list);
  }
  // The same bytes cut in other places are other lists.
  EXPECT_FALSE((json::StringList{"ab", "c"}) == (json::StringList{"a", "bc"}));
  const json::StringList sorted{"a", "b", "d"};
  EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), std::string_view("b")));
  EXPECT_FALSE(std::binary_search(sorted.begin(), sorted.end(), std::string_view("c")));
}

}  // namespace
