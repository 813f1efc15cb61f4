// The shared statement pieces: comments, labels, dotted names, keywords and line reading.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "parse/input.h"
#include "parse/statement.h"

namespace {

using namespace libdiag::parse;

// Calls the helpers shared by the statement readers directly, without parsing a whole diagram. The
// text helpers cut comments, clean labels, find colons and split names, and they must agree on
// what counts as quoted. The last tests cover line reading, where a line is first looked at and
// then consumed as a separate step.
TEST(DiagParseStatement, StripComment) {
  const struct {
    const char* line;
    const char* kept;
  } cases[] = {
      {"A # x", "A "},
      {"A // x", "A "},
      {"A / B", "A / B"},
      {"A: \"#1\" # x", "A: \"#1\" "},
      {"A: \"// no\" // yes", "A: \"// no\" "},
      {"A: \"open # still quoted", "A: \"open # still quoted"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_comment(c.line), c.kept) << c.line;
}

// Quotes are removed only as a pair, and only quoted text turns a backslash and n into a line
// break. There is no escape for the backslash itself: in two backslashes and n, the first stays
// and the second forms the break.
TEST(DiagParseStatement, LabelText) {
  const struct {
    const char* name;
    const char* text;
    const char* label;
  } cases[] = {
      {"quoted_with_line_break", " \"Hello\\nWorld\" ", "Hello\nWorld"},
      {"unquoted_keeps_backslash_n", "Hello\\nWorld", "Hello\\nWorld"},
      {"single_quote_char_unchanged", "\"", "\""},
      {"empty_quotes", "\"\"", ""},
      {"unpaired_quote_stays", "\"abc", "\"abc"},
      {"other_escapes_untouched", "\"a\\tb\\\\n\"", "a\\tb\\\n"},
      {"unicode_space_trimmed", "\xE3\x80\x80x\xC2\xA0", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(label_text(c.text), c.label) << c.name;
}

TEST(DiagParseStatement, FirstColonOutsideQuotes) {
  EXPECT_EQ(first_colon("a: b"), 1u);
  EXPECT_EQ(first_colon("\"a:b\": c"), 5u);
  EXPECT_EQ(first_colon("\"a:b\""), std::nullopt);
}

// A dot is taken only if a name follows it; otherwise the cursor goes back to just after the last
// part, so "a. 9" ends at 1.
TEST(DiagParseStatement, DottedName) {
  const struct {
    const char* text;
    std::optional<std::string> name;
    size_t pos;
  } cases[] = {
      {"a . b.c x", "a.b.c", 7},
      {"a. 9", "a", 1},
      {"a.", "a", 1},
      {"9", std::nullopt, 0},
      {"a\t.\tb", "a.b", 5},
  };
  for (const auto& c : cases) {
    parser::Cursor cur(c.text, 0);
    EXPECT_EQ(dotted_name(cur), c.name) << c.text;
    EXPECT_EQ(cur.pos, c.pos) << c.text;
  }
}

// The keyword must not run on into a longer name, which rules out letters and dashes after it.
TEST(DiagParseStatement, Keyword) {
  const struct {
    const char* text;
    bool match;
  } cases[] = {{"loop", true}, {"loop {", true}, {"loop\"x\"{", true}, {"loop:x", true},
               {"loop{", true}, {"loops {", false}, {"loop-x {", false}, {"Loop {", false}};
  for (const auto& c : cases) EXPECT_EQ(starts_with_keyword(c.text, "loop"), c.match) << c.text;
}

TEST(DiagParseStatement, NameList) {
  EXPECT_EQ(name_list("B, A, , C"), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_TRUE(name_list("  ").empty());
}

TEST(DiagParseInput, LinesEndAtLfCrlfAndLoneCr) {
  ParseInput in("a\r\nb\rc\nd");
  std::vector<std::pair<std::string, size_t>> got;
  while (!in.at_end()) {
    auto line = in.next_line();
    ASSERT_TRUE(line.ok());
    got.emplace_back(std::string(line->text), line->start);
    // next_line does not advance by itself, so without this step the loop would read the first
    // line forever.
    in.consume(*line);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, size_t>>{{"a", 0}, {"b", 3}, {"c", 5}, {"d", 7}}));
  auto end = in.next_line();
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(end->text, "");
  EXPECT_EQ(end->start, 8u);
}

// The empty line, the comment and the tab line take 1, 6 and 2 bytes, so "A" is at 9.
TEST(DiagParseInput, SkipBlankLinesStopsAtAStatement) {
  ParseInput in("\n  # c\n\t\nA\n");
  ASSERT_TRUE(in.skip_blank_lines().ok());
  EXPECT_EQ(in.pos(), 9u);
}

}  // namespace
