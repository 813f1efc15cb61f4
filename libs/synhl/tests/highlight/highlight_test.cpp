#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/grammar_fixture.h"
#include "../common/json_state.h"
#include "synhl/grammar/registry.h"
#include "highlight/pieces.h"
#include "synhl/highlight.h"

namespace synhl::highlight {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using lang::LanguageId;

const HighlightStyle kPlain{};
HighlightStyle style(const char* capture) { return style_for_capture(capture, true); }

// A window line's runs or a list of spans.
template <class Spans>
std::vector<std::pair<std::string, HighlightStyle>> runs(const Spans& spans) {
  std::vector<std::pair<std::string, HighlightStyle>> out;
  for (const StyledSpan& s : spans) out.emplace_back(std::string(s.text), s.style);
  return out;
}

class Highlight : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    set_dark(true);
    ASSERT_TRUE(test::have_fixture("json")) << "test grammars missing: run scripts/setup";
    ASSERT_TRUE(test::have_fixture("markdown")) << "test grammars missing: run scripts/setup";
    write(home() / "grammars.toml", test::test_grammar_manifest());
    ASSERT_TRUE(grammar::seed());
  }
  SyntaxState json_state(std::string_view text) {
    EXPECT_TRUE(grammar::finish_blocking_load(LanguageId::Json));
    SyntaxState s(LanguageId::Json);
    s.set_text(text);
    return s;
  }
};

TEST_F(Highlight, WindowsOfLines) {
  const SyntaxState s = json_state("{\n  \"a\": 1,\n\n  \"b\": [true, null]\n}");
  ASSERT_TRUE(s.tree());
  EXPECT_EQ(s.highlight_lines(2, 100).size(), 3u);
  EXPECT_TRUE(s.highlight_lines(5, 3).empty());
  EXPECT_TRUE(s.highlight_lines(7, 3).empty());
  EXPECT_EQ(s.highlight_lines(1, std::numeric_limits<std::size_t>::max()).size(), 4u);  // no overflow
  const Lines lines = s.highlight_lines(0, 10);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[2].empty());  // an empty line with a tree has no runs
  EXPECT_THAT(runs(lines[1]),
              ElementsAre(std::pair{std::string("  "), kPlain}, std::pair{std::string("\"a\""), style("property")},
                          std::pair{std::string(":"), style("punctuation.delimiter")}, std::pair{std::string(" "), kPlain},
                          std::pair{std::string("1"), style("number")},
                          std::pair{std::string(","), style("punctuation.delimiter")}));
  EXPECT_THAT(runs(lines[3])[5], (std::pair{std::string("true"), style("boolean")}));
  // Every line's runs tile it exactly.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string joined;
    for (const StyledSpan& span : lines[i]) joined += span.text;
    EXPECT_EQ(joined, s.line_text(i));
  }
  EXPECT_TRUE(SyntaxState(LanguageId::Json).highlight_lines(0, 10).empty());  // empty text
}

TEST_F(Highlight, MultiLineCapturesArePiecesWithoutLineFeeds) {
  const SyntaxState s = json_state("/* a\nb\nc */\n[1]");
  const Lines lines = s.highlight_lines(0, 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(runs(lines[0]), ElementsAre(std::pair{std::string("/* a"), style("comment")}));
  EXPECT_THAT(runs(lines[1]), ElementsAre(std::pair{std::string("b"), style("comment")}));
  EXPECT_THAT(runs(lines[2]), ElementsAre(std::pair{std::string("c */"), style("comment")}));
  // A window starting inside the comment still gets its piece.
  EXPECT_THAT(runs(s.highlight_lines(1, 1)[0]), ElementsAre(std::pair{std::string("b"), style("comment")}));
}

TEST_F(Highlight, CarriageReturnStaysInTheLine) {
  const SyntaxState s = json_state("[1,\r\n2]");
  EXPECT_EQ(s.line_text(0), "[1,\r");
  std::string joined;
  const Lines lines = s.highlight_lines(0, 1);
  for (const StyledSpan& span : lines[0]) joined += span.text;
  EXPECT_EQ(joined, "[1,\r");
  EXPECT_EQ(line_starts("a\nb\n"), (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_EQ(line_starts(""), (std::vector<std::uint64_t>{0}));
}

TEST_F(Highlight, WithoutAGrammarLinesArePlain) {
  SyntaxState s(LanguageId::Json);  // not loaded, registry not started: no parser
  EXPECT_FALSE(s.has_parser());
  s.set_text("[1]\n\nx");
  const Lines lines = s.highlight_lines(0, 5);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(runs(lines[1]), ElementsAre(std::pair{std::string(""), kPlain}));
  EXPECT_THAT(runs(lines[2]), ElementsAre(std::pair{std::string("x"), kPlain}));
  // The grammar arrives later.
  EXPECT_FALSE(s.install_loaded_grammar());
  ASSERT_TRUE(grammar::finish_blocking_load(LanguageId::Json));
  EXPECT_TRUE(s.install_loaded_grammar());
  EXPECT_FALSE(s.install_loaded_grammar());
  EXPECT_FALSE(s.tree());
  s.set_text("[1]");
  EXPECT_TRUE(s.tree());

  SyntaxState csv(LanguageId::Csv);
  csv.set_text("a,b\nc,d");
  EXPECT_EQ(csv.text(), "");
  EXPECT_EQ(csv.line_starts(), (std::vector<std::uint64_t>{0}));
}

TEST_F(Highlight, EditsAreCheckedThenParsedIncrementally) {
  SyntaxState empty(LanguageId::Json);
  EXPECT_FALSE(empty.apply_edit(TSInputEdit{0, 0, 1, {}, {}, {}}, "x"));
  EXPECT_EQ(empty.text(), "");

  SyntaxState s = json_state("[1, 2]\n[\"é\"]");
  const std::string before = s.text();
  struct Bad {
    std::uint32_t start, old_end, new_end;
    const char* text;
  };
  const Bad bad[] = {
      {5, 4, 5, ""},            // start after old end
      {0, 99, 1, "x"},          // past the end
      {10, 10, 11, "x"},        // inside the two bytes of "é"
      {4, 5, 7, "x"},           // new end is not start + length
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(s.apply_edit(TSInputEdit{b.start, b.old_end, b.new_end, {}, {}, {}}, b.text)) << b.start;
    EXPECT_EQ(s.text(), before);
  }
  ASSERT_TRUE(s.apply_edit(TSInputEdit{4, 5, 7, {}, {}, {}}, "\"x\""));
  EXPECT_EQ(s.text(), "[1, \"x\"]\n[\"é\"]");
  EXPECT_FALSE(s.parse_error());
  EXPECT_THAT(runs(s.highlight_lines(0, 1)[0])[4], (std::pair{std::string("\"x\""), style("string")}));
  ASSERT_TRUE(s.apply_edit(TSInputEdit{0, 1, 0, {}, {}, {}}, ""));
  EXPECT_EQ(s.parse_error(), "syntax tree contains errors");
}

TEST_F(Highlight, DebugFormat) {
  SyntaxState s = json_state("[1,");
  EXPECT_EQ(s.debug_string(),
            "SyntaxState { mode: Json, has_parser: true, has_tree: true, has_highlight_query: true, "
            "has_textobject_query: false, has_symbol_query: false, has_locals_query: false, has_injection_query: false, "
            "has_indent_query: false, source_len: 3, parse_error: Some(\"syntax tree contains errors\") }");
  EXPECT_EQ(SyntaxState().debug_string(),
            "SyntaxState { mode: Plain, has_parser: false, has_tree: false, has_highlight_query: false, "
            "has_textobject_query: false, has_symbol_query: false, has_locals_query: false, has_injection_query: false, "
            "has_indent_query: false, source_len: 0, parse_error: None }");
}

TEST_F(Highlight, SlowOperationsAreLoggedWithAnInjectedClock) {
  SyntaxState s = json_state("");
  std::chrono::milliseconds step{100};
  auto now = std::chrono::steady_clock::time_point{};
  s.set_clock([&] { return now += step; });  // each call reads the clock twice: step apart
  ::testing::internal::CaptureStderr();
  s.set_text("[1,\n 2,\n 33333333333333333333333333333333]");  // 42 bytes, 3 lines
  step = std::chrono::milliseconds(99);
  s.set_text("[1,\n 2,\n 33333333333333333333333333333333]");
  step = std::chrono::milliseconds(10);
  (void)s.highlight_lines(0, 60);
  step = std::chrono::milliseconds(9);
  (void)s.highlight_lines(0, 60);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\"module\":\"synhl::highlight\",\"function\":\"log_slow_parse\",\"message\":"
                             "\"slow syntax parse\",\"payload\":{\"bytes\":\"42\",\"elapsed\":\"100ms\",\"lines\":\"3\","
                             "\"mode.name\":\"json\",\"parsed_tree\":\"true\"}"));
  EXPECT_THAT(err, HasSubstr("\"function\":\"log_slow_highlight\",\"message\":\"slow syntax highlight\",\"payload\":"
                             "{\"elapsed\":\"10ms\",\"first_line\":\"1\",\"height\":\"60\",\"mode.name\":\"json\","
                             "\"tree_sitter\":\"true\"}"));
  EXPECT_EQ(err.find("99ms"), std::string::npos);
  EXPECT_EQ(err.find("9ms"), std::string::npos);
}

TEST_F(Highlight, MarkdownHeadings) {
  ASSERT_TRUE(grammar::finish_blocking_load(LanguageId::Markdown));
  SyntaxState s(LanguageId::Markdown);
  s.set_text("# Title\n\nSome text.\n");
  EXPECT_THAT(runs(s.highlight_lines(0, 1)[0]),
              ElementsAre(std::pair{std::string("#"), style("punctuation.special")}, std::pair{std::string(" "), kPlain},
                          std::pair{std::string("Title"), style("text.title")}));
}

TEST_F(Highlight, SeededQueriesCompileAgainstTheirGrammars) {
  for (const char* name : {"json", "markdown", "markdown_inline"}) {
    ASSERT_FALSE(grammar::load(name)) << name;
    const lang::LanguageId id = *lang::from_name(name);
    const TSLanguage* language = grammar::get(id)->language;
    int compiled = 0;
    for (const grammar::SeedFile& f : grammar::seed_files()) {
      if (!f.path.starts_with(std::string(name) + "/")) continue;
      base::Result<Query> q = Query::compile(language, f.text);
      EXPECT_TRUE(q) << f.path << ": " << (q ? "" : q.error());
      ++compiled;
    }
    EXPECT_GT(compiled, 0) << name;
  }
}

TEST(FlattenLine, PrioritiesAndOrder) {
  auto span = [](std::uint64_t a, std::uint64_t b, const char* name) {
    return CaptureSpan{a, b, capture_priority(name), style_for_capture(name, true)};
  };
  // A keyword inside a string shows the string (runs are not merged).
  EXPECT_THAT(runs(flatten_line("\"if x\"", {span(0, 6, "string"), span(1, 3, "keyword")})),
              ElementsAre(std::pair{std::string("\""), style("string")}, std::pair{std::string("if"), style("string")},
                          std::pair{std::string(" x\""), style("string")}));
  // A variable loses to any other capture but "none".
  EXPECT_THAT(runs(flatten_line("ab", {span(0, 2, "type"), span(0, 2, "variable")})),
              ElementsAre(std::pair{std::string("ab"), style("type")}));
  EXPECT_THAT(runs(flatten_line("ab", {span(0, 2, "variable"), span(0, 2, "none")})),
              ElementsAre(std::pair{std::string("ab"), style("variable")}));
  // Equal priorities: the later one wins.
  EXPECT_THAT(runs(flatten_line("ab", {span(0, 2, "function"), span(0, 2, "keyword")})),
              ElementsAre(std::pair{std::string("ab"), style("keyword")}));
  // Uncovered gaps are plain; bad pieces are ignored.
  EXPECT_THAT(runs(flatten_line("abcd", {span(1, 2, "number"), span(3, 9, "string"), span(2, 2, "string")})),
              ElementsAre(std::pair{std::string("a"), kPlain}, std::pair{std::string("b"), style("number")},
                          std::pair{std::string("cd"), kPlain}));
  EXPECT_TRUE(flatten_line("", {}).empty());
}

using CaptureOrder = test::JsonState;

// Whole windows are flattened line by line as the captures pass: a capture that reaches back to
// a line already passed (its pattern finished after later captures), and captures inside one
// that spans lines, still paint their lines as if every piece had been kept to the end.
TEST_F(CaptureOrder, LateAndNestedCapturesPaintTheirLines) {
  set_dark(true);
  using grammar::QueryKind;
  const SyntaxState late = state("{\"a\":\n 1,\n \"b\": 2}",
                                 {{QueryKind::Highlights, "(number) @number\n"
                                                          "(object (pair key: (string) @property)"
                                                          " (pair value: (number) @constant))\n"}});
  const Lines lines = late.highlight_lines(0, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(runs(lines[0]), ElementsAre(std::pair{std::string("{"), kPlain}, std::pair{std::string("\"a\""), style("property")},
                                          std::pair{std::string(":"), kPlain}));
  EXPECT_THAT(runs(lines[1]), ElementsAre(std::pair{std::string(" "), kPlain}, std::pair{std::string("1"), style("number")},
                                          std::pair{std::string(","), kPlain}));

  const SyntaxState nested = state("[1,\n2, [3,\n4]]\n[5]", {{QueryKind::Highlights, "(array) @punctuation\n(number) @number\n"}});
  const Lines whole = nested.highlight_lines(0, 4);
  ASSERT_EQ(whole.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs(whole[i]), runs(nested.highlight_lines(i, 1)[0])) << i;
  }
  EXPECT_THAT(runs(whole[3]), ElementsAre(std::pair{std::string("["), style("punctuation")}, std::pair{std::string("5"), style("number")},
                                          std::pair{std::string("]"), style("punctuation")}));
}

TEST(LinesRecords, RunsReadBackAsSpansOfTheirLines) {
  const std::string text = "ab cd\n\nxyz";
  const std::string_view doc = text;
  Lines lines;
  const std::uint16_t number = lines.style_id(style("number"));
  EXPECT_EQ(lines.style_id(kPlain), 0u);
  EXPECT_EQ(lines.style_id(style("number")), number);  // one id per style
  const std::uint16_t keyword = lines.style_id(style("keyword"));
  EXPECT_NE(keyword, number);
  lines.open_line(doc.substr(0, 5));
  lines.add_run(2, number);
  lines.add_run(3, 0);
  lines.add_run(5, keyword);
  lines.close_line();
  lines.open_line(doc.substr(6, 0));  // an empty line has no runs
  lines.close_line();
  lines.open_line(doc.substr(7));
  lines.add_run(3, keyword);
  lines.close_line();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(runs(lines[0]), ElementsAre(std::pair{std::string("ab"), style("number")}, std::pair{std::string(" "), kPlain},
                                          std::pair{std::string("cd"), style("keyword")}));
  EXPECT_TRUE(lines[1].empty());
  EXPECT_EQ(lines[2][0].text.data(), doc.data() + 7);  // views of the text, not copies
  // An iterator keeps what it walks: the line's runs may be a temporary.
  Lines::Runs::Iterator it = lines[0].begin();
  ++it;
  EXPECT_EQ((*it).text, " ");
  // A replaced line reads its own spans; the others are untouched.
  lines.replace(2, {StyledSpan{doc.substr(7, 1), style("string")}, StyledSpan{doc.substr(8), kPlain}});
  EXPECT_THAT(runs(lines[2]), ElementsAre(std::pair{std::string("x"), style("string")}, std::pair{std::string("yz"), kPlain}));
  EXPECT_EQ(runs(lines[0]).size(), 3u);
  std::size_t seen = 0;
  for (const Lines::Runs line : lines) seen += line.size();
  EXPECT_EQ(seen, 5u);
}

// The query cursor's work grows with the square of the tree's depth, so a highlight call looks
// no deeper than kMaxHighlightDepth levels: a million levels return like a few, the lines before
// the first node past that depth highlighted as ever, the window from it on plain.
TEST_F(Highlight, DeepNestingTurnsPlainPastTheDepthBudget) {
  // Line 0 shallow; line 1 opens the levels, line 2 closes them; line 3 closes line 0's array.
  const auto doc = [](std::size_t levels) {
    return "[true, \"s\", 1,\n" + std::string(levels, '[') + "\nnull" + std::string(levels, ']') + "\n]";
  };
  const SyntaxState shallow = json_state(doc(3));
  const SyntaxState deep = json_state(doc(1'000'000));
  ASSERT_TRUE(deep.tree());
  const Lines few = shallow.highlight_lines(0, 4);
  const Lines lines = deep.highlight_lines(0, 4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(runs(lines[0]), runs(few[0]));
  // The document and the outer array take two levels, each bracket of line 1 one more, and its
  // token one below that: the token of bracket kMaxHighlightDepth - 1 is the first too deep.
  const std::size_t highlighted = kMaxHighlightDepth - 2;
  const auto line1 = runs(lines[1]);
  ASSERT_EQ(line1.size(), highlighted + 1);
  for (std::size_t i = 0; i < highlighted; ++i) {
    ASSERT_EQ(line1[i], (std::pair{std::string("["), style("punctuation.bracket")})) << i;
  }
  EXPECT_EQ(line1.back(), (std::pair{std::string(1'000'000 - highlighted, '['), kPlain}));
  EXPECT_EQ(runs(lines[2]), (std::vector{std::pair{std::string(deep.line_text(2)), kPlain}}));
  EXPECT_EQ(runs(lines[3]), (std::vector{std::pair{std::string("]"), kPlain}}));  // after the cut
  // A window inside the deep levels is plain; one past them is highlighted as ever.
  EXPECT_EQ(runs(deep.highlight_lines(2, 1)[0]), (std::vector{std::pair{std::string(deep.line_text(2)), kPlain}}));
  EXPECT_EQ(runs(deep.highlight_lines(3, 1)[0]), runs(shallow.highlight_lines(3, 1)[0]));
  EXPECT_EQ(runs(deep.highlight_lines(3, 1)[0]), (std::vector{std::pair{std::string("]"), style("punctuation.bracket")}}));

  // The same bytes made shallow by an edit: the window is highlighted to its end again.
  SyntaxState edited = json_state(doc(1'000'000));
  (void)edited.highlight_lines(0, 4);
  const std::size_t from = edited.line_starts()[1], to = edited.text().size() - 2;
  const std::string flat = "[" + std::string(999'999, ' ') + "\nnull]" + std::string(999'999, ' ');
  ASSERT_EQ(flat.size(), to - from);
  TSInputEdit edit{};
  edit.start_byte = static_cast<uint32_t>(from);
  edit.old_end_byte = static_cast<uint32_t>(to);
  edit.new_end_byte = static_cast<uint32_t>(to);
  ASSERT_TRUE(edited.apply_edit(edit, flat));
  const Lines again = edited.highlight_lines(0, 4);
  EXPECT_EQ(runs(again[1]).front(), (std::pair{std::string("["), style("punctuation.bracket")}));
  EXPECT_EQ(runs(again[3]), (std::vector{std::pair{std::string("]"), style("punctuation.bracket")}}));
}

TEST(CapturePieces, ACaptureEndingAtALineStartLeavesThatLineAlone) {
  SyntaxState s;  // plain: the line index is all that is used
  // Plain states keep no text; build the index through a grammar-less non-plain state.
  SyntaxState t(LanguageId::Json);
  t.set_text("ab\ncd\nef");
  LinePieces lines(t.line_starts(), t.text().size(), 0, 3);
  lines.add(CaptureExtent{1, 6, 0, 2, 50, {}});  // "b\ncd\n": ends at the start of line 2
  ASSERT_EQ(lines.line(0).size(), 1u);
  EXPECT_EQ(lines.line(0)[0].start, 1u);
  EXPECT_EQ(lines.line(0)[0].end, 2u);
  ASSERT_EQ(lines.line(1).size(), 1u);
  EXPECT_EQ(lines.line(1)[0].end, 2u);
  EXPECT_TRUE(lines.line(2).empty());
  EXPECT_EQ(language_for_path("x/a.md"), LanguageId::Markdown);
}

}  // namespace
}  // namespace synhl::highlight
