// Layers over line highlighting on real grammars (json, markdown, markdown_inline): fenced
// blocks, windows that start inside a block, injections named through the fence aliases,
// nested injections and the Markdown inline pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/grammar_fixture.h"
#include "synhl/grammar/registry.h"
#include "highlight/layers.h"
#include "highlight/pieces.h"
#include "synhl/highlight.h"

namespace synhl::highlight {
namespace {

using ::testing::ElementsAre;
using lang::LanguageId;
using Run = std::pair<std::string, HighlightStyle>;

const HighlightStyle kPlain{};
HighlightStyle style(const char* capture) { return style_for_capture(capture, true); }
Run run(const char* text, const char* capture) { return {text, capture ? style(capture) : kPlain}; }

// A window line's runs or a list of spans.
template <class Spans>
std::vector<Run> runs(const Spans& spans) {
  std::vector<Run> out;
  for (const StyledSpan& s : spans) out.emplace_back(std::string(s.text), s.style);
  return out;
}

class Inject : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    set_dark(true);
    SYNHL_REQUIRE_FIXTURE("json");
    SYNHL_REQUIRE_FIXTURE("markdown");
    write(home() / "grammars.toml", test::test_grammar_manifest());
    ASSERT_TRUE(grammar::seed());
    for (LanguageId id : {LanguageId::Json, LanguageId::Markdown, LanguageId::MarkdownInline}) {
      ASSERT_TRUE(grammar::finish_blocking_load(id));
    }
  }
  // A state of `mode` whose injections query is `injections` (none: the grammar's own).
  static SyntaxState state(LanguageId mode, std::string_view text,
                           std::optional<std::string> injections = std::nullopt) {
    SyntaxState s(mode);
    if (injections) {
      grammar::GrammarHandle g = *grammar::get(mode);
      g.queries[static_cast<std::size_t>(grammar::QueryKind::Injections)] =
          injections->empty() ? std::nullopt : injections;
      s.set_language_grammar(g.language, g.queries);
    }
    s.set_text(text);
    return s;
  }
};

TEST(FenceLanguage, Labels) {
  const std::pair<const char*, std::optional<LanguageId>> cases[] = {
      {"```PYTHON", LanguageId::Python},   {"```{js}", LanguageId::JavaScript}, {"```jsonl", LanguageId::Json},
      {"  ~~~ rs extra", LanguageId::Rust}, {"```.tf,", LanguageId::Hcl},        {"~~~Dockerfile", LanguageId::Dockerfile},
      {"```text", std::nullopt},           {"```yaml", std::nullopt},           {"```", std::nullopt},
      {"```   ", std::nullopt},            {"``rust", std::nullopt},            {"rust", std::nullopt},
      {"```{}", std::nullopt},             {"\xC2\xA0```c", LanguageId::C},     {"```c\xFF", LanguageId::C},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(fence_language(line), want) << line;
}

TEST(SliceSpans, PartsInsideTheRange) {
  const HighlightStyle s = style("number");
  const std::vector<StyledSpan> spans{{"ab", kPlain}, {"cde", s}, {"f", kPlain}};
  EXPECT_THAT(runs(slice_spans(spans, 1, 4)), ElementsAre(run("b", nullptr), run("cd", "number")));
  EXPECT_THAT(runs(slice_spans(spans, 0, 6)), ElementsAre(run("ab", nullptr), run("cde", "number"), run("f", nullptr)));
  EXPECT_THAT(runs(slice_spans(spans, 2, 5)), ElementsAre(run("cde", "number")));
  EXPECT_TRUE(slice_spans(spans, 3, 3).empty());
  EXPECT_TRUE(slice_spans(spans, 6, 9).empty());
}

std::vector<Run> json_line_runs() {
  return {run("{", "punctuation.bracket"), run("\"a\"", "property"), run(":", "punctuation.delimiter"),
          run(" ", nullptr), run("1", "number"), run("}", "punctuation.bracket")};
}

// Without the grammar's injections query only the fenced-block pass sees the code.
TEST_F(Inject, FencedBlockLinesInTheirLanguage) {
  const SyntaxState s = state(LanguageId::Markdown, "# T\n```json\n{\"a\": 1}\n```\nafter 1\n", "");
  const Lines lines = s.highlight_lines(0, 10);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(runs(lines[2]), json_line_runs());
  // Both fences keep their Markdown highlighting; the text after the block is no code.
  EXPECT_THAT(runs(lines[1]), ElementsAre(run("```", "punctuation.delimiter"), run("json", "label")));
  EXPECT_THAT(runs(lines[3]), ElementsAre(run("```", "punctuation.delimiter")));
  EXPECT_THAT(runs(lines[4]), ElementsAre(run("after 1", nullptr)));
}

TEST_F(Inject, WindowStartingInsideABlock) {
  const SyntaxState s = state(LanguageId::Markdown, "```json\n[\n1,\n2\n]\n```\n", "");
  EXPECT_THAT(runs(s.highlight_lines(2, 2)[0]), ElementsAre(run("1", "number"), run(",", "punctuation.delimiter")));
  EXPECT_THAT(runs(s.highlight_lines(3, 1)[0]), ElementsAre(run("2", "number")));
  // The window opens on the closing fence: nothing is code.
  EXPECT_THAT(runs(s.highlight_lines(5, 1)[0]), ElementsAre(run("```", "punctuation.delimiter")));
}

TEST_F(Inject, UnknownLabelsHighlightNothing) {
  const SyntaxState s = state(LanguageId::Markdown, "```yaml\n1\n```\n2\n~~~\n3\n~~~\n", "");
  const Lines lines = s.highlight_lines(0, 10);
  for (std::size_t i : {1u, 3u, 5u}) {
    ASSERT_EQ(lines[i].size(), 1u) << i;
    EXPECT_NE(lines[i][0].style, style("number")) << i;
  }
  // A window opening below an unknown fence does not start inside a block either.
  EXPECT_NE(s.highlight_lines(1, 1)[0][0].style, style("number"));
}

TEST_F(Inject, MarkdownFencesThroughTheInjectionsQuery) {
  // "jsonl" is no language name; the fence aliases make it JSON.
  const SyntaxState s = state(LanguageId::Markdown, "text\n```jsonl\n{\"a\": 1}\n```\n");
  const Lines lines = s.highlight_lines(0, 10);
  EXPECT_EQ(runs(lines[2]), json_line_runs());
  EXPECT_THAT(runs(lines[3]), ElementsAre(run("```", "punctuation.delimiter")));
}

// A code block nested 100,000 levels deep, one bracket a line, injected as a whole into a JSON
// layer (its "text" label names no language, so the fenced-block pass leaves it alone): the
// layer is highlighted down to kMaxHighlightDepth levels (the block's own document and each
// bracket one level, each bracket's token one below) and is plain from the first node past
// that on.
TEST_F(Inject, DeepBlocksTurnPlainPastTheDepthBudget) {
  constexpr std::size_t kLevels = 100'000;
  std::string text = "```text\n";
  for (std::size_t i = 0; i < kLevels; ++i) text += "[\n";
  for (std::size_t i = 0; i < kLevels; ++i) text += "]\n";
  const SyntaxState s = state(LanguageId::Markdown, text + "```\n",
                              "((code_fence_content) @injection.content (#set! injection.language \"json\"))");
  const Lines lines = s.highlight_lines(0, 600);
  ASSERT_EQ(lines.size(), 600u);
  const std::size_t highlighted = kMaxHighlightDepth - 1;  // brackets 1 to 511, on lines 1 to 511
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_THAT(runs(lines[i]), ElementsAre(i <= highlighted ? run("[", "punctuation.bracket") : run("[", nullptr)))
        << i;
  }
  // Through the grammar's own injections and the fenced-block pass over the window's lines.
  const SyntaxState fenced = state(LanguageId::Markdown, "```json\n" + text.substr(8) + "```\n");
  EXPECT_THAT(runs(fenced.highlight_lines(0, 600)[1]), ElementsAre(run("[", "punctuation.bracket")));
}

TEST_F(Inject, RegionInsideALineKeepsTheBaseAroundIt) {
  const SyntaxState s =
      state(LanguageId::Json, "{\"a\": \"[1, true]\"}",
            "((pair value: (string (string_content) @injection.content)) (#set! injection.language \"jsonl\"))");
  EXPECT_THAT(runs(s.highlight_lines(0, 1)[0]),
              ElementsAre(run("{", "punctuation.bracket"), run("\"a\"", "property"), run(":", "punctuation.delimiter"),
                          run(" ", nullptr), run("\"", "string"), run("[", "punctuation.bracket"), run("1", "number"),
                          run(",", "punctuation.delimiter"), run(" ", "string"), run("true", "boolean"),
                          run("]", "punctuation.bracket"), run("\"", "string"), run("}", "punctuation.bracket")));
}

TEST_F(Inject, NestedRegionsInnerWins) {
  // Listed inner first: the longer region is still applied first.
  const SyntaxState s = state(LanguageId::Json, "{\"a\": \"[1, true]\"}",
                              "((string_content) @injection.content (#set! injection.language \"jsonl\"))\n"
                              "((string) @injection.content (#set! injection.language \"json\"))");
  EXPECT_THAT(runs(s.highlight_lines(0, 1)[0]),
              ElementsAre(run("{", "punctuation.bracket"), run("\"", "string"), run("a", "string"),
                          run("\"", "string"), run(":", "punctuation.delimiter"), run(" ", nullptr),
                          run("\"", "string"), run("[", "punctuation.bracket"), run("1", "number"),
                          run(",", "punctuation.delimiter"), run(" ", "string"), run("true", "boolean"),
                          run("]", "punctuation.bracket"), run("\"", "string"), run("}", "punctuation.bracket")));
}

TEST_F(Inject, UnknownInjectionLanguagesAreSkipped) {
  const SyntaxState plain = state(LanguageId::Json, "[\"1\"]", "");
  const SyntaxState s = state(LanguageId::Json, "[\"1\"]",
                              "((string_content) @injection.content (#set! injection.language \"cobol\"))\n"
                              "((string_content) @injection.content (#set! injection.language))\n"
                              "((string_content) @injection.content (#set! injection.language \"markdown_inline\"))");
  EXPECT_EQ(runs(s.highlight_lines(0, 1)[0]), runs(plain.highlight_lines(0, 1)[0]));
}

TEST_F(Inject, CapturePassChangesOnlyWindowLinesOfTheRegion) {
  const SyntaxState s = state(LanguageId::Json, "[1,\n2]\n3", "");
  Lines lines = plain_lines(s, 0, 3);
  // [1, 4) ends exactly at the start of line 1: line 1 stays as it was.
  s.capture_pass(LanguageId::Json, 1, 4, "1,\n", 0, lines);
  EXPECT_THAT(runs(lines[0]), ElementsAre(run("[", nullptr), run("1", "number"), run(",", "punctuation.delimiter")));
  EXPECT_THAT(runs(lines[1]), ElementsAre(run("2]", nullptr)));
  // A window below the region's first line changes its own lines only.
  Lines window = plain_lines(s, 1, 3);
  s.capture_pass(LanguageId::Json, 0, 7, "[1,\n2]\n", 1, window);
  EXPECT_THAT(runs(window[0]), ElementsAre(run("2", "number"), run("]", "punctuation.bracket")));
  EXPECT_THAT(runs(window[1]), ElementsAre(run("3", nullptr)));
  // Empty and inverted ranges do nothing.
  Lines same = plain_lines(s, 0, 3);
  s.capture_pass(LanguageId::Json, 4, 4, "", 0, same);
  s.capture_pass(LanguageId::Json, 5, 4, "", 0, same);
  EXPECT_EQ(runs(same[1]), runs(plain_lines(s, 0, 3)[1]));
}

TEST_F(Inject, MarkdownInlineCapturesJoinTheLine) {
  const SyntaxState s = state(LanguageId::Markdown, "a `c` *e*\n");
  EXPECT_THAT(runs(s.highlight_lines(0, 1)[0]),
              ElementsAre(run("a ", nullptr), run("`", "markup.raw.inline"), run("c", "markup.raw.inline"),
                          run("`", "markup.raw.inline"), run(" ", nullptr), run("*", "text.emphasis"),
                          run("e", "text.emphasis"), run("*", "text.emphasis")));
}

}  // namespace
}  // namespace synhl::highlight
