/*
 * Checks how capture names turn into text styles and priorities, and which colours the dark and
 * light palettes give. The variant is a flag shared by the whole process: set_dark changes it, and
 * the palette getters and the one-argument style_for_capture follow it. Each test therefore sets
 * the flag before it reads a colour, and those that switch to light go back to dark at the end.
 */
#include <gtest/gtest.h>

#include "synhl/style.h"

namespace synhl::highlight {
namespace {

// There is no background field, because every row of the table expects none. Captures with a
// background have their own test.
struct Case {
  const char* name;
  std::optional<Rgb> fg;
  bool bold, italic, underline;
  int priority;
};

// Dark palette (the initial variant).
constexpr Rgb kBlue{0x7a, 0xa2, 0xf7}, kGreen{0x9e, 0xce, 0x6a}, kRed{0xf7, 0x76, 0x8e},
    kYellow{0xe0, 0xaf, 0x68}, kOrange{0xff, 0x9e, 0x64}, kComment{0x4a, 0x52, 0x70},
    kPurple{0xbb, 0x9a, 0xf7}, kFg{0xc0, 0xca, 0xf5}, kCyan{0x7d, 0xcf, 0xff};

// A name is looked up whole first, then by the part before its first dot. "text.uri" is known
// whole and is blue and underlined with priority 80. "text.uri.x" falls back to "text", which has
// no style, and gets the default priority 20. "none" has priority 0 only as a whole name, since
// "none.x" gets 20. Matching is case-sensitive, so "String" is unknown.
TEST(StyleForCapture, WholeNamesThenFirstSegment) {
  const Case cases[] = {
      {"none", std::nullopt, false, false, false, 0},
      {"none.x", std::nullopt, false, false, false, 20},
      {"comment.line", kComment, false, true, false, 100},
      {"punctuation.bracket", kComment, false, false, false, 60},
      {"variable.parameter", kFg, false, false, false, 10},
      {"variable", kFg, false, false, false, 10},
      {"label", kPurple, false, false, false, 20},
      {"module", kBlue, false, false, false, 20},
      {"namespace", kBlue, false, false, false, 20},
      {"text.uri", kBlue, false, false, true, 80},
      {"text.uri.x", std::nullopt, false, false, false, 20},
      {"text.note", std::nullopt, false, false, false, 20},
      {"diff.plus", kGreen, false, false, false, 95},
      {"diff.minus", kRed, false, false, false, 95},
      {"diff.change", std::nullopt, false, false, false, 20},
      {"text.title", kYellow, true, false, false, 90},
      {"text.strong", std::nullopt, true, false, false, 80},
      {"text.emphasis", std::nullopt, false, true, false, 80},
      {"text.literal", kOrange, false, false, false, 80},
      {"function.method.call", kBlue, false, false, false, 90},
      {"constructor", kCyan, false, false, false, 90},
      {"string.special.key", kGreen, false, false, false, 100},
      {"tag", kRed, false, false, false, 70},
      {"", std::nullopt, false, false, false, 20},
      {".x", std::nullopt, false, false, false, 20},
      {"String", std::nullopt, false, false, false, 20},
  };
  set_dark(true);
  for (const Case& c : cases) {
    const HighlightStyle s = style_for_capture(c.name);
    // The name is added to each message because all rows run in one test.
    EXPECT_EQ(s.fg, c.fg) << c.name;
    EXPECT_EQ(s.bg, std::nullopt) << c.name;
    EXPECT_EQ(s.bold, c.bold) << c.name;
    EXPECT_EQ(s.italic, c.italic) << c.name;
    EXPECT_EQ(s.underline, c.underline) << c.name;
    EXPECT_EQ(capture_priority(c.name), c.priority) << c.name;
  }
}

TEST(StyleForCapture, RawMarkupFollowsThePaletteFlag) {
  set_dark(true);
  HighlightStyle s = style_for_capture("markup.raw.inline");
  EXPECT_EQ(s.fg, (Rgb{0xff, 0x9e, 0x64}));
  EXPECT_EQ(s.bg, (Rgb{0x10, 0x13, 0x1d}));
  // In the dark palette inline code uses the theme_bg_alt colour and blocks use theme_bg.
  EXPECT_EQ(style_for_capture("markup.raw.block").bg, (Rgb{0x0b, 0x0e, 0x16}));
  EXPECT_EQ(capture_priority("markup.raw.block"), 85);
  set_dark(false);
  const HighlightStyle light = style_for_capture("markup.raw.inline");
  EXPECT_EQ(light.fg, (Rgb{0xb1, 0x5c, 0x00}));
  // Both backgrounds are the same colour in the light palette, so only the dark checks can tell
  // them apart.
  EXPECT_EQ(light.bg, (Rgb{0xe1, 0xe2, 0xe7}));
  // A style computed earlier keeps its colours; an explicit variant ignores the flag.
  EXPECT_EQ(s.fg, (Rgb{0xff, 0x9e, 0x64}));
  // The flag is light at this point, so equality with the dark style s shows that the argument
  // wins.
  EXPECT_EQ(style_for_capture("markup.raw.inline", true), s);
  set_dark(true);
}

TEST(Palette, DarkAndLightVariants) {
  struct Row {
    // A pointer to the getter, not a colour, so that the loop can call it again after each switch
    // of the flag.
    Rgb (*get)();
    Rgb dark, light;
  };
  const Row rows[] = {
      {theme_bg, {0x0b, 0x0e, 0x16}, {0xe1, 0xe2, 0xe7}},      {theme_bg_alt, {0x10, 0x13, 0x1d}, {0xe1, 0xe2, 0xe7}},
      {theme_fg, {0xc0, 0xca, 0xf5}, {0x34, 0x3b, 0x58}},      {theme_red, {0xf7, 0x76, 0x8e}, {0xf5, 0x2a, 0x65}},
      {theme_blue, {0x7a, 0xa2, 0xf7}, {0x2e, 0x7d, 0xe9}},    {theme_cyan, {0x7d, 0xcf, 0xff}, {0x00, 0x71, 0x97}},
      {theme_orange, {0xff, 0x9e, 0x64}, {0xb1, 0x5c, 0x00}},  {theme_green, {0x9e, 0xce, 0x6a}, {0x58, 0x75, 0x39}},
      {theme_comment, {0x4a, 0x52, 0x70}, {0x96, 0x99, 0xa3}}, {theme_purple, {0xbb, 0x9a, 0xf7}, {0x98, 0x54, 0xf1}},
      {theme_yellow, {0xe0, 0xaf, 0x68}, {0x8c, 0x6c, 0x3e}},
  };
  for (const Row& r : rows) {
    set_dark(true);
    EXPECT_EQ(r.get(), r.dark);
    set_dark(false);
    EXPECT_EQ(r.get(), r.light);
  }
  set_dark(true);
}

}  // namespace
}  // namespace synhl::highlight
