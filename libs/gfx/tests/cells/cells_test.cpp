/*
 * Checks how a Scene becomes a grid of character cells, in which one unit of x is a column and one
 * unit of y a row. The scene tests record draw commands, call render with a column and row count,
 * and read the result back either as text through to_text or cell by cell through at. Text shows
 * no colours, so foregrounds and backgrounds are compared separately. Commands take effect in the
 * order they were recorded, a later one overwriting or tinting what is already in a cell, and a
 * clip or opacity applies to the items between its push and its pop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "gfx/cells.h"
#include "gfx/path.h"
#include "gfx/scene.h"

namespace {

using gfx::Rect;
using gfx::Rgba;
using gfx::Scene;
using gfx::cells::Cell;
using gfx::cells::Grid;
using gfx::cells::render;
using gfx::cells::to_text;

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kBlack{0, 0, 0, 1};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Cells are stored row by row, so with 5 columns cell (3, 2) is index 13. The column count must be
// the one given to render, or the index lands on a different cell.
const Cell& at(const Grid& g, std::uint32_t columns, std::uint32_t c, std::uint32_t r) {
  return g.at(static_cast<std::size_t>(r) * columns + c);
}

// For colours that went through blending, where exact float equality is too strict. Colours that
// are painted unmixed are compared with == elsewhere.
void expect_rgba(const Rgba& got, const Rgba& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-5) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5) << what;
}

// Leaves the remaining attributes at their defaults, so a test can change size, font or style on
// the returned command before recording it.
gfx::scene::cmd::Text text_at(std::string s, float x, float y, Rgba color = kWhite) {
  gfx::scene::cmd::Text t;
  t.text = std::move(s);
  t.pos = {x, y};
  t.color = color;
  return t;
}

// ---- whole scenes read back as text ----

struct SnapshotCase {
  const char* name;
  // A plain function pointer, so the lambdas in the tables cannot capture anything.
  void (*build)(Scene&);
  std::uint32_t columns, rows;
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
  // of the raw bytes of the struct.
  friend void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }
};

class Snapshot : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(Snapshot, Text) {
  const SnapshotCase& c = GetParam();
  Scene s;
  // Set before build runs, so a case could still replace it.
  s.background = kBlack;
  c.build(s);
  EXPECT_EQ(to_text(render(s, c.columns, c.rows), c.columns), c.expected);
}

// Expected strings have one newline per row, with trailing blanks trimmed. A border takes every
// cell it touches: x 1.5 to 3.7 becomes columns 1..3 and y 0.2 to 2.1 rows 0..2. Text starts at
// the floor of its position, so x 2.7 is column 2 and y -0.5 is row -1, off the grid. A border
// narrower than two cells either way draws nothing. The names become test names and must be
// unique, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, Snapshot,
    ::testing::Values(
        SnapshotCase{"square_border", [](Scene& s) { s.border({0, 0, 4, 3}, kWhite); }, 10, 5,
                     "┌──┐\n│  │\n└──┘\n\n\n"},
        SnapshotCase{"rounded_border", [](Scene& s) { s.rounded_border({0, 0, 4, 3}, kWhite, 0.5f); }, 10, 5,
                     "╭──╮\n│  │\n╰──╯\n\n\n"},
        SnapshotCase{"fractional_border_covers_touched_cells",
                     [](Scene& s) { s.border({1.5f, 0.2f, 2.2f, 1.9f}, kWhite); }, 6, 3, " ┌─┐\n │ │\n └─┘\n"},
        SnapshotCase{"one_column_border_draws_nothing", [](Scene& s) { s.border({2, 0, 1, 3}, kWhite); }, 6, 3,
                     "\n\n\n"},
        SnapshotCase{"one_row_border_draws_nothing", [](Scene& s) { s.border({0, 1, 5, 1}, kWhite); }, 6, 3,
                     "\n\n\n"},
        SnapshotCase{"border_cut_by_the_grid", [](Scene& s) { s.border({-2, -1, 6, 3}, kWhite); }, 6, 3,
                     "   │\n───┘\n\n"},
        SnapshotCase{"border_cut_by_a_clip",
                     [](Scene& s) {
                       // The border is laid out from its full rectangle and clipped afterwards, so
                       // its right side at column 4 disappears instead of moving to column 2.
                       s.push_clip_rect({0, 0, 3, 3});
                       s.border({0, 0, 5, 3}, kWhite);
                       s.pop_clip();
                     },
                     6, 3, "┌──\n│\n└──\n"},
        SnapshotCase{"text_from_fractional_x", [](Scene& s) { s.text(text_at("ok", 2.7f, 1.2f)); }, 6, 3,
                     "\n  ok\n\n"},
        SnapshotCase{"text_at_negative_row_writes_nothing", [](Scene& s) { s.text(text_at("ok", 0, -0.5f)); }, 6,
                     2, "\n\n"},
        SnapshotCase{"text_cut_at_the_right_edge", [](Scene& s) { s.text(text_at("abcdef", 3, 0)); }, 5, 1,
                     "   ab\n"},
        SnapshotCase{"text_left_of_the_grid", [](Scene& s) { s.text(text_at("abcdef", -3, 0)); }, 5, 1, "def\n"},
        SnapshotCase{"text_under_a_clip_keeps_overlapping_cells",
                     [](Scene& s) {
                       // The clip runs from 1.5 to 3.5 and touches columns 1, 2 and 3. Partly
                       // covered cells keep their letter here, unlike under a clip path, where the
                       // cell centre decides.
                       s.push_clip_rect({1.5f, 0, 2, 1});
                       s.text(text_at("abcdef", 0, 0));
                       s.pop_clip();
                     },
                     6, 1, " bcd\n"},
        SnapshotCase{"wide_character_takes_two_cells", [](Scene& s) { s.text(text_at("a界b", 0, 0)); }, 6, 1,
                     "a界b\n"},
        SnapshotCase{"combining_mark_is_overwritten_by_the_next_character",
                     [](Scene& s) { s.text(text_at("e\u0301x", 0, 0)); }, 4, 1, "ex\n"},
        SnapshotCase{"opaque_rect_erases_text",
                     [](Scene& s) {
                       s.text(text_at("hello", 0, 0));
                       s.fill_rect({1, 0, 3, 1}, kBlue);
                     },
                     6, 1, "h   o\n"},
        SnapshotCase{"caret_marks_a_blank_cell_only",
                     [](Scene& s) {
                       // A rect 0.1 wide is drawn as a thin bar glyph rather than as a fill.
                       // Column 1 already holds a letter and keeps it; column 3 is blank and takes
                       // the bar.
                       s.text(text_at("ab", 0, 0));
                       s.fill_rect({1, 0, 0.1f, 1}, kWhite);
                       s.fill_rect({3, 0, 0.1f, 1}, kWhite);
                     },
                     5, 1, "ab ▏\n"},
        SnapshotCase{"sample_panel",
                     [](Scene& s) {
                       s.fill_rect({0, 0, 24, 7}, Rgba{0.1f, 0.1f, 0.12f, 1});
                       s.rounded_border({1, 0, 22, 7}, kWhite, 0.5f);
                       // Recorded after the border so that it replaces part of the top line,
                       // including the line pieces under its leading and trailing space.
                       s.text(text_at(" orders ", 3, 0));
                       s.text(text_at("NIFTY  24,310.5", 3, 2));
                       s.text(text_at("BANKNIFTY 51,020", 3, 3));
                       // The inner border spans rows 4..6 but the clip leaves only row 5, so just
                       // its two sides show, at columns 3 and 12.
                       s.push_clip_rect({3, 5, 10, 1});
                       s.border({3, 4, 10, 3}, kWhite);
                       s.pop_clip();
                       s.fill_rect({15, 5, 0.1f, 1}, kWhite);
                       s.text(text_at("状態 o", 16, 5));
                     },
                     24, 7,
                     " ╭─ orders ───────────╮\n"
                     " │                    │\n"
                     " │ NIFTY  24,310.5    │\n"
                     " │ BANKNIFTY 51,020   │\n"
                     " │                    │\n"
                     " │ │        │  ▏状態 o│\n"
                     " ╰────────────────────╯\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- cell fields ----

TEST(Cells, OpaqueRectResetsTheGlyphButKeepsItsForeground) {
  Scene s;
  s.background = kBlack;
  auto t = text_at("x", 0, 0, kRed);
  // Every attribute gets a value other than its default, otherwise the reset checked below could
  // not be seen.
  t.size = 2;
  t.font = 3;
  t.bold = t.underline = true;
  s.text(t);
  s.fill_rect({0, 0, 1, 1}, Rgba{0, 1, 0, 1});
  const Grid g = render(s, 1, 1);
  const Cell& c = at(g, 1, 0, 0);
  EXPECT_EQ(c.ch, U' ');
  EXPECT_EQ(c.size, 1.0f);
  EXPECT_EQ(c.font, 0);
  EXPECT_EQ(c.bold, 0);
  EXPECT_EQ(c.underline, 0);
  expect_rgba(c.fg, kRed, "fg stays");
  expect_rgba(c.bg, Rgba{0, 1, 0, 1}, "bg");
}

TEST(Cells, TranslucentRectTintsBothColoursAndKeepsTheCharacter) {
  Scene s;
  s.background = kBlack;
  s.text(text_at("x", 0, 0, kWhite));
  s.fill_rect({0, 0, 1, 1}, Rgba{0, 0, 1, 0.5f});
  const Grid g = render(s, 1, 1);
  const Cell& c = at(g, 1, 0, 0);
  EXPECT_EQ(c.ch, U'x');
  // Half blue mixed with half of what was there: white text becomes (0.5, 0.5, 1), the black
  // background (0, 0, 0.5).
  expect_rgba(c.fg, Rgba{0.5f, 0.5f, 1, 1}, "fg");
  expect_rgba(c.bg, Rgba{0, 0, 0.5f, 1}, "bg");
}

TEST(Cells, TextCopiesItsAttributesAndBlendsTranslucentColourOverTheBackground) {
  Scene s;
  s.background = kBlack;
  auto t = text_at("ab", 0, 0, Rgba{1, 1, 1, 0.25f});
  t.size = 0.5f;
  t.font = 2;
  t.italic = true;
  s.text(t);
  const Grid g = render(s, 3, 1);
  // Reads the second character, which shows that the attributes reach more than the first cell.
  const Cell& c = at(g, 3, 1, 0);
  EXPECT_EQ(c.ch, U'b');
  EXPECT_EQ(c.size, 0.5f);
  EXPECT_EQ(c.font, 2);
  EXPECT_EQ(c.italic, 1);
  EXPECT_EQ(c.bold, 0);
  // The stored foreground is already blended: 0.25 white over black gives 0.25 per channel, with
  // alpha 1.
  expect_rgba(c.fg, Rgba{0.25f, 0.25f, 0.25f, 1}, "fg");
}

TEST(Cells, WideCharacterLeavesAPlaceholderInItsRightCell) {
  Scene s;
  s.text(text_at("a界b", 0, 0));
  const Grid g = render(s, 5, 1);
  EXPECT_EQ(at(g, 5, 0, 0).ch, U'a');
  EXPECT_EQ(at(g, 5, 1, 0).ch, U'界');
  // The zero marks the right half of the wide character. chars_to_string skips it, so four cells
  // give three characters.
  EXPECT_EQ(at(g, 5, 2, 0).ch, 0u);
  EXPECT_EQ(at(g, 5, 3, 0).ch, U'b');
  EXPECT_EQ(gfx::cells::chars_to_string(std::span<const Cell>(g).first(4)), "a界b");
}

TEST(Cells, CaretTakesTheRectColourWithAlpha) {
  Scene s;
  s.background = kBlack;
  s.fill_rect({0.2f, 0, 0.1f, 1}, Rgba{1, 0, 0, 0.5f});
  const Grid g = render(s, 2, 1);
  const Cell& c = at(g, 2, 0, 0);
  EXPECT_EQ(c.ch, U'\u258F');
  // Unlike translucent text, the bar keeps its own alpha in the foreground instead of being mixed
  // with the background.
  expect_rgba(c.fg, Rgba{1, 0, 0, 0.5f}, "fg");
  expect_rgba(c.bg, kBlack, "bg untouched");
}

// One pixel wide and two high, red above blue, so the two samples taken for one cell are easy to
// tell apart.
gfx::bitmap::Bitmap red_over_blue() {
  auto b = gfx::bitmap::Bitmap::from_rgba(1, 2, gfx::bitmap::Bytes{255, 0, 0, 255, 0, 0, 255, 255});
  EXPECT_TRUE(b.ok());
  return *b;
}

TEST(Cells, ImageBecomesAnUpperHalfBlockWithTwoSamples) {
  Scene s;
  s.background = kBlack;
  s.text(text_at("x", 0, 0));
  s.image({0, 0, 1, 1}, red_over_blue());
  const Grid g = render(s, 1, 1);
  const Cell& c = at(g, 1, 0, 0);
  // The glyph fills the upper half of the cell with the foreground and leaves the lower half to
  // the background, so one cell can show two image samples. It replaces the letter that was there.
  EXPECT_EQ(c.ch, U'\u2580');
  EXPECT_EQ(c.size, 1.0f);
  expect_rgba(c.fg, kRed, "upper sample");
  expect_rgba(c.bg, kBlue, "lower sample");
}

TEST(Cells, ImageUnderHalfOpacityMixesWithTheOldBackground) {
  Scene s;
  s.background = Rgba{1, 1, 1, 1};
  s.push_opacity(0.5f);
  s.image({0, 0, 1, 1}, red_over_blue());
  s.pop_opacity();
  const Grid g = render(s, 1, 1);
  const Cell& c = at(g, 1, 0, 0);
  // Both samples mix with the old background, not with the old foreground: half red and half white
  // gives (1, 0.5, 0.5).
  expect_rgba(c.fg, Rgba{1, 0.5f, 0.5f, 1}, "upper");
  expect_rgba(c.bg, Rgba{0.5f, 0.5f, 1, 1}, "lower");
}

TEST(Cells, FilledTriangleTintsBackgroundsOnly) {
  Scene s;
  s.background = kBlack;
  s.text(text_at("abcdef", 0, 1, kWhite));
  s.fill_path_ref(gfx::Path{}.move_to(0, 0).line_to(6, 3).line_to(0, 3).close(), kRed);
  const Grid g = render(s, 6, 3);
  // A filled path leaves the letters in place even though its colour is opaque, while an opaque
  // fill_rect would blank them.
  EXPECT_EQ(to_text(g, 6), "\nabcdef\n\n");
  // Row 1 samples y = 1.5, where the triangle spans x 0..3: columns 0..2 are tinted.
  for (std::uint32_t c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    expect_rgba(at(g, 6, c, 1).fg, kWhite, "fg stays");
    expect_rgba(at(g, 6, c, 1).bg, c < 3 ? kRed : kBlack, "bg");
  }
}

TEST(Cells, FillRulesDifferOnOverlaps) {
  // Two overlapping squares drawn the same way round: the overlap is inside for NonZero only.
  const auto build = [](std::uint8_t rule) {
    Scene s;
    s.background = kBlack;
    gfx::Path p = gfx::Path::rect({0, 0, 4, 1});
    // Appending the segments makes one path with two outlines. Two separate fills would paint the
    // overlap red under either rule and hide the difference.
    for (const auto& seg : gfx::Path::rect({2, 0, 4, 1}).segments) p.push(seg);
    s.fill_stroke_path(std::move(p), kRed, std::nullopt, rule);
    return render(s, 6, 1);
  };
  // Rule 0 behaves as non-zero and rule 1 as even-odd. The squares cover columns 0..3 and 2..5, so
  // columns 2 and 3 lie inside both outlines and only even-odd leaves them out.
  const Grid nonzero = build(0), evenodd = build(1);
  for (std::uint32_t c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    expect_rgba(at(nonzero, 6, c, 0).bg, kRed, "nonzero");
    expect_rgba(at(evenodd, 6, c, 0).bg, (c == 2 || c == 3) ? kBlack : kRed, "evenodd");
  }
}

TEST(Cells, SliverPolygonTintsTheCellHoldingItsMidpoint) {
  Scene s;
  s.background = kBlack;
  // The shape spans x 2.1 to 2.4 and misses the cell centre at 2.5, so sampling centres alone
  // would paint nothing. Its own midpoint, 2.25, falls in column 2.
  s.fill_path_ref(gfx::Path::rect({2.1f, 0, 0.3f, 1}), kRed);
  const Grid g = render(s, 4, 1);
  for (std::uint32_t c = 0; c < 4; ++c) expect_rgba(at(g, 4, c, 0).bg, c == 2 ? kRed : kBlack, "bg");
}

struct ShadowCase {
  const char* name;
  float blur;
  Rect expected_cells;  // the cells painted, as whole cells
  friend void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }
};

class ShadowGrowth : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowGrowth, PaintsTheGrownBox) {
  const ShadowCase& k = GetParam();
  Scene s;
  s.background = kBlack;
  s.shadow({3, 3, 2, 2}, kRed, 0, k.blur, 0, 0);
  const Grid g = render(s, 9, 9);
  for (std::uint32_t r = 0; r < 9; ++r) {
    for (std::uint32_t c = 0; c < 9; ++c) {
      const bool in = c >= k.expected_cells.x && c < k.expected_cells.x + k.expected_cells.w &&
                      r >= k.expected_cells.y && r < k.expected_cells.y + k.expected_cells.h;
      // Exact equality: a cell is either painted in the full shadow colour or left alone, with no
      // fading towards the edge.
      EXPECT_EQ(at(g, 9, c, r).bg == kRed, in) << c << "," << r;
    }
  }
}

// The box covers cells 3..4 on each axis. Growth by a fraction still paints every touched cell
// whole, so half a cell on each side, 2.5 to 5.5, already gives cells 2..5, the same as growth by
// a full cell. A NaN blur must end up with that box too, and zero blur must leave the box as it
// was.
INSTANTIATE_TEST_SUITE_P(Cells, ShadowGrowth,
                         ::testing::Values(ShadowCase{"blur_8_grows_one_cell", 8, {2, 2, 4, 4}},
                                           ShadowCase{"blur_2_grows_half_a_cell", 2, {2, 2, 4, 4}},
                                           ShadowCase{"blur_1_touches_neighbours", 1, {2, 2, 4, 4}},
                                           ShadowCase{"no_blur", 0, {3, 3, 2, 2}},
                                           ShadowCase{"nan_blur_grows_one_cell", kNan, {2, 2, 4, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cells, ShadowOffsetMovesTheBox) {
  Scene s;
  s.background = kBlack;
  // The last two arguments are the x and y offsets, taking cell (1, 1) to (3, 2). With no growth
  // the original cell must stay black.
  s.shadow({1, 1, 1, 1}, kRed, 0, 0, 2, 1);
  const Grid g = render(s, 5, 4);
  EXPECT_EQ(at(g, 5, 3, 2).bg, kRed);
  EXPECT_EQ(at(g, 5, 1, 1).bg, kBlack);
}

// ---- clip paths ----

TEST(Cells, ClipPathMasksRectsAndText) {
  Scene s;
  s.background = kBlack;
  // A diamond: row 1's centre line crosses it from x 1.5 to 4.5, row 0's from 2.5 to 3.5.
  s.push_clip_path(gfx::Path{}.move_to(3, 0).line_to(6, 3).line_to(3, 6).line_to(0, 3).close());
  s.fill_rect({0, 0, 6, 2}, kRed);
  s.text(text_at("abcdef", 0, 1));
  s.pop_clip();
  const Grid g = render(s, 6, 2);
  EXPECT_EQ(to_text(g, 6), "\n bcd\n");  // text cells by their centres: 1.5, 2.5, 3.5
  for (std::uint32_t c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(at(g, 6, c, 0).bg == kRed, c == 2 || c == 3);
    // A rect paints each cell that the clipped span reaches into, so column 4 is painted although
    // the span ends at 4.5. The letter there is dropped, because its centre lies exactly on the
    // right end.
    EXPECT_EQ(at(g, 6, c, 1).bg == kRed, c >= 1 && c <= 4);
  }
}

TEST(Cells, ClipRectInsideAClipPathDoesNotNarrowLaterItems) {
  // Two entries share the newest clip path but not the rectangle: what is drawn after the
  // inner rectangle is popped must be clipped by the path alone.
  Scene s;
  s.background = kBlack;
  s.push_clip_path(gfx::Path::rect({0, 0, 6, 1}));
  s.push_clip_rect({0, 0, 2, 1});
  // Blue may reach only columns 0 and 1. If the narrower clip stayed in force after the pop, the
  // red fill below would leave columns 2..5 black.
  s.fill_rect({0, 0, 6, 1}, kBlue);
  s.pop_clip();
  s.fill_rect({0, 0, 6, 1}, kRed);
  s.pop_clip();
  const Grid g = render(s, 6, 1);
  for (std::uint32_t c = 0; c < 6; ++c) EXPECT_EQ(at(g, 6, c, 0).bg, kRed) << c;
}

TEST(Cells, RectOutsideAFractionalClipPaintsNothing) {
  Scene s;
  s.background = kBlack;
  // Intersecting the two gives a left edge of 2.5 and a right edge of 1. Such an inverted span has
  // to count as empty before its ends are rounded out to whole cells.
  s.push_clip_rect({2.5f, 0.5f, 3, 1});
  s.fill_rect({0, 0, 1, 1}, kRed);  // wholly left of and above the clip
  s.pop_clip();
  const Grid g = render(s, 6, 2);
  for (const Cell& c : g) EXPECT_EQ(c.bg, kBlack);
}

// ---- absurd geometry finishes at once and draws only what the grid shows ----

struct HugeCase {
  const char* name;
  void (*build)(Scene&);
  std::string expected;
  friend void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
};

class HugeGeometry : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeGeometry, CutToTheGrid) {
  Scene s;
  GetParam().build(s);
  // A loop over the whole box instead of the grid never ends for the saturated cases; the
  // test's time limit turns that into a failure.
  const Grid g = render(s, 6, 3);
  EXPECT_EQ(to_text(g, 6), GetParam().expected);
}

// The saturated border ends at 0 on both axes, just before the first cell. The infinite one
// computes -inf + inf, which is NaN, and must draw nothing. The billion-wide border has its right
// side far off the grid, so only the left corners and the lines show; the tall one shows only its
// sides, at columns 1 and 3. Rects and polygons change colours, not characters, hence the blank
// text.
INSTANTIATE_TEST_SUITE_P(
    Cells, HugeGeometry,
    ::testing::Values(
        HugeCase{"billion_wide_border", [](Scene& s) { s.border({0, 0, 1e9f, 2}, kWhite); }, "┌─────\n└─────\n\n"},
        HugeCase{"saturated_border", [](Scene& s) { s.border({-3.4e38f, -3.4e38f, 3.4e38f, 3.4e38f}, kWhite); },
                 "\n\n\n"},
        HugeCase{"infinite_border", [](Scene& s) { s.border({-kInf, 1, kInf, 1e9f}, kWhite); }, "\n\n\n"},
        HugeCase{"billion_tall_border", [](Scene& s) { s.border({1, -1e9f, 3, 2e9f}, kWhite); }, " │ │\n │ │\n │ │\n"},
        HugeCase{"nan_border", [](Scene& s) { s.border({kNan, 0, 3, 3}, kWhite); }, "\n\n\n"},
        HugeCase{"huge_rect", [](Scene& s) { s.fill_rect({-1e30f, -1e30f, 2e30f, 2e30f}, kWhite); }, "\n\n\n"},
        HugeCase{"huge_polygon",
                 [](Scene& s) { s.fill_path_ref(gfx::Path::rect({-1e30f, -1e30f, 2e30f, 2e30f}), kWhite); },
                 "\n\n\n"},
        HugeCase{"far_text", [](Scene& s) { s.text(text_at("abc", 1e30f, 1)); }, "\n\n\n"},
        HugeCase{"nan_text", [](Scene& s) { s.text(text_at("abc", kNan, kNan)); }, "\n\n\n"},
        HugeCase{"huge_image",
                 [](Scene& s) {
                   // An image does write a character, so here the expected text proves that all 18
                   // cells were covered.
                   s.image({-1e30f, -1e30f, 2e30f, 2e30f}, *gfx::bitmap::Bitmap::from_rgba(1, 1, {9, 9, 9, 255}));
                 },
                 "▀▀▀▀▀▀\n▀▀▀▀▀▀\n▀▀▀▀▀▀\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- text of a grid ----

TEST(Cells, ToTextTrimsTrailingWhiteSpaceAndEndsEveryLine) {
  // Default cells count as blank, so the second row becomes an empty line but still gets its
  // newline.
  Grid g(6);
  g[0].ch = U'a';
  g[1].ch = U'b';
  g[2].ch = 0x3000;  // ideographic space is white space too
  EXPECT_EQ(to_text(g, 3), "ab\n\n");
  EXPECT_EQ(to_text(Grid(5), 3), "\n\n");  // the last run may be shorter
  EXPECT_EQ(to_text(Grid{}, 3), "");
  // Zero columns gives no row length to cut by, so the result is empty even though the grid holds
  // cells.
  EXPECT_EQ(to_text(g, 0), "");
}

TEST(Cells, DisplayWidths) {
  struct Case {
    char32_t c;
    std::uint32_t width;
  };
  // Control characters still take one column, and 0x110000, one past the last Unicode code point,
  // also falls back to 1. Zero-width characters do not advance the column, which is why a
  // combining mark is overwritten in the snapshot above.
  for (const Case& k : {Case{U'a', 1}, Case{0x07, 1}, Case{0x9F, 1}, Case{U'界', 2}, Case{0xFF21, 2},
                        Case{0x0301, 0}, Case{0x200B, 0}, Case{0x1160, 0}, Case{0xAD, 1}, Case{0x1F600, 2},
                        Case{0x110000, 1}}) {
    // The cast is needed because C++20 deletes the stream operator for char32_t; hex matches the
    // way the table is written.
    EXPECT_EQ(gfx::cells::display_width(k.c), k.width) << std::hex << static_cast<std::uint32_t>(k.c);
  }
}

}  // namespace
