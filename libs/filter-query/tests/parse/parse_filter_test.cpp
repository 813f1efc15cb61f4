/*
 * Runs filter text through the parser at three levels and checks what comes out. parse_filter
 * trims the text, parses it and gives a list of conditions and a list of terms, with any failure
 * as a finished message. parse_text gives a structured error instead, holding a position, what was
 * expected and what was found. parse works on a parser object and also gives the range that the
 * expression covers. The tests share no state, and the tables label each failure with the row's
 * name or text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_query/parse.h"

namespace {

using filter_query::FilterCondition;
using filter_query::ParsedFilter;

// A condition is written as field, operator and value, all text. Conditions and terms go to
// separate lists, so a row fixes the order within each list but not how the two interleave: b:1 x
// a:2 y gives conditions b, a and terms x, y.
struct Case {
  const char* name;
  std::string text;
  std::vector<FilterCondition> conditions;
  std::vector<std::string> terms;
};

// The flat result drops the logic: "a or b" and "a && !b" both leave just the terms a and b.
// Unquoted numbers come back in a normal form, 1e3 as 1000 and 007 as 7, while quotes keep '007'
// as typed. A field left without a value, as in "a:", parses but adds neither a condition nor a
// term.
TEST(ParseFilter, ConditionsAndTerms) {
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"blank", "   ", {}, {}},
      {"ideographic space only", "\xE3\x80\x80", {}, {}},
      {"two words", "foo bar", {}, {"foo", "bar"}},
      {"or keeps both words", "a or b", {}, {"a", "b"}},
      {"and-not keeps both words", "a && !b", {}, {"a", "b"}},
      {"not a", "not a", {}, {"a"}},
      {"bang a", "!a", {}, {"a"}},
      {"field lower-cased, value not", "Symbol:ABC", {{"symbol", ":", "ABC"}}, {}},
      {"spaced comparison", "price >= 10", {{"price", ">=", "10"}}, {}},
      {"exponent number", "price>=1e3", {{"price", ">=", "1000"}}, {}},
      {"leading zeros", "qty=007", {{"qty", "=", "7"}}, {}},
      {"trailing zero", "x=1.50", {{"x", "=", "1.5"}}, {}},
      {"quoted keeps text", "qty='007'", {{"qty", "=", "007"}}, {}},
      {"colon inside value", "time:12:30", {{"time", ":", "12:30"}}, {}},
      {"double equals", "a==b", {{"a", "=", "b"}}, {}},
      {"not equal", "side!=buy", {{"side", "!=", "buy"}}, {}},
      {"in list", "status IN (open, done)", {{"status", "in", "open,done"}}, {}},
      {"empty not-in list", "status NOT IN ()", {{"status", "not in", ""}}, {}},
      {"list of words", "x IN (true,1)", {{"x", "in", "true,1"}}, {}},
      {"trailing comma in list", "x IN (a,)", {{"x", "in", "a"}}, {}},
      {"like", "name LIKE foo", {{"name", "like", "foo"}}, {}},
      {"not like", "name NOT LIKE foo", {{"name", "not like", "foo"}}, {}},
      {"lower-case like is a word", "name like foo", {}, {"name", "like", "foo"}},
      {"like at the end", "a LIKE", {}, {"a", "LIKE"}},
      {"in without a list", "a IN b", {}, {"a", "IN", "b"}},
      {"NOT without LIKE reads as not", "a NOT b", {}, {"a", "b"}},
      {"colon at the end", "a:", {}, {}},
      {"operator at the end", "a >=", {}, {}},
      {"trailing or", "a or", {}, {"a"}},
      {"trailing and", "a and", {}, {"a"}},
      {"unterminated quote", "'a b", {}, {"a b"}},
      {"escape in quotes", "'a\\tb'", {}, {"a\tb"}},
      {"escaped quote", "\"a\\\"b\"", {}, {"a\"b"}},
      {"backslash at the end", "'a\\", {}, {"a"}},
      {"null true false", "a=null b=TRUE c=false", {{"a", "=", "null"}, {"b", "=", "true"}, {"c", "=", "false"}}, {}},
      {"negative zero and infinities", "a=-0 b=inf c=NaN", {{"a", "=", "-0"}, {"b", "=", "inf"}, {"c", "=", "NaN"}}, {}},
      {"small number in plain form", "a=0.0001", {{"a", "=", "0.0001"}}, {}},
      {"single ampersand belongs to the word", "a&b", {}, {"a&b"}},
      {"unicode field lower-cased fully", "\xC3\x89T\xC3\x89:x", {{"\xC3\xA9t\xC3\xA9", ":", "x"}}, {}},
      {"order kept", "b:1 x a:2 y", {{"b", ":", "1"}, {"a", ":", "2"}}, {"x", "y"}},
  };
  for (const auto& c : cases) {
    auto r = filter_query::parse_filter(c.text);
    // ASSERT leaves the test at the first text that fails to parse, since r then has no value to
    // read; a failed EXPECT lets the later rows run.
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(r->conditions, c.conditions) << c.name;
    EXPECT_EQ(r->terms, c.terms) << c.name;
  }
}

// pos is a byte offset from 0: in "(a) é)" the é takes bytes 4 and 5, so the stray bracket is at
// 6. At the end of input it equals the text's length. found quotes one character even where a
// whole word is in the way, so "a == or" reports 'o'.
TEST(ParseFilter, ErrorsWithPositionExpectedAndFound) {
  struct ErrCase { const char* text; size_t pos; const char* expected; const char* found; };
  const ErrCase cases[] = {
      {"(a", 2, "closing ')'", "end of input"},
      {"a)", 1, "end of input", "')'"},
      {":x", 0, "identifier or text", "':'"},
      {"a:(", 2, "value after ':'", "'('"},
      {"a == or", 5, "value after '='", "'o'"},
      {"a LIKE (x", 7, "value after 'like'", "'('"},
      {"x IN (1 2)", 8, "',' or ')'", "'2'"},
      {"x IN (1,", 8, "value", "end of input"},
      {"x IN (,", 6, "value", "','"},
      {"not", 3, "expression", "end of input"},
      {"!", 1, "expression", "end of input"},
      {")", 0, "expression", "')'"},
      {"a:!", 2, "value", "'!'"},
      {"a && || b", 5, "identifier or text", "'|'"},
      {"(a) \xC3\xA9)", 6, "end of input", "')'"},
      {"a )\xC3\xA9", 2, "end of input", "')'"},
      {"\xC3\xA9 && :", 6, "identifier or text", "':'"},
  };
  for (const auto& c : cases) {
    auto r = filter_query::parse_text(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().pos, c.pos) << c.text;
    EXPECT_EQ(r.error().expected, c.expected) << c.text;
    EXPECT_EQ(r.error().found, c.found) << c.text;
  }
}

TEST(ParseFilter, ErrorTextCountsInTheTrimmedText) {
  auto r = filter_query::parse_filter("  (a");
  ASSERT_FALSE(r.ok());
  // Trimmed, the text is "(a", two bytes long, so the error is at 2; counted with the leading
  // blanks it would be 4.
  EXPECT_EQ(r.error(), "parse error at pos 2: expected closing ')', found end of input");
  // Empty text is an error here, while parse_filter accepts it and returns two empty lists.
  auto blank = filter_query::parse_text("");
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.error().to_text(), "parse error at pos 0: expected expression, found end of input");
}

TEST(ParseFilter, InvalidBytesAreCharactersOfTheirOwn) {
  // A stray byte is one character: it never splits, never reads past the end.
  auto r = filter_query::parse_filter("a\xFF:\xC3");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->conditions.size(), 1u);
  EXPECT_EQ(r->conditions[0].field, "a\xFF");
  // C3 opens a two-byte UTF-8 character, but the text ends there, so it is taken alone.
  EXPECT_EQ(r->conditions[0].value, "\xC3");
  auto e = filter_query::parse_text(":\xFF");
  EXPECT_EQ(e.error().found, "':'");
  auto f = filter_query::parse_text("\xFF)");
  EXPECT_EQ(f.error().found, "')'");
  auto g = filter_query::parse_text(")\xFF");
  EXPECT_EQ(g.error().pos, 0u);
}

TEST(ParseFilter, FieldValueTakesTheLastConditionOnTheField) {
  auto r = filter_query::parse_filter("a:1 b:2 a:3");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(filter_query::field_value(r->conditions, "a"), "3");
  EXPECT_EQ(filter_query::field_value(r->conditions, "b"), "2");
  // Names are matched exactly and parse_filter has lower-cased them, so a lookup must use the
  // lower-case name.
  EXPECT_EQ(filter_query::field_value(r->conditions, "A"), std::nullopt);
}

TEST(ParseFilter, RangeStartsAfterLeadingWhiteSpace) {
  filter_query::FilterParser p{"  a b"};
  auto r = filter_query::parse(p);
  ASSERT_TRUE(r.ok());
  // The range is half-open: a is at byte 2 and b at 4, so end is 5. Offsets count from the start
  // of the untrimmed text.
  EXPECT_EQ(r->start, 2u);
  EXPECT_EQ(r->end, 5u);
}

}  // namespace
