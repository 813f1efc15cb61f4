#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace {

TEST(WhiteSpace, ExactlyTheTwentyFiveCodePoints) {
  int count = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += base::is_white_space(c);
  EXPECT_EQ(count, 25);
  // Look-alikes that are not White_Space.
  for (char32_t c : {char32_t{0x200B}, char32_t{0xFEFF}, char32_t{0x180E}, char32_t{0x1C}})
    EXPECT_FALSE(base::is_white_space(c)) << static_cast<uint32_t>(c);
}

TEST(WhiteSpace, TrimBothEnds) {
  struct Case { const char* name; std::string in; std::string out; };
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

// A cut mark is recognised only whole and only at the very end, as cut_mark writes it.
TEST(CutMark, TrailingMarkIsFoundOnlyWholeAndAtTheEnd) {
  const std::string mark = "\u2026 [cut from 1048576 bytes]";
  struct Case {
    const char* name;
    std::string text;
    size_t mark_bytes;
  };
  const Case cases[] = {
      {"after a head", "HTTP 500: boom" + mark, mark.size()},
      {"alone", mark, mark.size()},
      {"largest size", "x\u2026 [cut from 18446744073709551615 bytes]", 41},
      {"no digits", "x\u2026 [cut from  bytes]", 0},
      {"a letter among the digits", "x\u2026 [cut from 10a4 bytes]", 0},
      {"more digits than any size", "x\u2026 [cut from 123456789012345678901 bytes]", 0},
      {"text after it", "x" + mark + " ", 0},
      {"no ellipsis", "x [cut from 5 bytes]", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(base::trailing_cut_mark(c.text), c.mark_bytes) << c.name;
  EXPECT_EQ(base::trailing_cut_mark("head" + base::cut_mark(7)), base::cut_mark(7).size());
}

}  // namespace
