/*
 * Checks the ways an outline is built: line rules for Rust and for general keywords, a heading
 * scan for Markdown, and a symbols query run on a parsed tree. The line rules need only text and
 * stand in while a grammar is not loaded; once it is loaded they are not used, even if it has no
 * symbols query. The results share one form: name, kind, row and column.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/json_state.h"
#include "highlight/outline.h"

namespace synhl::highlight {
namespace {

using ::testing::ElementsAre;
using grammar::QueryKind;
using lang::LanguageId;
using Outline = test::JsonState;

// Splits at newlines so that indices equal the row numbers of the text. The result has at least
// one entry, and a trailing newline adds an empty last one: "a\n" gives "a" and "".
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    out.emplace_back(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    if (nl == std::string_view::npos) return out;
    pos = nl + 1;
  }
}

// The column is the line's indent in characters, not the place of the name, so a tab counts as 1.
// Modifiers are skipped only when a space follows, which rules out "pub(crate)async". The word
// after const matters: "const fn limit" is a function, "const LIMIT" a constant. An impl with
// generics right after the keyword yields no symbol.
TEST(RustSymbolLine, ItemLines) {
  struct Case {
    const char* line;
    std::optional<OutlineSymbol> expected;
  };
  const Case cases[] = {
      {"    pub(crate) async fn run(x: u8) {", OutlineSymbol{"run", "fn", 0, 4}},
      {"    pub(crate)async fn run() {", std::nullopt},
      {"pub(crate", std::nullopt},
      {"extern \"C\" fn callback() {}", OutlineSymbol{"callback", "fn", 0, 0}},
      {"pub unsafe extern \"system\" fn raw()", OutlineSymbol{"raw", "fn", 0, 0}},
      {"const fn limit() -> u8", OutlineSymbol{"limit", "fn", 0, 0}},
      {"const LIMIT: u8 = 3;", OutlineSymbol{"LIMIT", "const", 0, 0}},
      {"impl<T> Foo<T> {", std::nullopt},
      {"impl Foo {", OutlineSymbol{"Foo", "impl", 0, 0}},
      {"\tpub struct Über {", OutlineSymbol{"Über", "struct", 0, 1}},
      {"macro_rules! quick {", OutlineSymbol{"quick", "macro", 0, 0}},
      {"pub mod  net;", OutlineSymbol{"net", "mod", 0, 0}},
      {"let x = 1;", std::nullopt},
      {"fn", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rust_symbol_line(c.line, 0), c.expected) << c.line;
}

// The row is passed through unchanged and "function" is reported as "fn". Spacing is stricter than
// in the Rust rules, where "pub mod  net" with two spaces is accepted. Identifiers may hold
// non-ASCII letters and stop at the first other character.
TEST(GenericSymbolLine, Keywords) {
  EXPECT_EQ(generic_symbol_line("  function go() {", 7), (OutlineSymbol{"go", "fn", 7, 2}));
  EXPECT_EQ(generic_symbol_line("class A_1:", 0), (OutlineSymbol{"A_1", "class", 0, 0}));
  EXPECT_EQ(generic_symbol_line("struct  S", 0), std::nullopt);  // two spaces: empty name
  EXPECT_EQ(generic_symbol_line("fn", 0), std::nullopt);
  EXPECT_EQ(leading_identifier("ab_9ü-x"), "ab_9ü");
  EXPECT_EQ(leading_identifier("<T>"), "");
}

// An underlined heading is reported on its text row, not on the underline. "==" is too short to
// make "Other" a heading, "#x" lacks the space, seven marks are too many, and lines inside the
// fence are ignored.
TEST(MarkdownOutline, Headings) {
  const std::vector<std::string> lines = {
      "## Setup ##", "#x", "Intro", "===", "Other", "==", "```", "# not a heading", "```", "  ### Deep", "Part", "---",
      "####### seven"};
  EXPECT_THAT(outline_symbols(LanguageId::Markdown, lines, lines.size()),
              ElementsAre(OutlineSymbol{"Setup", "h2", 0, 0}, OutlineSymbol{"Intro", "h1", 2, 0},
                          OutlineSymbol{"Deep", "h3", 9, 2}, OutlineSymbol{"Part", "h2", 10, 0}));
  // The last argument limits how many lines are read, so only the first heading is found.
  EXPECT_THAT(outline_symbols(LanguageId::Markdown, lines, 1), ElementsAre(OutlineSymbol{"Setup", "h2", 0, 0}));
}

// The same two lines are given to both languages. Python's grammar is not loaded here, so the
// keyword rules apply; for Json they must not, or "a" and "B" would appear.
TEST_F(Outline, LineRulesOnlyWhileTheGrammarIsNotLoaded) {
  const std::vector<std::string> lines = {"function a() {}", "class B {}"};
  EXPECT_THAT(outline_symbols(LanguageId::Python, lines, 2),
              ElementsAre(OutlineSymbol{"a", "fn", 0, 0}, OutlineSymbol{"B", "class", 1, 0}));
  EXPECT_TRUE(outline_symbols(LanguageId::Json, lines, 2).empty());  // json is loaded
  // A loaded grammar without a symbols query: empty.
  const SyntaxState s = state("{\"a\": 1}", {});
  EXPECT_TRUE(s.symbols({"{\"a\": 1}"}, 1).empty());
}

// The last part of the capture name becomes the kind. The key pattern stands in the query twice on
// purpose, to produce the duplicates that must be dropped. On row 1 "b" is at byte 10 but
// character 9.
TEST_F(Outline, SymbolsQuery) {
  const std::string text = "{\n  \"\xC3\xA9\": {\"b\": 1},\n  \"c\":   \"# d #\"\n}";
  const SyntaxState s = state(text, {{QueryKind::Symbols,
                                      "(pair key: (string (string_content) @symbol.key))\n"
                                      "(pair key: (string (string_content) @symbol.key))\n"
                                      "(pair value: (string (string_content) @symbol.value))\n"}});
  // The lines are passed apart from the parsed text and serve to turn byte columns into character
  // columns. With a count of 2, row 2 has no line to measure, so its symbol is kept with column 0.
  const std::vector<std::string> lines = lines_of(text);
  // Duplicates go; only trailing "#" are removed; columns count characters of the given lines.
  EXPECT_THAT(s.symbols(lines, lines.size()),
              ElementsAre(OutlineSymbol{"\xC3\xA9", "key", 1, 3}, OutlineSymbol{"b", "key", 1, 9},
                          OutlineSymbol{"c", "key", 2, 3}, OutlineSymbol{"# d", "value", 2, 10}));
  // Rows past the given count get column 0.
  EXPECT_EQ(s.symbols(lines, 2).back(), (OutlineSymbol{"# d", "value", 2, 0}));
}

}  // namespace
}  // namespace synhl::highlight
