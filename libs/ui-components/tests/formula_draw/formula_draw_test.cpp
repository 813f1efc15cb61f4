/*
 * Checks how formulas become filled polygons: the cache that shares finished formulas, the
 * conversion of a formula's size to terminal-like cells, and the outlines drawn for glyphs, fences
 * and rules. Most drawing tests build a MathBox by hand or with layout_text, pass it to
 * draw_formula with an origin, and inspect the polygons appended to the output list. Coordinates
 * are in ems with y growing downwards. The last test takes the whole path, from source text to
 * rendered pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/png.h"
#include "gfx/scene.h"
#include "md_parser/math.h"
#include "ui_components/math_draw.h"
#include "ui_components/math_font.h"
#include "ui_components/math_layout.h"

namespace {

namespace m = ui_components::math;
using m::MathBox;
using m::PolygonList;
using m::ShapeKind;

// The limits start inverted so that the first point sets all four. An empty polygon list leaves
// them inverted, which is why callers that could get no ink check for that first.
struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds bounds(const PolygonList& polys) {
  Bounds b;
  for (const auto& p : polys)
    for (const gfx::Vec2 v : p) {
      b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
      b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
    }
  return b;
}

TEST(FormulaCache, SameSourceGivesTheSameSharedFormula) {
  const m::SharedFormula a = m::formula("x^2 + 1");
  // Handles are compared by identity, not by content: a cache hit must return the very same
  // object.
  EXPECT_EQ(m::formula("x^2 + 1"), a);
  EXPECT_EQ(m::formula_for("x^2 + 1"), a);
  EXPECT_NE(m::formula("x^2 + 2"), a);
  EXPECT_TRUE(a->parsed);
  EXPECT_FALSE(a->paths.empty());
}

// Together with a_0 the loop makes 65 different sources, one more than the cache holds. Since they
// alone fill it, entries left by other tests do not affect the outcome.
TEST(FormulaCache, SixtyFiveSourcesDropTheLeastRecentlyUsed) {
  const m::SharedFormula first = m::formula("a_0");
  for (int i = 1; i <= 64; ++i) m::formula("a_" + std::to_string(i));
  EXPECT_EQ(m::formula_cache_size(), 64u);
  const m::SharedFormula again = m::formula("a_0");
  // Holding `first` keeps the old object alive, so the new one cannot reuse its address and the
  // comparison is meaningful.
  EXPECT_NE(again, first);  // recomputed: the old one lives on only through our reference
  EXPECT_EQ(again->paths, first->paths);
}

TEST(FormulaCache, AUseInBetweenKeepsAnEntry) {
  const m::SharedFormula first = m::formula("b_0");
  // b_0 to b_63 fill the 64 places exactly, with b_0 as the oldest entry. Were a hit not to
  // refresh it, b_64 would push it out.
  for (int i = 1; i <= 63; ++i) m::formula("b_" + std::to_string(i));
  EXPECT_EQ(m::formula("b_0"), first);  // now the most recent
  m::formula("b_64");                   // drops b_1 instead
  EXPECT_EQ(m::formula("b_0"), first);
  EXPECT_EQ(m::formula_cache_size(), 64u);
}

TEST(Formula, UnparsableSourceShowsItsTextUpright) {
  ASSERT_FALSE(md_parser::math::parse("1 +").ok());
  const m::SharedFormula f = m::formula("1 +");
  EXPECT_FALSE(f->parsed);
  PolygonList want;
  // Built at size 1 from the origin, as the cached paths are, so the polygons can be compared
  // exactly.
  m::draw_formula(m::layout_text(1.0f, "1 +", false), 0, 0, want);
  EXPECT_EQ(f->paths, want);
  // The slanted drawing must differ, or the comparison above would not show which style was used.
  PolygonList italic;
  m::draw_formula(m::layout_text(1.0f, "1 +", true), 0, 0, italic);
  EXPECT_NE(f->paths, italic);
}

TEST(Formula, EmptySourceIsOneEmTallAndMinimallyWide) {
  const m::SharedFormula f = m::formula("");
  EXPECT_FALSE(f->parsed);
  EXPECT_TRUE(f->paths.empty());
  EXPECT_FLOAT_EQ(f->width, 0.1f);
  EXPECT_FLOAT_EQ(f->height, 1.0f);
}

TEST(FormulaSize, ScaleIsClampedAndWidthDoubled) {
  m::Formula f;
  f.width = 1.3f;
  f.height = 1.1f;
  struct Case {
    // Scale is held between 0.75 and 8, and cells are rounded up. At 1, width 2 * 1.3 = 2.6 gives
    // 3 and height 1.1 gives 2. At 20 the limit of 8 gives 20.8 and 8.8, so 21 and 9. NaN ends up
    // at the lower limit.
    float scale, w, h;
  } cases[] = {{1.0f, 3, 2}, {0.5f, 2, 1}, {0.75f, 2, 1}, {20.0f, 21, 9}, {8.0f, 21, 9}, {NAN, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(m::formula_cells(f, c.scale), std::make_pair(c.w, c.h)) << c.scale;
  }
  const m::SharedFormula x = m::formula("x");
  EXPECT_EQ(m::formula_size("x", 2.0f), m::formula_cells(*x, 2.0f));
}

TEST(DrawGlyphs, MissingCharacterIsAnOutlinedBox) {
  ASSERT_FALSE(m::has_glyph(U'\u4E00'));
  PolygonList out;
  const MathBox run = m::layout_text(2.0f, "\u4E00", false);
  m::draw_formula(run, 1.0f, 0.0f, out);
  ASSERT_FALSE(out.empty());
  // The run is drawn at y = 0, so its baseline lies at its ascent. The outline is stroked along
  // its centre line, so half the rule thickness sticks out on each side.
  const float base = run.ascent, t = m::rule_thickness(2.0f) / 2;
  const Bounds b = bounds(out);
  // At size 2 the box is inset by 0.2, is 1.0 wide and stands 1.2 above the baseline.
  EXPECT_NEAR(b.x0, 1.0f + 0.2f - t, 1e-3);
  EXPECT_NEAR(b.x1, 1.0f + 0.2f + 1.0f + t, 1e-3);
  EXPECT_NEAR(b.y0, base - 1.2f - t, 1e-3);
  EXPECT_NEAR(b.y1, base + t, 1e-3);
  // Contours share one winding direction, so the signed area must not be negative.
  for (const auto& p : out) EXPECT_GE(m::signed_area(p), 0.0f);
}

TEST(DrawGlyphs, ItalicDigitIsTheUprightGlyphSlanted) {
  ASSERT_TRUE(m::has_glyph(U'1'));
  MathBox run;
  run.kind = MathBox::Kind::Glyphs;
  // The glyph starts at x 0.5 with size 1. These values return in the expected contours, where the
  // ascent of 0.792 becomes the baseline because the run is drawn at the origin.
  run.glyphs.push_back({U'1', 0.5f, 1.0f, true});
  run.ascent = 0.792f;
  run.height = 1.0f;
  PolygonList got;
  m::draw_formula(run, 0, 0, got);
  const auto upright = m::char_outline(U'1', false);
  ASSERT_TRUE(upright && upright->first);
  PolygonList want;
  // The slant of 0.21 is applied to the upright outline, so an italic digit needs no outline of
  // its own.
  m::append_glyph_contours(*upright->first, 0.21f, 1.0f, 0.5f, 0.792f, want);
  EXPECT_EQ(got, want);
}

TEST(DrawGlyphs, SpaceDrawsNothing) {
  PolygonList out;
  m::draw_formula(m::layout_text(1.0f, "   ", false), 0, 0, out);
  EXPECT_TRUE(out.empty());
}

// A hand-made box for one drawn shape, with side 0 for the opening and 1 for the closing form. The
// tests below rely on the default size of 0.5 by 2 for their mirror axis and bounds.
MathBox shape(ShapeKind k, std::uint8_t side, float w = 0.5f, float h = 2.0f) {
  MathBox b;
  b.kind = MathBox::Kind::Shape;
  b.shape = k;
  b.side = side;
  b.thickness = 0.06f;
  b.width = w;
  b.height = h;
  b.ascent = h / 2;
  return b;
}

// Looks for the point in any polygon, whatever its position there, because mirroring reverses the
// winding and the two outlines need not list their points in the same order.
bool near_point_in(gfx::Vec2 p, const PolygonList& polys) {
  for (const auto& poly : polys)
    for (const gfx::Vec2 q : poly)
      if (std::abs(p.x - q.x) < 1e-4f && std::abs(p.y - q.y) < 1e-4f) return true;
  return false;
}

TEST(DrawShapes, ClosingFencesMirrorOpeningOnes) {
  for (ShapeKind k : {ShapeKind::Parenthesis, ShapeKind::Bracket, ShapeKind::Brace, ShapeKind::Floor,
                      ShapeKind::Ceiling}) {
    PolygonList open, close;
    m::draw_formula(shape(k, 0), 3.0f, 1.0f, open);
    m::draw_formula(shape(k, 1), 3.0f, 1.0f, close);
    ASSERT_FALSE(open.empty());
    PolygonList mirrored = open;
    // Reflects about the middle of the box, which spans x 3.0 to 3.5: a point at 3.1 moves to 3.4.
    for (auto& p : mirrored)
      for (gfx::Vec2& v : p) v.x = 3.0f + (3.5f - v.x);
    for (const auto& p : close)
      for (const gfx::Vec2 v : p) ASSERT_TRUE(near_point_in(v, mirrored)) << static_cast<int>(k);
    // The check runs both ways, so neither side may have points that the other lacks.
    for (const auto& p : mirrored)
      for (const gfx::Vec2 v : p) ASSERT_TRUE(near_point_in(v, close)) << static_cast<int>(k);
  }
}

TEST(DrawShapes, EveryStrokedOutlineHasNonNegativeAreaAndStaysNearItsBox) {
  // Walks the kinds by number up to DoubleBar; a kind declared after it would not be covered here.
  for (int k = 0; k <= static_cast<int>(ShapeKind::DoubleBar); ++k) {
    for (std::uint8_t side : {0, 1}) {
      PolygonList out;
      m::draw_formula(shape(static_cast<ShapeKind>(k), side), 1.0f, 2.0f, out);
      ASSERT_FALSE(out.empty()) << k;
      for (const auto& p : out) {
        EXPECT_GE(p.size(), 3u) << k;
        EXPECT_GE(m::signed_area(p), 0.0f) << k;
      }
      // The box runs from (1, 2) to (1.5, 4), and the margin of 0.1 leaves room for stroke width
      // and curves.
      const Bounds b = bounds(out);
      EXPECT_GT(b.x0, 1.0f - 0.1f) << k;
      EXPECT_LT(b.x1, 1.5f + 0.1f) << k;
      EXPECT_GT(b.y0, 2.0f - 0.1f) << k;
      EXPECT_LT(b.y1, 4.0f + 0.1f) << k;
    }
  }
}

TEST(DrawShapes, ContourIntegralAddsTheOval) {
  PolygonList integral, contour;
  m::draw_formula(shape(ShapeKind::Integral, 0), 0, 0, integral);
  m::draw_formula(shape(ShapeKind::ContourIntegral, 0), 0, 0, contour);
  EXPECT_GT(contour.size(), integral.size());
}

TEST(DrawFormula, CompositeOffsetsChildrenAndRulesAreRectangles) {
  MathBox rule;
  rule.kind = MathBox::Kind::Rule;
  rule.width = 2.0f;
  rule.height = 0.1f;
  MathBox group;
  group.kind = MathBox::Kind::Composite;
  group.children.push_back({0.5f, 0.25f, rule});
  PolygonList out;
  m::draw_formula(group, 1.0f, 1.0f, out);
  ASSERT_EQ(out.size(), 1u);
  // Origin 1 plus child offset gives the corner (1.5, 1.25); width 2 and height 0.1 lead to (3.5,
  // 1.35). Corners run from the top left through the top right.
  EXPECT_EQ(out[0], (m::PointList{{1.5f, 1.25f}, {3.5f, 1.25f}, {3.5f, 1.35f}, {1.5f, 1.35f}}));
  m::translate_point_lists(out, -1.5f, 0.0f);
  EXPECT_EQ(out[0][0], (gfx::Vec2{0.0f, 1.25f}));
}

TEST(DrawFormula, SquareRootOfATallFractionIsDrawnInsideItsBox) {
  const m::SharedFormula f = m::formula("sqrt(a/b)");
  ASSERT_TRUE(f->parsed);
  const Bounds b = bounds(f->paths);
  EXPECT_GT(b.x0, -0.1f);
  EXPECT_LT(b.x1, f->width + 0.1f);
  EXPECT_GT(b.y0, -0.1f);
  EXPECT_LT(b.y1, f->height + 0.1f);
}

// Formulas filled by the CPU renderer into build/formula_draw.png (an em is `scale` cells high,
// cells twice as high as wide): a picture to look at, and a check that ink lands inside each
// formula's cell box and nowhere else.
TEST(FormulaScreenshot, CpuRendererFillsEachFormulaInItsBox) {
  // The order matters: the loop expects the first eight to parse and the last two to fall back to
  // text.
  const std::vector<std::string> sources{
      "x^2 + y^2 = r^2", "(a + b)/(c - d)", "sqrt(b^2 - 4*a*c)", "sum(f(i), i:=1, n) = prod(g(j), j:=1, m)",
      "int(f(x), a, b)", "[[1, 0], [0, 1]]", "oint(E, S)", "root(3, x + 1) = abs((a/b)/c)", "1 +", "\u4E00 x"};
  const float scale = 3.0f;
  gfx::Scene scene;
  scene.background = {1, 1, 1, 1};
  const gfx::Rgba ink{0.05f, 0.05f, 0.2f, 1};
  float top = 1.0f;
  std::vector<gfx::Rect> boxes;
  for (const std::string& src : sources) {
    const m::SharedFormula f = m::formula(src);
    // One box is added at the end of each pass, so boxes.size() is the index of the current source
    // here.
    EXPECT_EQ(f->parsed, boxes.size() < 8) << src;  // the last two show their text
    const auto [w, h] = m::formula_size(src, scale);
    gfx::Path path;
    for (const auto& poly : f->paths) {
      // Cells are twice as high as wide, so x is scaled by 6 and y by 3 to keep the proportions.
      // The 2.0 is the left margin in cells.
      path.move_to(2.0f + 2.0f * scale * poly[0].x, top + scale * poly[0].y);
      for (std::size_t i = 1; i < poly.size(); ++i) path.line_to(2.0f + 2.0f * scale * poly[i].x, top + scale * poly[i].y);
      path.close();
    }
    scene.fill_path_ref(std::move(path), ink);
    boxes.push_back({2.0f, top, w, h});
    // The empty row between boxes leaves half a row of tolerance to each neighbour in the pixel
    // check below.
    top += h + 1.0f;
  }
  // A cell is 8 by 16 pixels, and the picture is 110 cells wide.
  const std::uint32_t width = 110 * 8;
  const std::int32_t height = static_cast<std::int32_t>(top * 16);
  auto px = gfx::image::render_scene(scene, width, height);
  ASSERT_TRUE(px.ok()) << px.error();
  auto png = gfx::image::encode_png_xrgb(width, static_cast<std::uint32_t>(height), *px);
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(gfx::image::write_file(std::string(QUARN_BINARY_DIR) + "/formula_draw.png", *png).ok());
  std::vector<int> inked(boxes.size(), 0);
  int stray = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The top byte is masked off and only pure white counts as background, so faint edge pixels
      // count as ink too.
      if (((*px)[y * width + x] & 0xffffffu) == 0xffffffu) continue;
      // Converts the pixel's centre back to cells: x = 16 gives 16.5 / 8 = 2.0625, just inside the
      // left edge of the boxes.
      const float cx = (x + 0.5f) / 8.0f, cy = (y + 0.5f) / 16.0f;
      bool inside = false;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const gfx::Rect& b = boxes[i];
        if (cx >= b.x - 0.5f && cx <= b.x + b.w + 0.5f && cy >= b.y - 0.5f && cy <= b.y + b.h + 0.5f) {
          ++inked[i];
          inside = true;
        }
      }
      if (!inside) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(inked[i], 50) << sources[i];
}

}  // namespace
