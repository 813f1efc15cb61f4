// Text painting: fitting lines to the visible width with "…", clipping rich-text runs, line
// placement for scaled text, vertical culling, wrapping and font styles.

#include "ui/runtime/lower/text_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/lower_harness.h"
#include "base/text.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "layout/text_cache.h"
#include "runtime/lower/text_lines.h"
#include "ui/layout/text.h"

namespace ui::runtime::lower {
namespace {

using namespace ui::element;
using test::describe_all;
using test::hex;
using test::LowerHarness;
using test::TestMsg;
using Strings = std::vector<std::string>;

const std::string kTwenty = "abcdefghijklmnopqrst";
const gfx::Rect kWide{0, 0, 80, 24};

TEST(FitLine, CutsToTheVisibleWidthWithAnEllipsisWhereThereIsRoom) {
  struct Case {
    const char* name;
    std::string line;
    gfx::Rect rect, clip;
    std::string want;
  } cases[] = {
      {"fits", "abc", {0, 0, 10, 1}, kWide, "abc"},
      {"exactly as wide", "abcdefghij", {0, 0, 10, 1}, kWide, "abcdefghij"},
      {"20 cells in 10: 9 and an ellipsis", kTwenty, {0, 0, 10, 1}, kWide, "abcdefghi…"},
      {"1.5 cells: no room for an ellipsis", kTwenty, {0, 0, 1.5f, 1}, kWide, "a"},
      {"2 cells: 1 and an ellipsis", kTwenty, {0, 0, 2, 1}, kWide, "a…"},
      {"the clip's right edge limits", kTwenty, {0, 0, 20, 1}, {0, 0, 10, 1}, "abcdefghi…"},
      {"wide characters are whole or not at all", "一二三四五六", {0, 0, 6, 1}, kWide, "一二…"},
      {"nothing visible", kTwenty, {12, 0, 20, 1}, {0, 0, 10, 1}, ""},
      // Scrolled 5 cells out on the left of a 10-cell view: drawn from its own left edge, it is
      // cut only where it leaves the view on the right, so the view shows characters 5 to 13
      // and the ellipsis sits at the view's right edge.
      {"scrolled out on the left keeps its visible tail", kTwenty, {-5, 0, 20, 1}, {0, 0, 10, 1}, "abcdefghijklmn…"},
      {"scrolled out on the left, the rest fits", kTwenty, {-12, 0, 20, 1}, {0, 0, 10, 1}, kTwenty},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_line(c.line, c.rect, c.clip, 0, 1.0f), c.want) << c.name;
}

TEST(FitLine, ScaledTextCountsUnscaledUnits) {
  EXPECT_EQ(fit_line(kTwenty, {0, 0, 10, 2}, kWide, 0, 2.0f), "abcd…");
}

TEST(FitLine, AProportionalLineWithin0001OfTheWidthIsDrawnWhole) {
  const std::optional<gfx::FontId> font = gfx::font::primary_font();
  ASSERT_TRUE(font) << "the built-in proportional font";
  const std::string line = "Proportional";
  const float w = layout::measure_width(line, *font);
  EXPECT_EQ(fit_line(line, {0, 0, w - 0.0009f, 1}, kWide, *font, 1.0f), line);
  EXPECT_NE(fit_line(line, {0, 0, w - 0.01f, 1}, kWide, *font, 1.0f), line);
}

TEST(ClipRun, DropsCharactersThatStartLeftOrEndRightOfTheVisibleArea) {
  struct Case {
    const char* name;
    float x, left, right;
    std::string text;
    float px;
  } cases[] = {
      {"all visible", 1, 0, 10, "abcdef", 1},
      {"left edge on a character boundary", 0, 2, 10, "cdef", 2},
      {"left edge inside a character drops it", 0, 2.5f, 10, "def", 3},
      {"right edge inside a character drops it", 0, 0, 4.5f, "abcd", 0},
      {"both", 0, 1.5f, 4.5f, "cd", 2},
      {"entirely left", 0, 6, 10, "", 0},
      {"entirely right", 10, 0, 10, "", 10},
  };
  for (const Case& c : cases) {
    const ClippedRun r = clip_run("abcdef", c.x, c.left, c.right, 0, 1.0f);
    EXPECT_EQ(r.text, c.text) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(r.x, c.px) << c.name;
    }
  }
}

TEST(LineMetrics, WholeCellLinesWithGlyphsAtTheBottom) {
  struct Case {
    float scale, line, glyph, top;
  } cases[] = {{1, 1, 1, 0}, {0.8f, 1, 1, 0}, {1.5f, 2, 1.5f, 0.5f}, {2, 2, 2, 0}, {2.2f, 3, 2.2f, 0.8f}};
  for (const Case& c : cases) {
    const LineMetrics m = line_metrics(c.scale);
    EXPECT_EQ(m.line, c.line) << c.scale;
    EXPECT_FLOAT_EQ(m.glyph, c.glyph) << c.scale;
    EXPECT_NEAR(m.top, c.top, 1e-6) << c.scale;
  }
}

// The Text commands of a text element lowered alone in a w x h viewport.
Strings text_lines(std::function<Element<TestMsg>(Arena&)> make, float w = 20, float h = 10) {
  LowerHarness lh;
  lh.frame([&](Arena& a) { return column<TestMsg>(a).child(make(a)); }, w, h);
  return describe_all(lh.scene);
}

TEST(TextElement, LinesAndScales) {
  const std::string fg = hex(dark_theme().text);
  EXPECT_EQ(text_lines([](Arena& a) { return text<TestMsg>(a, "a\nb\n"); }),
            (Strings{"Text 0,0 \"a\" " + fg, "Text 0,1 \"b\" " + fg, "Text 0,2 \"\" " + fg}));
  EXPECT_EQ(text_lines([](Arena& a) { return text<TestMsg>(a, "a\nb").text_scale(1.5f); }),
            (Strings{"Text 0,0.5 \"a\" " + fg + " s1.5", "Text 0,2.5 \"b\" " + fg + " s1.5"}));
  EXPECT_EQ(text_lines([](Arena& a) { return text<TestMsg>(a, "a\nb").text_scale(0.8f); }),
            (Strings{"Text 0,0 \"a\" " + fg + " s0.8", "Text 0,1 \"b\" " + fg + " s0.8"}));
  EXPECT_EQ(text_lines([](Arena& a) { return text<TestMsg>(a, "").width(SizeSpec::fixed(4)); }),
            (Strings{"Text 0,0 \"\" " + fg}));
  EXPECT_EQ(text_lines([](Arena& a) { return text<TestMsg>(a, "x\r"); }), (Strings{"Text 0,0 \"x\r\" " + fg}))
      << "a carriage return is an ordinary character";
}

TEST(TextElement, WrappedLinesAreDrawnAsBroken) {
  LowerHarness h;
  h.frame([](Arena& a) { return column<TestMsg>(a).child(text_wrapped<TestMsg>(a, "alpha beta gamma delta")); }, 11,
          4);
  EXPECT_EQ(h.grid(), (Strings{"alpha beta.", "gamma delta", "...........", "..........."}));
}

TEST(TextElement, OnlyLinesInsideTheClipAreEmitted) {
  LowerHarness h;
  h.frame(
      [](Arena& a) {
        std::string many;
        for (int i = 0; i < 50; ++i) many += "line " + std::to_string(i) + "\n";
        return column<TestMsg>(a).child(scroll<TestMsg>(a, text<TestMsg>(a, many)).height(SizeSpec::fixed(3)));
      },
      10, 5);
  EXPECT_EQ(test::kinds(h.scene), "PushClipRect Text Text Text PopClip FillRect");
  EXPECT_EQ(h.grid(), (Strings{"line 0....", "line 1....", "line 2....", "..........", ".........."}));
}

TEST(TextElement, StyleFlagsAndColour) {
  const gfx::Rgba red{1, 0, 0, 1};
  EXPECT_EQ(text_lines([&](Arena& a) { return text<TestMsg>(a, "x").bold().italic().underline().muted().fg(red); }),
            (Strings{"Text 0,0 \"x\" #ff0000ff bold italic underline dim"}))
      << "the cell font has no bold or italic face: synthetic flags";
}

TEST(TextElement, ARegisteredBoldFaceReplacesTheSyntheticFlag) {
  const std::optional<gfx::FontId> font = gfx::font::primary_font();
  ASSERT_TRUE(font);
  const std::optional<gfx::FontId> bold = gfx::font::bold_variant(*font);
  ASSERT_TRUE(bold);
  const Strings got = text_lines([&](Arena& a) { return text<TestMsg>(a, "x").font(*font).bold(); });
  EXPECT_EQ(got, (Strings{"Text 0,0 \"x\" " + hex(dark_theme().text) + " f" + std::to_string(*bold)}));
}

TEST(TextElement, TextScrolledOutOnTheLeftShowsItsTailUpToTheRightEdge) {
  Arena arena;
  UiState state;
  gfx::Scene scene;
  scene.push_clip_rect({0, 0, 10, 1});
  {
    Element<TestMsg> e = text<TestMsg>(arena, kTwenty);
    paint_text(Paint{state, scene, e.node(), 1, {-5, 0, 20, 1}, {0, 0, 10, 1}, 1.0f, false, false});
  }
  scene.pop_clip();
  // Characters 5 to 13, then the ellipsis at the view's right edge: no "…" in mid-view and no
  // empty cells while the text goes on.
  EXPECT_EQ(test::text_grid(scene, 10, 1), (Strings{"fghijklmn…"}));
}

// `unit` repeated until the text has at least `bytes` bytes.
std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  return out;
}

// The commands of a text element painted alone at `rect` under `clip`.
Strings painted(std::string_view t, gfx::FontId font, bool bold, float scale, gfx::Rect rect, gfx::Rect clip) {
  Arena arena;
  UiState state;
  gfx::Scene scene;
  {
    Element<TestMsg> e = text<TestMsg>(arena, t).font(font).bold(bold).text_scale(scale);
    paint_text(Paint{state, scene, e.node(), 1, rect, clip, 1.0f, false, false});
  }
  return describe_all(scene);
}

// The element keeps only the head of a line longer than kMaxTextBytes; what it draws is what the
// whole line draws: the same characters and the same "…" as fit_line gives for the whole line,
// and the same commands as the line pre-cut to a little more than the element shows.
TEST(TextElement, ALongLineDrawsWhatTheWholeLineDraws) {
  const std::optional<gfx::FontId> ui = gfx::font::primary_font();
  ASSERT_TRUE(ui);
  const std::string words = "quarterly margin error exchange a ";
  const std::string wide = "\u540d\u524d\xc3\xa9\xf0\x9f\x98\x80 ";  // ideographs, é, an emoji
  struct Case {
    const char* name;
    std::string unit;
    gfx::FontId font;
    bool bold;
    float scale;
    gfx::Rect rect;
    gfx::Rect clip;
  };
  const Case cases[] = {
      {"words, cell font", words, 0, false, 1.0f, {0, 0, 30, 1}, {0, 0, 80, 24}},
      {"words, interface font", words, *ui, false, 1.0f, {0, 0, 30, 1}, {0, 0, 80, 24}},
      {"words, interface font, bold", words, *ui, true, 1.0f, {0, 0, 20, 1}, {0, 0, 80, 24}},
      {"wide characters, cell font", wide, 0, false, 1.0f, {0, 0, 25, 1}, {0, 0, 80, 24}},
      {"wide characters, interface font", wide, *ui, false, 1.0f, {0, 0, 25, 1}, {0, 0, 80, 24}},
      {"scale 1.5", words, *ui, false, 1.5f, {0, 0, 30, 2}, {0, 0, 80, 24}},
      {"scale 0.8", words, 0, false, 0.8f, {0, 0, 30, 1}, {0, 0, 80, 24}},
      {"no room for the ellipsis", words, 0, false, 1.0f, {0, 0, 1.5f, 1}, {0, 0, 80, 24}},
      {"clipped on the right", words, *ui, false, 1.0f, {0, 0, 60, 1}, {0, 0, 25, 24}},
      {"scrolled out on the left", words, 0, false, 1.0f, {-7, 0, 30, 1}, {0, 0, 20, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = repeated(c.unit, 3 * kMaxTextBytes);
    const Strings got = painted(line, c.font, c.bold, c.scale, c.rect, c.clip);
    EXPECT_EQ(got, painted(std::string_view(line).substr(0, 40 * c.unit.size()), c.font, c.bold, c.scale,
                           c.rect, c.clip));
    const gfx::FontId font = styled_font(c.font, c.bold, false).font;
    const std::string whole = fit_line(line, c.rect, c.clip, font, c.scale);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\"" + whole + "\""), std::string::npos) << got[0] << " vs " << whole;
  }
}

// Lines of a text past kMaxTextBytes: the ones in view draw as they would in the whole text.
TEST(TextElement, ALongTextOfManyLinesDrawsItsLinesInView) {
  std::string many;
  for (int i = 0; many.size() < 3 * kMaxTextBytes; ++i) many += "line " + std::to_string(i) + " of the text\n";
  auto frame = [](std::string_view t) {
    LowerHarness h;
    h.frame([&](Arena& a) { return column<TestMsg>(a).child(text<TestMsg>(a, t)); }, 12, 5);
    return describe_all(h.scene);
  };
  EXPECT_EQ(frame(many), frame(std::string_view(many).substr(0, 200)));
}

// The head an element kept goes on: even where the element is wide enough for all of it, its
// last line is drawn cut, ending in "…".
TEST(TextElement, AKeptHeadThatFitsStillEndsInAnEllipsis) {
  const std::string line(kMaxTextBytes + 100, 'x');
  const float w = static_cast<float>(kMaxTextBytes) + 200.0f;
  const Strings got = painted("a\n" + line, 0, false, 1.0f, {0, 0, w, 2}, {0, 0, w, 2});
  const std::string fg = hex(dark_theme().text);
  const std::string kept(kMaxTextBytes - 2, 'x');
  EXPECT_EQ(got, (Strings{"Text 0,0 \"a\" " + fg, "Text 0,1 \"" + kept + "\u2026\" " + fg}));
}

// A wrapped text of many lines draws exactly the lines that reach into the clip, wherever the
// clip cuts it, as a walk over every line from the first would: the same lines at the same
// places, none above or below.
TEST(TextElement, AWrappedTextDrawsOnlyTheLinesInsideTheClip) {
  std::string many;
  // Two lines a paragraph at 14 cells, 4001 lines in all, within what a wrapped element keeps.
  for (int i = 0; i < 2000; ++i) many += "line " + std::to_string(i) + " of wrapped text\n";
  ASSERT_LE(many.size(), kMaxWrappedTextBytes);
  const std::optional<gfx::FontId> ui = gfx::font::primary_font();
  ASSERT_TRUE(ui);
  struct Case {
    const char* name;
    gfx::FontId font;
    float scale;
    gfx::Rect rect;
    gfx::Rect clip;
    int drawn;  // lines drawn; -1: some
  };
  const Case cases[] = {
      {"top of the text", 0, 1.0f, {0, 0, 14, 9000}, {0, 0, 14, 5}, 5},
      {"far down", 0, 1.0f, {0, -2000, 14, 9000}, {0, 0, 14, 5}, 5},
      {"clip edges inside lines", 0, 1.0f, {0, -2000.25f, 14, 9000}, {0, 0.5f, 14, 4.3f}, 6},
      {"the very end", 0, 1.0f, {0, -3996, 14, 9000}, {0, 0, 14, 24}, 5},
      {"past the end", 0, 1.0f, {0, -20000, 14, 9000}, {0, 0, 14, 24}, 0},
      {"below the clip", 0, 1.0f, {0, 30, 14, 9000}, {0, 0, 14, 24}, 0},
      {"scaled", 0, 1.5f, {0, -3001, 21, 18000}, {0, 0, 21, 7}, 4},
      {"interface font", *ui, 1.0f, {0, -2500.5f, 11, 9000}, {0, 2, 11, 6}, -1},
      {"empty clip", 0, 1.0f, {0, -100, 14, 9000}, {0, 3, 14, 0}, 0},
  };
  const std::string fg = hex(dark_theme().text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena;
    UiState state;
    gfx::Scene scene;
    Element<TestMsg> e = text_wrapped<TestMsg>(arena, many).font(c.font).text_scale(c.scale);
    paint_text(Paint{state, scene, e.node(), 1, c.rect, c.clip, 1.0f, false, false});

    // Every line in turn, as the rule reads.
    const LineMetrics m = line_metrics(c.scale);
    gfx::Scene expected;
    const layout::WrappedLines lines = layout::wrap_to_width(many, c.rect.w / c.scale, c.font);
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const float y = c.rect.y + static_cast<float>(i) * m.line + m.top;
      if (y >= c.clip.y + c.clip.h) break;
      if (y + m.glyph <= c.clip.y) continue;
      gfx::scene::cmd::Text t;
      t.text = (*lines)[i];
      t.pos = gfx::Vec2{c.rect.x, y};
      t.color = dark_theme().text;
      t.size = c.scale;
      t.font = c.font;
      expected.text(std::move(t));
    }
    EXPECT_EQ(describe_all(scene), describe_all(expected));
    if (c.drawn >= 0) {
      EXPECT_EQ(scene.commands.size(), static_cast<std::size_t>(c.drawn));
    } else {
      EXPECT_GT(scene.commands.size(), 0u);
      EXPECT_LE(scene.commands.size(), static_cast<std::size_t>(c.clip.h / m.line) + 2);
    }
  }
}

// A wrapped text of megabytes is laid out and drawn from what its element keeps: the head and
// the cut mark, a bounded number of lines, and nothing in the text caches per character or per
// piece of the text.
TEST(TextElement, AWrappedTextOfMegabytesCostsWhatItKeeps) {
  const std::optional<gfx::FontId> ui = gfx::font::primary_font();
  ASSERT_TRUE(ui);
  std::string json;
  while (json.size() < 1'000'000) json += "  {\"note\": \"" + std::string(70, 'n') + "\"},\n";
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"9 MB without a break", std::string(9'000'000, 'q')},
      {"1 MB of lines", json},
  };
  for (gfx::FontId font : {gfx::FontId{0}, *ui}) {
    for (const auto& text_case : texts) {
      const std::string& given = text_case.second;
      SCOPED_TRACE(std::string(text_case.first) + (font == 0 ? ", cell font" : ", interface font"));
      layout::reset_text_caches_for_test();
      LowerHarness h;
      h.frame(
          [&](Arena& a) {
            return column<TestMsg>(a).child(
                scroll<TestMsg>(a, text_wrapped<TestMsg>(a, given).font(font)).height(SizeSpec::fixed(20)));
          },
          80, 24);
      const std::string mark = "\u2026 [cut from " + std::to_string(given.size()) + " bytes]";
      const std::string kept = base::cut_text(given, kMaxWrappedTextBytes);
      ASSERT_TRUE(kept.ends_with(mark));
      // The lines cached are those of what was kept, at the width it was laid out at.
      const layout::TextCaches& caches = layout::text_caches();
      EXPECT_LE(caches.lines.size(), 2u);
      EXPECT_EQ(caches.stops.size(), 0u);
      EXPECT_LE(caches.widths.size(), kept.size() / 70 + 8);
      const layout::WrappedLines lines = layout::wrap_to_width(kept, 80, font);
      EXPECT_LE(lines->size(), kept.size());
      std::size_t bytes = 0;
      for (const std::string& l : *lines) bytes += l.size();
      EXPECT_LE(bytes, kept.size());
      // What is drawn: the first rows of the text, at most as many as the scroll shows.
      std::size_t texts_drawn = 0;
      for (const gfx::SceneCmd& cmd : h.scene.commands) texts_drawn += std::holds_alternative<gfx::scene::cmd::Text>(cmd);
      EXPECT_GE(texts_drawn, 1u);
      EXPECT_LE(texts_drawn, 20u);
    }
  }
}

// Paints a rich text at `rect` under `clip` directly.
Strings rich(std::initializer_list<TextSpan> spans, gfx::Rect rect, gfx::Rect clip,
             std::function<Element<TestMsg>(Element<TestMsg>)> style = nullptr) {
  Arena arena;
  UiState state;
  gfx::Scene scene;
  {
    Element<TestMsg> e = rich_text<TestMsg>(arena, spans);
    if (style) e = style(std::move(e));
    paint_rich_text(Paint{state, scene, e.node(), 1, rect, clip, 1.0f, false, false});
  }
  return describe_all(scene);
}

TEST(RichText, SpansShareOneLineAndAreClippedByCharacter) {
  const std::string fg = hex(dark_theme().text);
  const gfx::Rgba yellow{1, 1, 0, 1};
  // Scrolled 2 cells out on the left: "abc" loses "ab"; "def" follows at the span's full width.
  EXPECT_EQ(rich({{.text = "abc", .background = yellow}, {.text = "def"}}, {-2, 0, 10, 1}, {0, 0, 10, 1}),
            (Strings{"FillRect 0,0 1x1 #ffff00ff r0", "Text 0,0 \"c\" " + fg, "Text 1,0 \"def\" " + fg}));
  // 2.5 cells: "c" starts at -0.5, left of the view, and is dropped whole; its background goes
  // with it.
  EXPECT_EQ(rich({{.text = "abc", .background = yellow}, {.text = "def"}}, {-2.5f, 0, 10, 1}, {0, 0, 10, 1}),
            (Strings{"Text 0.5,0 \"def\" " + fg}));
  EXPECT_EQ(rich({{.text = "abc"}, {.text = "def"}, {.text = "ghi"}}, {0, 0, 10, 1}, {0, 0, 5, 1}),
            (Strings{"Text 0,0 \"abc\" " + fg, "Text 3,0 \"de\" " + fg}))
      << "a span starting past the right edge stops the line";
}

TEST(RichText, SpanFlagsAreOredWithTheElementsAndColoursFallBack) {
  const gfx::Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  EXPECT_EQ(rich({{.text = "a", .colour = blue, .bold = true}, {.text = "b", .underline = true, .muted = true}},
                 {0, 0, 10, 1}, kWide, [&](Element<TestMsg> e) { return std::move(e).fg(red).italic(); }),
            (Strings{"Text 0,0 \"a\" #0000ffff bold italic", "Text 1,0 \"b\" #ff0000ff italic underline dim"}));
}

TEST(RichText, StrikethroughIsABarAcrossTheRun) {
  EXPECT_EQ(rich({{.text = "gone", .strikethrough = true}}, {0, 0, 10, 1}, kWide),
            (Strings{"Text 0,0 \"gone\" " + hex(dark_theme().text), "FillRect 0,0.46 4x0.08 " + hex(dark_theme().text) + " r0"}));
}

TEST(RichText, NothingOutsideTheClipVertically) {
  EXPECT_TRUE(rich({{.text = "a"}}, {0, 3, 10, 1}, {0, 0, 10, 3}).empty());
  EXPECT_TRUE(rich({}, {0, 0, 10, 1}, kWide).empty());
}

}  // namespace
}  // namespace ui::runtime::lower
