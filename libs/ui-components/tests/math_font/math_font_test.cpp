/*
 * Checks the built-in math font from loading to use: glyph lookup, outlines flattened to polygons,
 * italic forms, taller variants of stretching signs, and the cache of outlines. Most tests reach
 * the loaded font through font() and build outlines through outline_of(), while the with_font
 * functions are given a null font to show the defaults. Outlines are measured in ems with y
 * pointing down, although the font's own units count upwards. The cache belongs to a thread, so
 * the test that counts its entries runs on a new one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ui_components/math_font.h"

namespace {

namespace m = ui_components::math;
using gfx::Vec2;

const m::MathFont& font() {
  const m::MathFont* f = m::math_font();
  if (f == nullptr) ADD_FAILURE() << "the built-in math font did not load";
  return *f;
}

// Builds the outline afresh instead of asking the cache. A missing glyph records a failure and
// yields an empty outline, so the calling test can carry on.
m::GlyphOutline outline_of(char32_t c) {
  auto o = m::build_glyph_outline(font().glyph_index(c));
  EXPECT_TRUE(o.has_value());
  return o ? *o : m::GlyphOutline{};
}

TEST(MathFont, BuiltInFontLoads) {
  ASSERT_NE(m::math_font(), nullptr);
  // Pointer equality: both calls must hand out the same font object, not two equal ones.
  EXPECT_EQ(m::math_font(), m::load_math_font());
  EXPECT_EQ(font().units_per_em(), 1000.0f);
  // The cache test below asks for glyph ids up to 2049, so the font needs more glyphs than that.
  EXPECT_GT(font().glyph_count(), 2049u);
  EXPECT_TRUE(m::has_glyph(U'x'));
  EXPECT_TRUE(m::has_glyph(U'\u222B'));
  EXPECT_FALSE(m::has_glyph(U'\U0010FFFD'));
}

TEST(MathFont, SpaceHasAnAdvanceButNoContours) {
  const m::GlyphOutline space = outline_of(U' ');
  EXPECT_TRUE(space.contours.empty());
  // With no points to measure, the box is all zeros rather than an inverted or infinite one.
  EXPECT_EQ(space.min, (Vec2{0, 0}));
  EXPECT_EQ(space.max, (Vec2{0, 0}));
  EXPECT_GT(space.advance, 0.0f);
  EXPECT_EQ(m::char_advance(U' ', false), space.advance);
}

TEST(MathFont, OutlinesAreClosedPolygonsInsideTheirBox) {
  for (char32_t c : {U'o', U'l', U'x', U'8', U'\u222B', U'\u03B1'}) {
    const m::GlyphOutline o = outline_of(c);
    ASSERT_FALSE(o.contours.empty()) << static_cast<int>(c);
    for (const auto& contour : o.contours) {
      EXPECT_GE(contour.size(), 3u);
      for (const Vec2 p : contour) {
        EXPECT_TRUE(p.x >= o.min.x && p.x <= o.max.x && p.y >= o.min.y && p.y <= o.max.y);
      }
    }
    // y points down: ink above the baseline is negative.
    EXPECT_LT(o.min.y, 0.0f) << static_cast<int>(c);
  }
  EXPECT_EQ(outline_of(U'o').contours.size(), 2u);  // the counter is a contour of its own
  // The minus sign is a rectangle: four corners, the closing edge implicit.
  const m::GlyphOutline minus = outline_of(U'\u2212');
  ASSERT_EQ(minus.contours.size(), 1u);
  EXPECT_EQ(minus.contours[0].size(), 4u);
}

TEST(MathFont, ItalicLettersUseTheMathItalicForms) {
  // Italic h is U+210E because its place in the run of mathematical italic letters, U+1D455, is
  // reserved. A fixed offset from the plain letter would miss it.
  const struct { char32_t plain; char32_t italic; } cases[] = {
      {U'x', U'\U0001D465'}, {U'h', U'\u210E'}, {U'a', U'\U0001D44E'}, {U'Z', U'\U0001D44D'},
      {U'\u03B1', U'\U0001D6FC'}, {U'\u03C9', U'\U0001D714'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m::math_italic(c.plain), c.italic);
    const auto italic = m::char_outline(c.plain, true);
    ASSERT_TRUE(italic.has_value());
    EXPECT_FALSE(italic->second) << "a real italic form is not slanted again";
    const auto expected = m::glyph_outline(font().glyph_index(c.italic));
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(italic->first, expected) << "the cached outline of the italic glyph";
    EXPECT_EQ(m::char_advance(c.plain, true), font().glyph_advance(font().glyph_index(c.italic)));
  }
  // A digit has no italic form: its upright glyph, to be slanted by the drawing.
  const auto one = m::char_outline(U'1', true);
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(one->second);
  EXPECT_EQ(one->first, m::glyph_outline(font().glyph_index(U'1')));
  EXPECT_FALSE(m::char_outline(U'1', false)->second);
  EXPECT_FALSE(m::math_italic(U'1').has_value());
  EXPECT_FALSE(m::char_outline(U'\U0010FFFD', false).has_value());
  // A character without a glyph still takes up 0.6 em, so text around it keeps its spacing.
  EXPECT_EQ(m::char_advance(U'\U0010FFFD', false), 0.6f);
}

TEST(MathFont, CollectorDropsShortContoursAndFlattensOnlyBentCurves) {
  // Two points enclose no area, so the contour is dropped even though it was closed properly.
  m::OutlineCollector two(1000);
  two.move_to({0, 0});
  two.line_to({100, 0});
  two.close();
  EXPECT_TRUE(two.take_contours().empty());

  m::OutlineCollector tri(1000);
  tri.move_to({0, 0});
  tri.line_to({1000, 0});
  tri.line_to({0, 500});
  tri.close();
  const auto contours = tri.take_contours();
  ASSERT_EQ(contours.size(), 1u);
  // Points are divided by the 1000 units per em and y is negated: (0, 500) becomes (0, -0.5).
  EXPECT_EQ(contours[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {0, -0.5f}}));

  // A straight quad (control at the chord's middle) and cubic (controls at its thirds) give
  // their end point only.
  m::OutlineCollector flat(1000);
  flat.move_to({0, 0});
  flat.quad_to({500, 0}, {1000, 0});
  flat.curve_to({1000, 300}, {1000, 600}, {1000, 900});
  flat.close();
  EXPECT_EQ(flat.take_contours(), (std::vector<std::vector<Vec2>>{{{0, 0}, {1, 0}, {1, -0.9f}}}));

  m::OutlineCollector bent(1000);
  bent.move_to({0, 0});
  bent.quad_to({500, 1000}, {1000, 0});
  bent.curve_to({1000, -1000}, {0, -1000}, {0, 0});
  // This contour was never closed, yet taking the contours still delivers it.
  const auto curve = bent.take_contours();
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_GT(curve[0].size(), 10u);
  // The start point, then at most 1024 points for each of the two curves. The last point repeats
  // the start, since the second curve ends there.
  EXPECT_LE(curve[0].size(), 1u + 1024u + 1024u);
  EXPECT_EQ(curve[0].back(), (Vec2{0, 0}));
}

TEST(MathFont, SizeVariantsFromTheMathTable) {
  const std::uint32_t integral = font().glyph_index(U'\u222B');
  const auto variants = font().vertical_variants(integral);
  ASSERT_GE(variants.size(), 2u);
  const auto v = m::size_variant(U'\u222B', 2.0f);
  ASSERT_TRUE(v.has_value());
  // A variant may fall short of the wanted height by 0.001, which absorbs rounding; the loop below
  // allows the same slack when it checks that the earlier variants are too short.
  EXPECT_GE(v->height, 1.999f);
  // It is the first variant that tall: every earlier one is shorter.
  for (const std::uint16_t g : variants) {
    if (g == v->glyph) break;
    const auto o = m::glyph_outline(g);
    EXPECT_LT(o->max.y - o->min.y + 0.001f, 2.0f);
  }
  const auto o = m::glyph_outline(v->glyph);
  // The top of the box is its smallest y, negative above the baseline, so the ascent is that value
  // with its sign turned.
  EXPECT_EQ(v->ascent, -o->min.y);
  EXPECT_EQ(v->advance, o->advance);
  EXPECT_GT(v->italic_correction, 0.0f) << "integral variants carry italic corrections";

  // There is no nearest match: a letter without taller forms and a height beyond the largest
  // variant both give nothing, and the caller has to handle that.
  EXPECT_FALSE(m::size_variant(U'a', 1.0f).has_value());
  EXPECT_FALSE(m::size_variant(U'\u222B', 100.0f).has_value());
  for (char32_t c : {U'(', U')', U'[', U'{', U'|', U'\u221A', U'\u2211'}) {
    EXPECT_GE(font().vertical_variants(font().glyph_index(c)).size(), 2u) << static_cast<int>(c);
    EXPECT_TRUE(m::size_variant(c, 1.2f).has_value()) << static_cast<int>(c);
  }
}

// Empty or meaningless font data gives no font instead of a broken one. Without a font, a space
// still counts as present, any advance asked for here is 0.6, and outlines and variants are
// absent.
TEST(MathFont, WithoutAFontEverythingHasItsDefault) {
  EXPECT_FALSE(m::MathFont::load({}).has_value());
  const std::vector<std::uint8_t> junk(4096, 0x5A);
  EXPECT_FALSE(m::MathFont::load(junk).has_value());
  const m::MathFont* none = nullptr;
  EXPECT_TRUE(m::with_font::has_glyph(none, U' '));
  EXPECT_FALSE(m::with_font::has_glyph(none, U'a'));
  EXPECT_EQ(m::with_font::char_advance(none, U'a', true), 0.6f);
  EXPECT_FALSE(m::with_font::char_outline(none, U'a', false).has_value());
  EXPECT_FALSE(m::with_font::size_variant(none, U'\u222B', 1.0f).has_value());
  EXPECT_EQ(m::with_font::glyph_outline(none, 5), nullptr);
  EXPECT_FALSE(m::with_font::build_glyph_outline(none, 5).has_value());
  // An id past the last glyph has no outline even with the font.
  EXPECT_EQ(m::glyph_outline(font().glyph_count()), nullptr);
}

TEST(MathFont, OutlineCacheEmptiesWholeWhenFull) {
  // A fresh thread has its own, empty cache.
  std::thread([] {
    EXPECT_EQ(m::outline_cache_size(), 0u);
    const m::SharedOutline first = m::glyph_outline(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m::glyph_outline(1), first);
    // Ids 2 to 2048 join id 1, which makes exactly 2048 entries: the cache is full but nothing has
    // been dropped yet.
    for (std::uint32_t g = 2; g <= 2048; ++g) (void)m::glyph_outline(g);
    EXPECT_EQ(m::outline_cache_size(), 2048u);
    EXPECT_EQ(m::glyph_outline(1), first) << "still cached";
    (void)m::glyph_outline(2049);  // the 2,049th id empties the cache before it is stored
    EXPECT_EQ(m::outline_cache_size(), 1u);
    const m::SharedOutline again = m::glyph_outline(1);
    // The test still holds the first outline, so the rebuilt one cannot land at the same address
    // and the pointers must differ. Reading its contours afterwards also shows that an outline
    // outlives its place in the cache.
    EXPECT_NE(again, first) << "rebuilt";
    EXPECT_EQ(again->contours, first->contours);
  }).join();
}

}  // namespace
