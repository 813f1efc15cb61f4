/*
 * Checks which code points count as white space and that trimming strips them from either end of
 * UTF-8 text, while inner spaces and malformed bytes stay.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace {

TEST(WhiteSpace, ExactlyTheTwentyFiveCodePoints) {
  int count = 0;
  // Each true adds 1. The range also covers the surrogates, so the predicate must answer for them
  // too.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += base::is_white_space(c);
  EXPECT_EQ(count, 25);
  // Look-alikes that are not White_Space.
  for (char32_t c : {char32_t{0x200B}, char32_t{0xFEFF}, char32_t{0x180E}, char32_t{0x1C}})
    EXPECT_FALSE(base::is_white_space(c)) << static_cast<uint32_t>(c);
}

TEST(WhiteSpace, TrimBothEnds) {
  struct Case { const char* name; std::string in; std::string out; };
  // A hex escape takes every hex digit after it, so "42" stands in its own literal; x is no hex
  // digit and can follow \x85 directly.
  const Case cases[] = {
      {"empty", "", ""},
      {"only spaces", " \t\n\r ", ""},
      {"ascii around", "  42 ", "42"},
      {"inner kept", " a b ", "a b"},
      {"no-break space and ideographic", "\xC2\xA0" "42" "\xE3\x80\x80", "42"},
      {"next line U+0085", "\xC2\x85x\xC2\x85", "x"},
      {"line separator U+2028", "\xE2\x80\xA8x", "x"},
      {"vertical tab and form feed", "\x0B\x0Cx\x0B", "x"},
      {"zero width space is not trimmed", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"invalid byte stops trimming", " \xFF ", "\xFF"},
      {"lone continuation after space", "x \x85", "x \x85"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::trim_white_space(c.in), c.out) << c.name;
  EXPECT_EQ(base::trim_white_space_start("  a  "), "a  ");
  EXPECT_EQ(base::trim_white_space_end("  a  "), "  a");
}

}  // namespace
