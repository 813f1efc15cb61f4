/*
 * Checks text measurement in two regimes: font 0, where widths are whole character cells, and a
 * proportional font, where they are sums of character advances. The fixture empties the text
 * caches and looks up the primary font before each of its tests; the plain tests need no font set
 * up. Expected values for the proportional font come from gfx::font at run time, so the layout
 * functions are held to the font service and not to fixed numbers. A randomized test at the end
 * sends arbitrary bytes through both regimes.
 */
#include "ui/layout/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/text_cache.h"

namespace {

using namespace std::string_literals;
using ui::layout::Size;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A real proportional font: the built-in DM Sans, with its bold and italic faces registered.
class Proportional : public ::testing::Test {
 protected:
  // Emptying the caches first means that an entry a test finds later was put there by its own
  // calls.
  void SetUp() override {
    ui::layout::reset_text_caches_for_test();
    const std::optional<gfx::FontId> f = gfx::font::primary_font();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with font
    // still at 0, which is the code font.
    ASSERT_TRUE(f.has_value());
    font = *f;
  }
  float adv(char32_t c) const { return gfx::font::char_advance(c, font); }
  gfx::FontId font = 0;
};

TEST(CellWidth, SumOfCharacterCells) {
  struct Case { const char* name; std::string text; std::uint64_t cells; };
  // A byte that cannot start a character counts one cell by itself, while a sequence cut short
  // counts once as a whole: \xff\xfe adds 2 cells, \xe4\xb8 only 1.
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "hello", 5},
      {"ideograph counts two", "ab\u4E00", 4},
      {"combining accent counts one", "e\u0301", 2},
      {"tab and escape", "\t\x1b", 2},
      {"invalid bytes one cell each", "a\xff\xfe", 3},
      {"cut multi-byte sequence", "\xe4\xb8", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::layout::cell_width(c.text), c.cells) << c.name;
}

TEST(MeasureWidth, CodeFontCountsCells) {
  EXPECT_EQ(ui::layout::measure_width("ab\u4E00", 0), 4.0f);
  const float empty = ui::layout::measure_width("", 0);
  EXPECT_EQ(empty, 0.0f);
  // EXPECT_EQ holds 0.0 and -0.0 equal, so the sign needs a check of its own. Cell counting gives
  // +0.0 here, unlike the proportional sum.
  EXPECT_FALSE(std::signbit(empty));
}

TEST_F(Proportional, MeasureWidthIsTheFontServicesSum) {
  EXPECT_EQ(ui::layout::measure_width("Wax", font), gfx::font::text_width("Wax", font));
  EXPECT_GT(ui::layout::measure_width("Wax", font), 0.0f);
  const float empty = ui::layout::measure_width("", font);
  EXPECT_EQ(empty, 0.0f);
  EXPECT_TRUE(std::signbit(empty));  // the empty sum starts at -0.0
}

TEST_F(Proportional, CharWidthIsCellsForTheCodeFontAndAdvancesOtherwise) {
  EXPECT_EQ(ui::layout::char_width(0x4E00, 0), 2.0f);
  EXPECT_EQ(ui::layout::char_width(U'W', font), adv(U'W'));
  EXPECT_EQ(ui::layout::char_advance_cached(U'W', font), adv(U'W'));
  // Depends on the calls above having filled the cache that SetUp emptied.
  EXPECT_TRUE(ui::layout::text_caches().advances.contains(ui::layout::advance_key(U'W', font)));
}

TEST_F(Proportional, BoldThenItalicVariants) {
  // value() throws when the face is not registered, which fails the test here instead of comparing
  // with a wrong id.
  const gfx::FontId bold = gfx::font::bold_variant(font).value();
  const gfx::FontId italic = gfx::font::italic_variant(font).value();
  struct Case { const char* name; gfx::FontId in; bool bold, italic; gfx::FontId out; };
  const Case cases[] = {
      {"no flags", font, false, false, font},
      {"bold", font, true, false, bold},
      {"italic", font, false, true, italic},
      {"code font has no variants", 0, true, true, 0},
      {"bold face has no bold of its own", bold, true, false, bold},
  };
  // The bold step runs first and its result goes into the italic step. Where a face has no variant
  // of the wanted kind, the id comes back unchanged, so font 0 with both flags is still 0.
  for (const Case& c : cases) {
    const gfx::FontId got =
        ui::layout::font_with_italic(ui::layout::font_with_bold(c.in, c.bold), c.italic);
    EXPECT_EQ(got, c.out) << c.name;
  }
}

TEST(FitPrefix, CodeFontWholeCells) {
  struct Case { const char* name; std::string text; float width; std::size_t bytes; };
  // The answer is in bytes, not cells: at width 4 the text takes 1 + 1 + 2 cells, and 5 is
  // returned because the ideograph is three bytes long. Infinity and 1e30 do not fit an integer,
  // yet must still give the whole text. The literal "a\xff" "b" is split because a hex escape
  // would otherwise take the b as another digit.
  const Case cases[] = {
      {"3.9 is a limit of 3: the ideograph would make 4", "ab\u4E00", 3.9f, 2},
      {"width 4 takes all three", "ab\u4E00", 4.0f, 5},
      {"empty text", "", 5.0f, 0},
      {"negative width", "abc", -2.0f, 0},
      {"NaN width", "abc", kNaN, 0},
      {"infinite width", "abc", kInf, 3},
      {"width beyond any integer", "abc", 1e30f, 3},
      {"a character wider than the width", "\u4E00", 1.0f, 0},
      {"invalid byte is one cell and one step", "a\xff" "b", 2.0f, 2},
      {"never splits a character", "\xc3\xa9\xc3\xa9", 1.0f, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::layout::fit_prefix(c.text, c.width, 0), c.bytes) << c.name;
}

TEST_F(Proportional, FitPrefixWithTolerance) {
  const float w = adv(U'W'), i = adv(U'i');
  const float two = w + i;
  const std::string text = "Wide";
  struct Case { const char* name; float width; std::size_t bytes; };
  // The slack is 0.001: a width 0.0005 short of W plus i still takes both characters, one 0.002
  // short takes only the W.
  const Case cases[] = {
      {"first character wider than the width", w * 0.5f, 0},
      {"exactly the first two advances", two, 2},
      {"just under, within 0.001", two - 0.0005f, 2},
      {"under by more than 0.001", two - 0.002f, 1},
      {"room for everything", 1000.0f, 4},
      {"NaN width", kNaN, 0},
      {"negative width", -1.0f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::layout::fit_prefix(text, c.width, font), c.bytes) << c.name;
  // Offsets are byte offsets after whole characters.
  const std::string wide = "\xc3\xa9\xe5\xad\x97x";  // é 字 x
  // Two characters fit, and 2 + 3 bytes put the offset at 5, before the x.
  EXPECT_EQ(ui::layout::fit_prefix(wide, adv(0xE9) + adv(0x5B57), font), 5u);
}

TEST_F(Proportional, CharStopsAreRunningSumsAtCharacterEnds) {
  using ui::layout::CharStop;
  const std::string text = "a\xc3\xa9\xe5\xad\x97";  // a é 字
  // Each stop pairs the byte just after a character with the width up to there: é ends at byte 3
  // with 2 cells, the ideograph at byte 6 with 4.
  EXPECT_EQ(*ui::layout::char_stops(text, 0),
            (std::vector<CharStop>{{1, 1.0f}, {3, 2.0f}, {6, 4.0f}}));
  // The sums below add from left to right as a running sum does; another grouping could round to a
  // different float.
  const float a = adv(U'a'), e = adv(0xE9), z = adv(0x5B57);
  EXPECT_EQ(*ui::layout::char_stops(text, font),
            (std::vector<CharStop>{{1, a}, {3, a + e}, {6, a + e + z}}));
  EXPECT_TRUE(ui::layout::char_stops("", font)->empty());
}

TEST(RowsPerLine, CeilingAboveOne) {
  struct Case { float scale, rows; };
  // Rounded up and held to at least 1: 2.2 gives 3 rows, while 0.5, -3 and NaN all give 1.
  const Case cases[] = {{1.0f, 1}, {0.5f, 1}, {1.5f, 2}, {2.0f, 2}, {2.2f, 3}, {-3.0f, 1}, {kNaN, 1}};
  for (const Case& c : cases) EXPECT_EQ(ui::layout::rows_per_line(c.scale), c.rows) << c.scale;
}

TEST(MeasureBlock, LinesSplitAtLineFeedsOnly) {
  struct Case { const char* name; std::string text; float scale; Size size; };
  // Width is the longest line times the scale, height the number of lines times rows_per_line. For
  // scale 1.5 that is 10 * 1.5 = 15 wide and 3 * 2 = 6 high; at 0.5 the width halves but a line
  // keeps its one row.
  const Case cases[] = {
      {"empty text is one line", "", 1.0f, {0, 1}},
      {"three lines, longest 10, scale 1.5", "abc\n0123456789\nxy", 1.5f, {15, 6}},
      {"final line feed adds an empty line", "ab\n", 1.0f, {2, 2}},
      {"two line feeds make three lines", "\n\n", 1.0f, {0, 3}},
      {"carriage return is an ordinary character", "a\r\nbc", 1.0f, {2, 2}},
      {"small scale narrows, one row a line", "abcd", 0.5f, {2, 1}},
      {"wide characters", "\u4E00\u4E8C", 1.0f, {4, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::layout::measure_block(c.text, 0, c.scale), c.size) << c.name;
}

TEST_F(Proportional, MeasureBlockTakesTheWidestLine) {
  const Size s = ui::layout::measure_block("ii\nWWW\n", font, 2.0f);
  EXPECT_EQ(s.w, gfx::font::text_width("WWW", font) * 2.0f);
  // The final line feed opens an empty third line, so 3 lines at 2 rows each make 6.
  EXPECT_EQ(s.h, 6.0f);
}

// Random bytes: every offset fit_prefix answers lies on a boundary of the lenient reading, and
// the stops end exactly at the text's end.
TEST_F(Proportional, RandomBytesNeverSplitACharacter) {
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 24);
  std::uniform_real_distribution<float> width(-2.0f, 20.0f);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int k = len(rng); k > 0; --k) text += static_cast<char>(byte(rng));
    // Offset 0 is a boundary too: it is the answer when nothing fits.
    std::set<std::size_t> bounds{0};
    // The insert both advances i and records the new offset. The loop ends only because utf8_next
    // gives a length of at least 1, even for an invalid byte.
    for (std::size_t i = 0; i < text.size();) bounds.insert(i += base::utf8_next(text, i).length);
    for (gfx::FontId f : {gfx::FontId{0}, font}) {
      const std::size_t n = ui::layout::fit_prefix(text, width(rng), f);
      ASSERT_TRUE(bounds.contains(n)) << "font " << f << " offset " << n;
      const ui::layout::CharStops stops = ui::layout::char_stops(text, f);
      // An empty text has no stops, and back() on an empty vector is undefined, hence the test for
      // empty first.
      ASSERT_EQ(stops->empty() ? 0u : stops->back().end, text.size());
    }
  }
}

}  // namespace
