// The byte-level recognisers of ParseInput: what each takes, and the shape of each failure.
#include <gtest/gtest.h>

#include <string>

#include "parse/input.h"

namespace {

using namespace libdiag::parse;

// Drives the low-level recognisers one at a time and checks the value, the new position, or the
// error they give. A ParseInput carries its position from call to call, so the result of one
// recogniser decides where the next starts. This helper builds an input already advanced by pos
// bytes, and expect_error compares the parts of a failure. At this level the found text is usually
// shown in single quotes, unlike the bare text in statement errors.
ParseInput at(std::string_view text, size_t pos) {
  ParseInput in(text);
  // Move by the recognisers themselves: expect_literal over the prefix.
  if (pos) {
    // The check is non-fatal because this function returns a value, and fatal gtest assertions
    // work only in functions returning void.
    EXPECT_TRUE(in.expect_literal(text.substr(0, pos)).ok());
  }
  return in;
}

void expect_error(const ParseError& e, const char* expected, const std::string& found, size_t byte, const char* name) {
  EXPECT_EQ(e.expected, expected) << name;
  EXPECT_EQ(e.found, found) << name;
  EXPECT_EQ(e.byte, byte) << name;
}

TEST(DiagParseRecognisers, Failures) {
  struct Case {
    const char* name;
    std::string text;
    size_t pos;
    int op;  // 0 peek_byte 1 peek_is_space 2 expect_whitespace 3 expect_space_or_tab 4 expect_newline 5 identifier
    const char* expected;
    std::string found;
    size_t byte;
  };
  // Running out of text is reported as a missing "character" by the peeks and by identifier, but
  // as a missing "newline" by expect_newline. Control bytes appear raw between the quotes, not
  // escaped.
  const Case cases[] = {
      {"peek_at_end", "ab", 2, 0, "character", "end of input", 2},
      {"is_space_at_end", "", 0, 1, "character", "end of input", 0},
      {"whitespace_missing", "ab", 1, 2, "whitespace", "'b'", 1},
      {"space_or_tab_missing", "a\nb", 1, 3, "space or tab", "'\n'", 1},
      {"newline_lone_cr", "a\rb", 1, 4, "newline", "'\r'", 1},
      {"newline_at_end", "a", 1, 4, "newline", "end of input", 1},
      {"identifier_digit", "9a", 0, 5, "identifier", "'9'", 0},
      {"identifier_underscore_cannot_start", "_a", 0, 5, "identifier", "'_'", 0},
      {"identifier_at_end", "x", 1, 5, "character", "end of input", 1},
      // A byte shows as the character of the same value: 0xE9 is 'é'.
      {"byte_as_latin1_character", "\xE9", 0, 5, "identifier", "'\xC3\xA9'", 0},
  };
  for (const Case& c : cases) {
    // A fresh input per row keeps one row's position from reaching the next.
    ParseInput in = at(c.text, c.pos);
    // The recognisers return different result types, so they are called through a switch. A new op
    // number needs its own case here, or its row would compare nothing.
    switch (c.op) {
      case 0: expect_error(in.peek_byte().error(), c.expected, c.found, c.byte, c.name); break;
      case 1: expect_error(in.peek_is_space().error(), c.expected, c.found, c.byte, c.name); break;
      case 2: expect_error(in.expect_whitespace().error(), c.expected, c.found, c.byte, c.name); break;
      case 3: expect_error(in.expect_space_or_tab().error(), c.expected, c.found, c.byte, c.name); break;
      case 4: expect_error(in.expect_newline().error(), c.expected, c.found, c.byte, c.name); break;
      case 5: expect_error(in.identifier().error(), c.expected, c.found, c.byte, c.name); break;
    }
  }
}

// One input is consumed from front to back, so the order of these calls matters and each offset
// builds on the ones before. The four leading blanks end at 4 and the identifier at 8.
TEST(DiagParseRecognisers, Successes) {
  ParseInput in(" \t\r\nab_1-x\r\n  -42 \r\n");
  EXPECT_TRUE(*in.peek_is_space());
  ASSERT_TRUE(in.expect_whitespace().ok());
  EXPECT_EQ(in.pos(), 4u);
  auto id = in.identifier();
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(id->text, "ab_1");  // '-' does not continue this identifier
  EXPECT_EQ(id->end, 8u);
  // Looking ahead does not move the position: rest_of_line still returns the same "-x" afterwards.
  EXPECT_TRUE(in.looking_at("-x"));
  EXPECT_EQ(in.rest_of_line(), "-x");
  // The line ending is consumed with the rest of the line: two bytes of text from 8, then CR and
  // LF, reach 12.
  EXPECT_EQ(in.pos(), 12u);
  ASSERT_TRUE(in.expect_space_or_tab().ok());
  auto n = in.integer();
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->value, -42);
  EXPECT_EQ(n->start, 14u);
  EXPECT_EQ(n->end, 17u);
  in.skip_whitespace();
  EXPECT_TRUE(in.at_end());
}

// The returned text is trimmed on both sides, yet the position moves past the trailing space and
// stops on the CR at byte 3, since only LF or CRLF ends a line here.
TEST(DiagParseRecognisers, RestOfLineLeavesALoneCarriageReturn) {
  ParseInput in(" a \rb");
  EXPECT_EQ(in.rest_of_line(), "a");
  EXPECT_EQ(in.pos(), 3u);
}

// The minimum has a magnitude one above INT64_MAX, so it must not be parsed as a positive number
// and then negated. Out-of-range numbers are quoted whole. "-x" is reported at the start of the
// number, byte 0, while a lone minus is reported at the end of input, byte 1.
TEST(DiagParseRecognisers, Integer) {
  const struct {
    const char* name;
    const char* text;
    bool ok;
    int64_t value;
    const char* expected;
    std::string found;
    size_t byte;
  } cases[] = {
      {"max", "9223372036854775807", true, INT64_MAX, "", "", 0},
      {"min", "-9223372036854775808", true, INT64_MIN, "", "", 0},
      {"overflow", "9223372036854775808", false, 0, "valid integer", "'9223372036854775808'", 0},
      {"negative_overflow", "-9223372036854775809", false, 0, "valid integer", "'-9223372036854775809'", 0},
      {"letter_after_minus", "-x", false, 0, "digit", "'x'", 0},
      {"minus_at_end", "-", false, 0, "character", "end of input", 1},
      {"empty", "", false, 0, "character", "end of input", 0},
  };
  for (const auto& c : cases) {
    ParseInput in(c.text);
    auto n = in.integer();
    ASSERT_EQ(n.ok(), c.ok) << c.name;
    if (c.ok) EXPECT_EQ(n->value, c.value) << c.name;
    else expect_error(n.error(), c.expected, c.found, c.byte, c.name);
  }
}

// On a mismatch the found text is as many bytes as the literal has, or fewer if the text ends
// first. When that cut is not valid UTF-8 the quotes stay empty.
TEST(DiagParseRecognisers, ExpectLiteral) {
  ParseInput in("abc");
  auto miss = in.expect_literal("abd");
  expect_error(miss.error(), "'abd'", "'abc'", 0, "mismatch");
  auto shorter = ParseInput("ab").expect_literal("abc");
  expect_error(shorter.error(), "'abc'", "'ab'", 0, "text_ends_first");
  auto broken = ParseInput("\xE2\x82x").expect_literal("ab");
  expect_error(broken.error(), "'ab'", "''", 0, "invalid_bytes_show_empty");
  ParseInput end("a");
  ASSERT_TRUE(end.expect_literal("a").ok());
  expect_error(end.expect_literal("b").error(), "'b'", "end of input", 1, "at_end");
  // This succeeds because the failed attempt above left the position at 0.
  EXPECT_EQ(*in.expect_literal("ab"), "ab");
  EXPECT_EQ(in.pos(), 2u);
}

// The end is exclusive and the start must lie inside the text, so an empty range passes at 1 but
// fails at 3, the length of "abc".
TEST(DiagParseRecognisers, SliceRange) {
  ParseInput in("abc");
  EXPECT_EQ(*in.slice_range(0, 3), "abc");
  EXPECT_EQ(*in.slice_range(1, 1), "");
  expect_error(in.slice_range(3, 3).error(), "valid range", "start=3, end=3", 3, "start_at_end");
  expect_error(in.slice_range(1, 4).error(), "valid range", "start=1, end=4", 1, "end_past_text");
}

// Misuse by the caller aborts instead of returning an error. The é fills bytes 1 and 2, so
// starting at 2 cuts it in half; the reversed range (2, 1) has the same bad start, which shows
// that the order is checked first.
TEST(DiagParseRecognisersDeath, SliceRangeCallerErrors) {
  ParseInput in("a\xC3\xA9");
  EXPECT_DEATH((void)in.slice_range(2, 1), "end before start");
  EXPECT_DEATH((void)in.slice_range(2, 3), "Invalid utf8");
}

}  // namespace
