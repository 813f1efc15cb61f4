/*
 * Checks how small inline Markdown models turn into styled spans, and what is then done with spans
 * and widths: theme colours, lines of limited length and table columns. The models are built by
 * hand, without the parser, so a failure points at the conversion and not at parsing. Expected
 * styles are written as flag letters and compared as whole values, which also catches a flag that
 * should not be set. The tests share no state and can run in any order; in the tables a row's name
 * or input is printed when it fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui_components/markdown.h"

namespace {

namespace md = ui_components::markdown;
namespace ik = md_parser::inline_kind;
using md_parser::MdInline;
using md::MarkdownSpan;
using md::SpanStyle;

MdInline text(std::string t) { return MdInline{ik::Text{std::move(t)}}; }
MdInline code(std::string t) { return MdInline{ik::Code{std::move(t)}}; }
MdInline link(std::vector<MdInline> children, std::string url) {
  return MdInline{ik::Link{std::move(children), std::move(url), std::nullopt}};
}

// One flag for each letter, so "bics" is bold, italic, code and strike at once. An unlisted letter
// is ignored, and "" is the plain style.
SpanStyle style(const char* flags) {
  SpanStyle s;
  for (const char* f = flags; *f; ++f) {
    switch (*f) {
      case 'b': s.bold = true; break;
      case 'i': s.italic = true; break;
      case 'c': s.code = true; break;
      case 's': s.strike = true; break;
      case 'l': s.link = true; break;
      case 'm': s.math = true; break;
      case 'g': s.image = true; break;
    }
  }
  return s;
}

std::vector<MarkdownSpan> spans(const std::vector<MdInline>& nodes, md::InlineSpanOptions opts = {}) {
  return md::inline_spans(nodes, SpanStyle{}, opts);
}

TEST(InlineSpans, NestedStyles) {
  const std::vector<MdInline> nodes{
      MdInline{ik::Strong{{MdInline{ik::Emphasis{{text("x")}}}}}},
      MdInline{ik::Strike{{MdInline{ik::StrongEmphasis{{code("y")}}}}}},
      MdInline{ik::SoftBreak{}},
      MdInline{ik::HardBreak{}},
  };
  // Flags add up on the way down: strike, then strong emphasis, which sets bold and italic
  // together, then code give "bics" for y. The two breaks become spans of their own, a space and a
  // line feed, and carry none of the flags of the nodes before them.
  EXPECT_EQ(spans(nodes), (std::vector<MarkdownSpan>{{"x", std::nullopt, style("bi")},
                                                     {"y", std::nullopt, style("bics")},
                                                     {" ", std::nullopt, style("")},
                                                     {"\n", std::nullopt, style("")}}));
  // An inherited style reaches every span.
  EXPECT_EQ(md::inline_spans(std::vector<MdInline>{text("z")}, style("s"), {})[0].style, style("s"));
}

TEST(InlineSpans, LinksCarryTheOutermostTarget) {
  // The text c lies in both links and still gets "outer". The trailing d shows that flag and
  // target end with the link.
  const auto got = spans({link({text("a"), code("b"), link({text("c")}, "inner")}, "outer"), text("d")});
  EXPECT_EQ(got, (std::vector<MarkdownSpan>{{"a", "outer", style("l")},
                                            {"b", "outer", style("lc")},
                                            {"c", "outer", style("l")},
                                            {"d", std::nullopt, style("")}}));
}

TEST(InlineSpans, ImageShowsWhatImageAltReturns) {
  int calls = 0;
  std::string seen;
  md::InlineSpanOptions opts;
  // Counts its calls and copies the text it is given, so the test can tell that it ran once and on
  // the whole alt text, not once for each piece.
  opts.image_alt = [&](std::string_view alt) {
    ++calls;
    seen = alt;
    return "[" + std::string(alt) + "]";
  };
  // The alt consists of "lo" and a strong "go", which are joined to "logo" before the function
  // sees them. The strong inside leaves no bold on the span; the italic comes from the emphasis
  // around the image.
  const MdInline img{ik::Image{{text("lo"), MdInline{ik::Strong{{text("go")}}}}, "logo.png", std::nullopt}};
  const auto got = md::inline_spans(std::vector<MdInline>{MdInline{ik::Emphasis{{img}}}}, SpanStyle{}, opts);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "logo");
  EXPECT_EQ(got, (std::vector<MarkdownSpan>{{"[logo]", std::nullopt, style("ig")}}));
  // Without a function the alt text shows.
  EXPECT_EQ(spans({img})[0].text, "logo");
}

TEST(InlineSpans, MathAsTextOrSource) {
  struct Case {
    const char* name;
    MdInline node;
    bool as_text;
    const char* want;
  } cases[] = {
      {"unicode text", MdInline{ik::Math{"x^2"}}, true, "x\u00B2"},
      {"source shown on a parse error", MdInline{ik::Math{"x^"}}, true, "x^"},
      {"source as written", MdInline{ik::Math{"x^2"}}, false, "x^2"},
      {"display math the same", MdInline{ik::DisplayMath{"x^2"}}, true, "x\u00B2"},
  };
  for (const Case& c : cases) {
    md::InlineSpanOptions opts;
    opts.math_as_text = c.as_text;
    // The image flag is passed in as the given style, so "mg" below shows that math adds its flag
    // to what it inherits instead of replacing it. A formula that cannot be parsed, such as "x^",
    // shows its source.
    const auto got = md::inline_spans(std::vector<MdInline>{c.node}, style("g"), opts);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].text, c.want) << c.name;
    EXPECT_EQ(got[0].style, style("mg")) << c.name;
  }
}

TEST(InlineSpans, RawHtml) {
  struct Case {
    const char* html;
    bool strip;
    std::vector<std::string> want;
  } cases[] = {
      {"<br>", true, {}},
      {"<b>bold</b>", true, {"bold"}},
      {"a > b", true, {"a  b"}},
      {"x < y", true, {"x"}},
      {"<br>", false, {"<br>"}},
      {"", false, {}},
  };
  // With stripping on, a lone '>' disappears while both spaces around it stay, and an unclosed '<'
  // takes the rest of the text with it, so "x < y" leaves "x". When nothing is left there is no
  // span at all, which is why the texts are collected and compared as a list.
  for (const Case& c : cases) {
    md::InlineSpanOptions opts;
    opts.strip_html = c.strip;
    std::vector<std::string> got;
    for (const MarkdownSpan& s : spans({MdInline{ik::Html{c.html}}}, opts)) got.push_back(s.text);
    EXPECT_EQ(got, c.want) << c.html;
  }
  // Trimming at the ends covers the no-break space and the ideographic space as well as ASCII
  // ones; the space between the words stays.
  EXPECT_EQ(md::strip_html_tags("  <p>\u00A0caf\u00E9 <i>x</i>\u3000"), "caf\u00E9 x");
}

TEST(PlainText, JoinsSpanTexts) {
  EXPECT_EQ(md::plain_text(std::vector<MdInline>{text("a"), MdInline{ik::SoftBreak{}}, code("b")}, {}), "a b");
  EXPECT_EQ(md::plain_text(std::vector<MdInline>{}, {}), "");
}

TEST(SpanTextStyle, ThemeColoursByRole) {
  ui::element::Arena arena;
  const ui::runtime::Theme& theme = ui::runtime::dark_theme();
  const gfx::Rgba base{0.5f, 0.5f, 0.5f, 1.0f};
  // The base colour is taken by plain text alone: math leaves the colour unset even though a base
  // is given, and code, links and images use theme colours. Code wins over link, so code in a link
  // gets neither the accent nor the underline.
  struct Case {
    const char* name;
    SpanStyle style;
    std::optional<gfx::Rgba> base;
    std::optional<gfx::Rgba> colour, background;
    bool italic, underline;
  } cases[] = {
      {"code", style("c"), base, theme.amber, theme.raised, false, false},
      {"code in a link stays code", style("cl"), base, theme.amber, theme.raised, false, false},
      {"math is italic and uncoloured", style("m"), base, std::nullopt, std::nullopt, true, false},
      {"link", style("l"), base, theme.accent, std::nullopt, false, true},
      {"image", style("g"), std::nullopt, theme.accent, std::nullopt, false, true},
      {"plain takes the base", style(""), base, base, std::nullopt, false, false},
      {"plain without a base", style(""), std::nullopt, std::nullopt, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    const MarkdownSpan span{"t\u00E9xt", std::nullopt, c.style};
    const ui::element::TextSpan t = md::span_text_style(arena, span, theme, c.base);
    EXPECT_EQ(t.text, "t\u00E9xt") << c.name;
    EXPECT_EQ(t.colour, c.colour) << c.name;
    EXPECT_EQ(t.background, c.background) << c.name;
    EXPECT_EQ(t.italic, c.italic) << c.name;
    EXPECT_EQ(t.underline, c.underline) << c.name;
    EXPECT_FALSE(t.strikethrough) << c.name;
  }
  const ui::element::TextSpan s = md::span_text_style(arena, {"x", std::nullopt, style("bis")}, theme, std::nullopt);
  EXPECT_TRUE(s.bold && s.italic && s.strikethrough);
  // The light theme's colours come from the theme passed in.
  EXPECT_EQ(md::span_text_style(arena, {"x", std::nullopt, style("c")}, ui::runtime::light_theme(), std::nullopt).colour,
            ui::runtime::light_theme().amber);
}

md::StyledRun run(std::string t, bool bold = false) {
  md::StyledRun r;
  r.text = std::move(t);
  r.bold = bold;
  return r;
}

// Reduces the lines to their run texts for comparison. A line without runs stays as an empty
// entry, so one empty line and no lines remain different results.
std::vector<std::vector<std::string>> texts(const std::vector<std::vector<md::StyledRun>>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : lines) {
    out.emplace_back();
    for (const auto& r : l) out.back().push_back(r.text);
  }
  return out;
}

TEST(SplitSpans, GreedyByCharacters) {
  // Lines fill up without regard to words: at width 2, "a" leaves room for the "b" of the next
  // run, and "cd" follows on a new line. Text that exactly fills its last line adds no empty line
  // behind it, yet no runs at all give one empty line.
  struct Case {
    const char* name;
    std::vector<std::string> runs;
    std::size_t width;
    std::vector<std::vector<std::string>> want;
  } cases[] = {
      {"one run cut", {"abcdefg"}, 3, {{"abc"}, {"def"}, {"g"}}},
      {"two runs filling two lines", {"ab", "cd"}, 2, {{"ab"}, {"cd"}}},
      {"a run split over lines", {"a", "bcd"}, 2, {{"a", "b"}, {"cd"}}},
      {"no runs", {}, 4, {{}}},
      {"width 0 is width 1", {"ab"}, 0, {{"a"}, {"b"}}},
      {"empty runs add nothing", {"", "ab", ""}, 2, {{"ab"}}},
      {"characters, not bytes", {"\u00E9\u00E9\u00E9"}, 2, {{"\u00E9\u00E9"}, {"\u00E9"}}},
      {"line feeds are characters", {"a\nb"}, 2, {{"a\n"}, {"b"}}},
  };
  for (const Case& c : cases) {
    std::vector<md::StyledRun> runs;
    for (const auto& t : c.runs) runs.push_back(run(t));
    EXPECT_EQ(texts(md::split_spans(runs, c.width)), c.want) << c.name;
  }
  const auto lines = md::split_spans(std::vector<md::StyledRun>{run("abc", true)}, 2);
  EXPECT_TRUE(lines[1][0].bold);  // pieces keep their run's style
}

TEST(TableColumnWidths, FitsPreferredWidthsToTheSpace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With 100 available, the second column gets 4 although it prefers 2 with a minimum of 3. With
  // 11, the sum 10 + 4 is 3 too much and the wider column pays, giving 7 and 4. With 6, not even 4
  // + 4 fits, and both go down to 3. The result has one width for each preferred one, so a surplus
  // minimum is ignored.
  struct Case {
    const char* name;
    std::vector<float> preferred, minimum;
    float available;
    std::vector<float> want;
  } cases[] = {
      {"room for all", {10, 2}, {3, 3}, 100, {10, 4}},
      {"the widest gives way", {10, 2}, {3, 3}, 11, {7, 4}},
      {"minimums do not fit: shrink them", {10, 2}, {3, 3}, 6, {3, 3}},
      {"ties shrink the right one first", {8, 8}, {4, 4}, 15, {8, 7}},
      {"preferred rounded up", {5.2f}, {4}, 100, {6}},
      {"NaN preferred counts as the minimum", {nan}, {6}, 100, {6}},
      {"NaN minimum counts as 4", {1}, {nan}, 100, {4}},
      {"more minimums than preferred", {9}, {4, 4}, 100, {9}},
      {"stops at the minimums", {10, 10}, {8, 8}, 16, {8, 8}},
      {"no columns", {}, {}, 10, {}},
  };
  for (const Case& c : cases) {
    // The floats are compared exactly, which works because the expected widths are whole numbers.
    EXPECT_EQ(md::table_column_widths(c.preferred, c.minimum, c.available), c.want) << c.name;
  }
}

}  // namespace
