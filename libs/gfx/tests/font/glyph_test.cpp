// Monospace and proportional glyph rasters, synthetic bold, subpixel variants and the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "gfx/font.h"
#include "gfx/font_face.h"
#include "gfx/glyph.h"

using namespace gfx::font;
using gfx::FontId;

namespace {

std::size_t ink(const std::vector<uint8_t>& b) {
  return static_cast<std::size_t>(std::count_if(b.begin(), b.end(), [](uint8_t v) { return v != 0; }));
}

// Columns that hold any coverage, as [first, last]; {-1, -1} when empty.
std::pair<int, int> ink_columns(const std::vector<uint8_t>& b, uint32_t width) {
  int first = -1, last = -1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] == 0) continue;
    const int x = static_cast<int>(i % width);
    first = first < 0 ? x : std::min(first, x);
    last = std::max(last, x);
  }
  return {first, last};
}

TEST(MonoGlyph, CodeFontSizeIsLimitedByTheLineHeight) {
  // Cells of 8 x 16 pixels: the advance would allow 8 / 0.6 = 13.33 px per em, the 2504-unit
  // line only 16 / 1.252.
  EXPECT_NEAR(mono_pixel_size(U'M', 4), 16.0f / 1.252f, 1e-4);
  EXPECT_NEAR(mono_pixel_size(U'M', 4), 12.78f, 0.01);
  EXPECT_NEAR(mono_pixel_size(U'a', 8), 2 * 16.0f / 1.252f, 1e-3);
}

TEST(MonoGlyph, BlankCharactersFillTheCellWithZeros) {
  for (char32_t c : {U' ', U'\t', U'\0', U'\x1F'}) {
    const auto b = raster_mono_glyph(c, 4);
    EXPECT_EQ(b.size(), 8u * 16u) << static_cast<uint32_t>(c);
    EXPECT_EQ(ink(b), 0u) << static_cast<uint32_t>(c);
  }
}

TEST(MonoGlyph, GlyphsSitInsideTheirCells) {
  primary_font();  // the built-in fallback faces
  struct Case { const char* name; char32_t c; uint32_t z; uint32_t cells; } cases[] = {
      {"M at zoom 4", U'M', 4, 1},  {"g at zoom 4", U'g', 4, 1},  {"box drawing", 0x2500, 4, 1},
      {"M at zoom 1", U'M', 1, 1},  {"M at zoom 24", U'M', 24, 1},
      {"emoji (fallback, wide)", 0x1F600, 4, 2}, {"Devanagari (fallback)", 0x939, 4, 1},
  };
  for (const auto& k : cases) {
    const auto b = raster_mono_glyph(k.c, k.z);
    const uint32_t w = k.cells * 2 * k.z;
    ASSERT_EQ(b.size(), std::size_t{w} * 4 * k.z) << k.name;
    EXPECT_GT(ink(b), 0u) << k.name;
    const CellGlyph g = mono_glyph(k.c, k.z);
    EXPECT_EQ(g.width, w) << k.name;
    EXPECT_EQ(g.height, 4 * k.z) << k.name;
    EXPECT_EQ(*g.bytes, b) << k.name;
  }
  // The box-drawing line spans the whole cell width, so neighbouring cells join.
  const auto line = raster_mono_glyph(0x2500, 4);
  EXPECT_EQ(ink_columns(line, 8), std::make_pair(0, 7));
}

TEST(MonoGlyph, BoldWidensByPassesThatGrowWithZoom) {
  struct Case { uint32_t z; int passes; } cases[] = {{1, 0}, {2, 1}, {4, 1}, {5, 1}, {6, 2}, {8, 2}, {24, 6}};
  for (const auto& k : cases) {
    const uint32_t w = 2 * k.z, h = 4 * k.z;
    std::vector<uint8_t> dot(std::size_t{w} * h, 0);
    dot[0] = 200;  // one pixel in the left column
    const auto bold = embolden_cell_glyph(dot, k.z, true);
    EXPECT_EQ(ink(bold), static_cast<std::size_t>(1 + k.passes)) << "zoom " << k.z;
    EXPECT_EQ(embolden_cell_glyph(dot, k.z, false), dot) << "zoom " << k.z;
  }
  // A real glyph at zoom 4 gains exactly one column on the right.
  const auto plain = mono_glyph_styled(U'l', 4, false, false);
  const auto bold = mono_glyph_styled(U'l', 4, true, false);
  const auto italic = mono_glyph_styled(U'l', 4, false, true);
  EXPECT_EQ(ink_columns(*bold.bytes, 8).second, ink_columns(*plain.bytes, 8).second + 1);
  EXPECT_EQ(*italic.bytes, *plain.bytes) << "italic changes no monospace raster";
}

TEST(EmboldenRows, DilatesToTheRight) {
  struct Case { std::vector<uint8_t> in; uint32_t width, passes; std::vector<uint8_t> out; } cases[] = {
      {{0, 255, 0, 0}, 4, 1, {0, 255, 255, 0}},
      {{0, 255, 0, 0}, 4, 2, {0, 255, 255, 255}},
      {{9, 0, 0, 5, 0, 0}, 3, 1, {9, 9, 0, 5, 5, 0}},  // rows stay apart
      {{10, 200, 50}, 3, 1, {10, 200, 200}},
      {{7, 0}, 2, 100, {7, 7}},
      {{}, 0, 3, {}},
  };
  for (auto& k : cases) {
    auto b = k.in;
    embolden_rows(b, k.width, k.passes);
    EXPECT_EQ(b, k.out);
  }
}

TEST(PropGlyph, QuantizeSize) {
  struct Case { float s; uint16_t q; } cases[] = {
      {0.0f, 1}, {0.06f, 1}, {0.0625f, 1}, {0.125f, 1}, {0.1875f, 2}, {1.0f, 8},
      {2.5f, 20}, {8.0f, 64}, {10.0f, 64}, {-3.0f, 1}, {NAN, 1}, {INFINITY, 64}, {-INFINITY, 1},
  };
  for (const auto& k : cases) EXPECT_EQ(quantize_size(k.s), k.q) << k.s;
}

TEST(PropGlyph, BlankCharactersAreEmpty) {
  const FontId f = primary_font().value();
  for (char32_t c : {U' ', U'\t', U'\0', U'\x7F', U'\x85', U'\x9F'}) {
    const PropGlyph g = raster_prop_glyph(c, f, 4, true, false, 2, 1.0f);
    EXPECT_EQ(g.width, 0u);
    EXPECT_EQ(g.height, 0u);
    EXPECT_TRUE(g.bytes->empty());
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);
  }
}

TEST(PropGlyph, SubpixelVariantsMixWithTheLeftNeighbour) {
  const FontId f = primary_font().value();
  const PropGlyph v0 = raster_prop_glyph(U'l', f, 4, false, false, 0, 1.0f);
  ASSERT_GT(v0.height, 0u);
  // Variant 0 is the raster itself plus one empty column on the right.
  for (uint32_t y = 0; y < v0.height; ++y) EXPECT_EQ((*v0.bytes)[y * v0.width + v0.width - 1], 0);
  for (uint8_t v : {1, 2, 3}) {
    const PropGlyph g = raster_prop_glyph(U'l', f, 4, false, false, v, 1.0f);
    ASSERT_EQ(g.width, v0.width);
    ASSERT_EQ(g.height, v0.height);
    EXPECT_EQ(g.left, v0.left);
    EXPECT_EQ(g.top, v0.top);
    const float r = v / 4.0f;
    for (uint32_t y = 0; y < g.height; ++y) {
      for (uint32_t x = 0; x < g.width; ++x) {
        const float here = (*v0.bytes)[y * g.width + x];
        const float left = x == 0 ? 0.0f : (*v0.bytes)[y * g.width + x - 1];
        EXPECT_EQ((*g.bytes)[y * g.width + x], static_cast<uint8_t>(here * (1 - r) + left * r))
            << "variant " << int(v) << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(*raster_prop_glyph(U'l', f, 4, false, false, 6, 1.0f).bytes,
            *raster_prop_glyph(U'l', f, 4, false, false, 2, 1.0f).bytes) << "variant modulo 4";
}

TEST(PropGlyph, GlyphsStandOnTheBaselineOfTheirLine) {
  const FontId f = primary_font().value();
  struct Case { char32_t c; float s; } cases[] = {{U'x', 1.0f}, {U'g', 1.0f}, {U'M', 2.0f}, {U'M', 0.5f}};
  for (const auto& k : cases) {
    const PropGlyph g = raster_prop_glyph(k.c, f, 4, false, false, 0, k.s);
    const int line = static_cast<int>(std::round(16 * k.s));
    EXPECT_GE(g.top, -1) << static_cast<char>(k.c);
    EXPECT_LE(g.top + static_cast<int>(g.height), line + 1) << static_cast<char>(k.c);
    EXPECT_GT(g.height, 0u);
  }
  // x and g share the x-height top; g reaches below it.
  const PropGlyph x = raster_prop_glyph(U'x', f, 4, false, false, 0, 1.0f);
  const PropGlyph g = raster_prop_glyph(U'g', f, 4, false, false, 0, 1.0f);
  EXPECT_GT(g.top + static_cast<int>(g.height), x.top + static_cast<int>(x.height));
}

TEST(PropGlyph, SyntheticBoldAddsColumns) {
  const FontId f = primary_font().value();
  struct Case { uint32_t z; float s; uint32_t extra; } cases[] = {
      {4, 1.0f, 1}, {8, 1.0f, 2}, {1, 1.0f, 1} /* at least one */, {4, 3.0f, 3}, {4, 1e30f, 64}};
  for (const auto& k : cases) {
    const PropGlyph plain = raster_prop_glyph(U'l', f, k.z, false, false, 0, k.s);
    const PropGlyph bold = raster_prop_glyph(U'l', f, k.z, true, false, 0, k.s);
    EXPECT_EQ(bold.width, plain.width + k.extra) << k.z << " " << k.s;
    EXPECT_EQ(bold.height, plain.height);
  }
}

TEST(GlyphCache, SharesBitmapsAndStaysBounded) {
  const FontId f = primary_font().value();
  const CellGlyph a = mono_glyph(U'A', 4);
  EXPECT_EQ(mono_glyph(U'A', 4).bytes, a.bytes) << "a cache hit shares the bitmap";
  const PropGlyph p = prop_glyph(U'A', f, 4, false, false, 1);
  EXPECT_EQ(prop_glyph_sized(U'A', f, 4, false, false, 5, 1.0f).bytes, p.bytes);
  // Control characters are cheap keys (32 x 4 variants x 64 sizes = 8,192, twice the cache's
  // young half); 'A' is drawn again every 50 other glyphs, as a glyph of every frame would be.
  const PropGlyph hot = prop_glyph_cached(U'A', f, 4, false, false, 1, 8);
  size_t looked_up = 0, most = 0;
  for (char32_t c = 0; c < 0x20; ++c)
    for (uint8_t v = 0; v < 4; ++v)
      for (uint16_t q = 1; q <= 64; ++q) {
        prop_glyph_cached(c, f, 4, false, false, v, q);
        most = std::max(most, prop_cache_size());
        if (++looked_up % 50 == 0) {
          EXPECT_EQ(prop_glyph_cached(U'A', f, 4, false, false, 1, 8).bytes, hot.bytes)
              << "a glyph in use is never dropped, after " << looked_up << " others";
        }
      }
  EXPECT_LE(most, 8192u) << "the cache never holds more than 8,192 entries";
  EXPECT_GE(most, 4096u) << "and is not emptied before it is half full";
  // Bitmaps callers still hold outlive their entries.
  EXPECT_FALSE(p.bytes->empty());
}

TEST(GlyphCache, BoundedWhenGlyphsInUseMoveUpAtEveryTurn) {
  // Each round draws the same 2,000 glyphs and then 5,000 new ones: the glyphs in use move from
  // the old generation to the young one after every turn, and must not push the young one past
  // its half of the limit. Keys are control characters (nothing to raster) at distinct zooms.
  const FontId f = primary_font().value();
  auto key = [&](uint32_t n) {
    prop_glyph_cached(n % 32, f, 40 + n / 8192, false, false, (n / 32) % 4, uint16_t((n / 128) % 64 + 1));
  };
  size_t most = 0;
  uint32_t fresh = 2000;
  for (int round = 0; round < 8; ++round) {
    for (uint32_t n = 0; n < 2000; ++n, most = std::max(most, prop_cache_size())) key(n);
    for (int i = 0; i < 5000; ++i, most = std::max(most, prop_cache_size())) key(fresh++);
  }
  EXPECT_LE(most, 8192u);
}

}  // namespace
