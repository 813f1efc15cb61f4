// Text runs on the CPU: placement of cell-font and proportional glyphs, reduced glyphs,
// underlines, clip rectangles and clip masks. Glyph shapes come from the font library, so the
// tests compare with its rasters rather than with fixed pixel images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/font.h"
#include "font/glyph_cache.h"
#include "gfx/glyph.h"
#include "image/blend.h"
#include "image/draw.h"

namespace gfx::image {
namespace {

constexpr Rgba kWhite{1, 1, 1, 1};

// Glyph boxes are painted eight pixels at a time where the processor can, else four: the tests
// that compare whole runs with texel-by-texel painting run both ways (the eight-wide way only
// where the processor has it).
struct WideGlyphs {
  explicit WideGlyphs(bool on) { px::set_wide_glyphs(on); }
  ~WideGlyphs() { px::set_wide_glyphs(true); }
  WideGlyphs(const WideGlyphs&) = delete;
  WideGlyphs& operator=(const WideGlyphs&) = delete;
};

struct Canvas {
  int32_t w, h;
  std::vector<uint32_t> px;
  Canvas(int32_t w_, int32_t h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
  BandTarget target() { return {px, w, 0, h}; }
  Rect full() const { return {0, 0, float(w), float(h)}; }
  uint8_t cov(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xff; }
  // Whether any pixel in columns [x0, x1) is painted.
  bool any_in_columns(int32_t x0, int32_t x1) const {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (cov(x, y)) return true;
    return false;
  }
  void text(float x, float y, std::string_view s, TextStyle st, const raster::ClipMask* mask = nullptr,
            uint32_t z = 4) {
    draw_text(target(), x, y, s, full(), kWhite, z, st, mask);
  }
};

// The glyph as it would be blitted at (x0, y0) with nothing else on the canvas.
Canvas blitted(const font::CellGlyph& g, int32_t w, int32_t h, float x0, float y0) {
  Canvas c(w, h);
  glyph_blit(c.target(), x0, y0, *g.bytes, g.width, g.height, c.full(), kWhite, nullptr);
  return c;
}

TEST(CellText, GlyphsSitInWholeCells) {
  Canvas cv(40, 16);
  cv.text(2.4f, 0, "a b", {});
  const font::CellGlyph a = font::mono_glyph_cached(U'a', 4, false, false);
  const font::CellGlyph b = font::mono_glyph_cached(U'b', 4, false, false);
  Canvas want = blitted(a, 40, 16, 2, 0);
  glyph_blit(want.target(), 18, 0, *b.bytes, b.width, b.height, want.full(), kWhite, nullptr);
  EXPECT_EQ(cv.px, want.px) << "'a' at round(x), 'b' 16 pixels on, the space draws nothing";
  EXPECT_TRUE(cv.any_in_columns(2, 10));
  EXPECT_FALSE(cv.any_in_columns(10, 18));
}

TEST(CellText, LargeSizeKeepsTheGlyphAndWidensTheAdvance) {
  Canvas cv(40, 32);
  cv.text(0, 0, "ab", {.size = 2});
  const font::CellGlyph a = font::mono_glyph_cached(U'a', 4, false, false);
  const font::CellGlyph b = font::mono_glyph_cached(U'b', 4, false, false);
  Canvas want = blitted(a, 40, 32, 0, 0);
  glyph_blit(want.target(), 16, 0, *b.bytes, b.width, b.height, want.full(), kWhite, nullptr);
  EXPECT_EQ(cv.px, want.px);
}

TEST(CellText, ReducedGlyphSamplesEverySecondTexel) {
  Canvas cv(16, 16);
  cv.text(0, 0, "W", {.size = 0.5f});
  const font::CellGlyph g = font::mono_glyph_cached(U'W', 4, false, false);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      uint8_t want = 0;
      if (x >= 2 && x < 6 && y >= 8) want = channel_byte((*g.bytes)[size_t(y - 8) * 2 * 8 + size_t(x - 2) * 2] / 255.0f);
      ASSERT_EQ(cv.cov(x, y), want) << x << "," << y;
    }
  }
}

TEST(CellText, WideCharactersTakeTwoCells) {
  ASSERT_EQ(font::cell_width(U'日'), 2u);
  Canvas cv(48, 16);
  cv.text(0, 0, "日x", {});
  const font::CellGlyph wide = font::mono_glyph_cached(U'日', 4, false, false);
  const font::CellGlyph x = font::mono_glyph_cached(U'x', 4, false, false);
  EXPECT_EQ(wide.width, 16u);
  Canvas want = blitted(wide, 48, 16, 0, 0);
  glyph_blit(want.target(), 16, 0, *x.bytes, x.width, x.height, want.full(), kWhite, nullptr);
  EXPECT_EQ(cv.px, want.px);
}

TEST(CellText, Underline) {
  struct Case {
    const char* name;
    std::string_view text;
    float y;
    int32_t row;      // painted row, -1 for none
    int32_t columns;  // painted columns from 0
  } cases[] = {
      {"two characters", "  ", 0, 14, 16},
      {"half-pixel y rounds by the pixel-centre rule", "   ", 0.4f, 14, 24},
      {"empty text", "", 0, -1, 0},
  };
  for (const Case& c : cases) {
    Canvas cv(32, 20);
    cv.text(0, c.y, c.text, {.underline = true});
    for (int32_t y = 0; y < cv.h; ++y) {
      for (int32_t x = 0; x < cv.w; ++x) {
        const bool want = y == c.row && x < c.columns;
        ASSERT_EQ(cv.cov(x, y) != 0, want) << c.name << " " << x << "," << y;
      }
    }
  }
}

TEST(CellText, ClipMaskDropsTexelsOutsideItsSpans) {
  raster::ClipMask mask;
  mask.rows.assign(16, {raster::Span{0, 4}});
  Canvas masked(16, 16), plain(16, 16);
  masked.text(0, 0, "M", {}, &mask);
  plain.text(0, 0, "M", {});
  ASSERT_TRUE(plain.any_in_columns(4, 8));
  EXPECT_FALSE(masked.any_in_columns(4, 16));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(masked.cov(x, y), plain.cov(x, y));
}

TEST(GlyphBlit, ClipTestsTheTexelCorner) {
  const std::vector<uint8_t> cov(4, 255);  // 2 x 2
  struct Case {
    const char* name;
    float x0, y0;
    Rect clip;
    int painted;
  } cases[] = {
      {"inside", 1, 1, {0, 0, 8, 8}, 4},
      {"corner on the clip's right edge is out", 1, 1, {0, 0, 2, 8}, 2},
      {"fractional origin: corner 0.5 is inside clip from 0.5", 0.5f, 0, {0.5f, 0, 8, 8}, 4},
      {"above the clip", 0, 0, {0, 1, 8, 8}, 2},
      {"NaN clip", 0, 0, {NAN, 0, 8, 8}, 0},
  };
  for (const Case& c : cases) {
    Canvas cv(8, 8);
    glyph_blit(cv.target(), c.x0, c.y0, cov, 2, 2, c.clip, kWhite, nullptr);
    int n = 0;
    for (uint32_t p : cv.px) n += p != 0;
    EXPECT_EQ(n, c.painted) << c.name;
  }
  Canvas cv(4, 4);
  glyph_blit(cv.target(), 0, 0, std::span(cov).first(2), 2, 2, cv.full(), kWhite, nullptr);
  EXPECT_EQ(cv.cov(0, 1), 0) << "a short coverage buffer draws only the rows it holds";
}

TEST(PropText, PenVariantAndSizeKey) {
  struct V {
    float pen;
    uint8_t want;
  } variants[] = {{10.3f, 1}, {10.8f, 3}, {10.0f, 0}, {10.5f, 2}, {-0.3f, 0}, {NAN, 0}, {1e30f, 0}};
  for (const V& v : variants) EXPECT_EQ(subpixel_variant(v.pen), v.want) << v.pen;
  struct Q {
    float size;
    uint16_t want;
  } keys[] = {{0.01f, 1}, {9, 64}, {1, 8}, {0.5f, 4}, {NAN, 1}, {-3, 1}, {1e9f, 64}};
  for (const Q& q : keys) EXPECT_EQ(text_size_key(q.size), q.want) << q.size;
}

TEST(PropText, GlyphsGoToFloorOfPenPlusOffset) {
  const auto dm = font::primary_font();
  ASSERT_TRUE(dm.has_value());
  for (float x : {10.3f, 10.8f}) {
    Canvas cv(64, 24);
    cv.text(x, 0, "H", {.font = *dm});
    const font::PropGlyph g = font::prop_glyph_cached(U'H', *dm, 4, false, false, subpixel_variant(x), 8);
    ASSERT_GT(g.width, 0u);
    Canvas want(64, 24);
    glyph_blit(want.target(), 10.0f + float(g.left), float(g.top), *g.bytes, g.width, g.height, want.full(), kWhite,
               nullptr);
    EXPECT_EQ(cv.px, want.px) << x;
  }
  // The second glyph starts at the first one's advance.
  Canvas two(64, 24);
  two.text(0, 0, "HH", {.font = *dm});
  const float adv = font::advance_cached(*dm, U'H') * 8.0f;
  const font::PropGlyph g = font::prop_glyph_cached(U'H', *dm, 4, false, false, subpixel_variant(adv), 8);
  Canvas want(64, 24);
  const font::PropGlyph g0 = font::prop_glyph_cached(U'H', *dm, 4, false, false, 0, 8);
  glyph_blit(want.target(), float(g0.left), float(g0.top), *g0.bytes, g0.width, g0.height, want.full(), kWhite,
             nullptr);
  glyph_blit(want.target(), std::floor(adv) + float(g.left), float(g.top), *g.bytes, g.width, g.height,
             want.full(), kWhite, nullptr);
  EXPECT_EQ(two.px, want.px);
}

TEST(PropText, UnderlineUsesTheTextWidth) {
  const auto dm = font::primary_font();
  ASSERT_TRUE(dm.has_value());
  Canvas cv(64, 24);
  cv.text(0, 0, "  ", {.font = *dm, .underline = true});
  const float w = font::text_width("  ", *dm) * 8.0f;
  for (int32_t x = 0; x < 64; ++x) {
    EXPECT_EQ(cv.cov(x, 14) != 0, float(x) + 0.5f < w) << x;
    EXPECT_EQ(cv.cov(x, 13), 0);
  }
}

// Runs reuse painted glyphs over flat backgrounds and blended pixels per colour: over flat,
// noisy and half-covered backgrounds, in changing colours and clipped, every byte must equal
// glyph_blit's texel-by-texel painting.
TEST(Text, RunsEqualTexelByTexelPainting) {
  const auto dm = font::primary_font();
  ASSERT_TRUE(dm.has_value());
  constexpr int32_t kW = 96, kH = 40;
  std::vector<uint32_t> background(size_t(kW) * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      background[size_t(y) * kW + size_t(x)] = x < 40 ? 0x203040u : (x < 70 ? uint32_t(x * 2654435761u) >> 8 : 0x808080u);
  const Rgba colors[] = {{0.9f, 0.8f, 0.1f, 1}, {0.2f, 0.9f, 0.4f, 0.6f}, {0.9f, 0.8f, 0.1f, 1}, {0.9f, 0.8f, 0.1f, 1}};
  // Runs on the flat part, on the noise, across into the grey, and the first run's colour again
  // over the first run itself, a few pixels further (glyphs over glyphs and their background).
  const float xs[] = {1.0f, 34.25f, 67.5f, 4.0f}, ys[] = {0.0f, 7.0f, 14.0f, 3.0f};
  const Rect clips[] = {{0, 0, kW, kH}, {5.5f, 3.25f, 60, 20}};
  for (const bool wide : {false, true}) {
    const WideGlyphs way(wide);
    for (FontId font : {FontId{0}, *dm}) {
      for (const Rect& clip : clips) {
        std::vector<uint32_t> got = background, want = background;
        const BandTarget gt{got, kW, 0, kH}, wt{want, kW, 0, kH};
        for (int pass = 0; pass < 4; ++pass) {
          const float x = xs[pass], y = ys[pass];
          const std::string_view text = "Hg,|W a";
          draw_text(gt, x, y, text, clip, colors[pass], 4, {.font = font}, nullptr);
          // The same run, glyph by glyph.
          float sigma = 0;
          for (char c : text) {
            const char32_t ch = static_cast<unsigned char>(c);
            if (font == 0) {
              if (ch > U' ') {
                const font::CellGlyph g = font::mono_glyph_cached(ch, 4, false, false);
                glyph_blit(wt, std::round(x + sigma * 8), y, *g.bytes, g.width, g.height, clip, colors[pass], nullptr);
              }
              sigma += 1;
            } else {
              const float p = sigma * 8 + x;
              const font::PropGlyph g = font::prop_glyph_cached(ch, font, 4, false, false, subpixel_variant(p), 8);
              if (g.width > 0) {
                glyph_blit(wt, std::floor(p) + float(g.left), y + float(g.top), *g.bytes, g.width, g.height, clip,
                           colors[pass], nullptr);
              }
              sigma += font::advance_cached(font, ch);
            }
          }
          ASSERT_EQ(got, want) << "font " << font << " pass " << pass << " clip " << clip.x << " wide " << wide;
        }
      }
    }
  }
}

// Glyphs wholly outside the clip or the band are passed over whole: a run drawn band by band
// under clips that cut through, miss or just touch its glyphs (at whole and fractional
// positions) must paint exactly what texel-by-texel painting of the full frame does.
TEST(Text, BandsAndClipsEqualTexelByTexelPainting) {
  const auto dm = font::primary_font();
  ASSERT_TRUE(dm.has_value());
  constexpr int32_t kW = 64, kH = 40;
  const Rect clips[] = {{0, 0, kW, kH}, {0, 0, kW, 10.5f}, {0, 13.0f, kW, 1.0f}, {20.0f, 0, 0.5f, kH},
                        {0, 30.0f, kW, 10}, {-5, -5, 3, 3}, {9.75f, 6.25f, 7.5f, 8.5f}};
  for (const bool wide : {false, true}) {
    const WideGlyphs way(wide);
    for (FontId font : {FontId{0}, *dm}) {
      for (float y : {3.0f, 6.4f}) {
        for (const Rect& clip : clips) {
          for (int32_t split : {0, 9, 12, 21}) {
            std::vector<uint32_t> got(size_t(kW) * kH, 0x101010u), want = got;
            const std::span<uint32_t> all(got);
            const BandTarget upper{all.first(size_t(split) * kW), kW, 0, split};
            const BandTarget lower{all.subspan(size_t(split) * kW), kW, split, kH};
            for (const BandTarget& band : {upper, lower}) {
              draw_text(band, 1.5f, y, "Hg|x", clip, kWhite, 4, {.font = font}, nullptr);
            }
            float sigma = 0;
            for (char c : std::string_view("Hg|x")) {
              const char32_t ch = static_cast<unsigned char>(c);
              if (font == 0) {
                const font::CellGlyph g = font::mono_glyph_cached(ch, 4, false, false);
                glyph_blit({want, kW, 0, kH}, std::round(1.5f + sigma * 8), std::round(y), *g.bytes, g.width, g.height,
                           clip, kWhite, nullptr);
                sigma += 1;
              } else {
                const float p = sigma * 8 + 1.5f;
                const font::PropGlyph g = font::prop_glyph_cached(ch, font, 4, false, false, subpixel_variant(p), 8);
                glyph_blit({want, kW, 0, kH}, std::floor(p) + float(g.left), std::round(y) + float(g.top), *g.bytes,
                           g.width, g.height, clip, kWhite, nullptr);
                sigma += font::advance_cached(font, ch);
              }
            }
            ASSERT_EQ(got, want) << "font " << font << " y " << y << " clip " << clip.x << "," << clip.y << " split "
                                 << split << " wide " << wide;
          }
        }
      }
    }
  }
}

// A run keeps the glyphs it found for the next runs of its style: after the glyph cache has
// turned over twice (dropping them), the same text must still draw the same pixels.
TEST(PropText, SameTextAfterTheGlyphCacheTurnsOver) {
  const auto dm = font::primary_font();
  ASSERT_TRUE(dm.has_value());
  Canvas first(64, 24), again(64, 24);
  first.text(2.25f, 0, "Hgx7", {.font = *dm});
  const uint64_t turns = font::prop_cache_turns();
  for (uint32_t n = 0; font::prop_cache_turns() < turns + 2; ++n) {
    (void)font::prop_glyph_entry(U'!' + n % 94, *dm, 1 + n / 6016 % 2, false, false, uint8_t(n / 94 % 4),
                                 uint16_t(n / 376 % 16 + 1));
    ASSERT_LT(n, 100000u);
  }
  again.text(2.25f, 0, "Hgx7", {.font = *dm});
  EXPECT_EQ(first.px, again.px);
}

TEST(Text, HostileInputDrawsSafely) {
  Canvas cv(16, 16);
  const std::string bad = "\xff\xfe\xc3";
  for (float size : {NAN, -1.0f, 0.0f, 1e30f, INFINITY}) {
    for (FontId f : {FontId(0), FontId(1), FontId(999)}) {
      draw_text(cv.target(), NAN, 1e30f, bad, cv.full(), kWhite, 4, {.size = size, .font = f, .underline = true},
                nullptr);
      draw_text(cv.target(), -5, -5, "x\tW", cv.full(), kWhite, 4, {.size = size, .font = f}, nullptr);
    }
  }
}

}  // namespace
}  // namespace gfx::image
