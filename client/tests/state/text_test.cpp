// Blank texts and typed whole numbers.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "state/text.h"

namespace quarndesk::state {
namespace {

TEST(Text, TrimSpace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"  a b  ", "a b"},
      {"\t\r\n\v\fx\n", "x"},
      {"\u00a0x\u3000", "x"},           // no-break and ideographic space
      {"\u2000\u200a x \u2028\u205f", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // a zero-width space is no white space
      {"\u00e9", "\u00e9"},
      {"\xc2", "\xc2"},                   // a cut sequence stays
      {"x\xe3\x80", "x\xe3\x80"},
      {" \xff ", "\xff"},
      {"\xa0", "\xa0"},                   // a lone continuation byte is no space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trim_space(c.in), c.out);
    EXPECT_EQ(is_blank(c.in), std::string(c.out).empty());
  }
}

TEST(Text, ParseWholeNumber) {
  struct Case {
    const char* in;
    std::optional<int64_t> out;
  } cases[] = {
      {"0", 0}, {"14", 14}, {" 3 ", 3}, {"-2", -2}, {"+5", 5}, {"-0", 0}, {"007", 7},
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
      {"+", std::nullopt}, {"-", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt},
      {"+-1", std::nullopt}, {"1e3", std::nullopt}, {"\xef\xbc\x91", std::nullopt},  // a full-width 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parse_i64(c.in), c.out);
  }
}

}  // namespace
}  // namespace quarndesk::state
