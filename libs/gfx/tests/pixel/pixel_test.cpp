#include "image/pixel.h"

#include "image/blend.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

using gfx::Rgba;
using gfx::image::BandTarget;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

TEST(PackColor, TruncatesAndClamps) {
  struct Case { const char* name; Rgba c; uint32_t want; };
  const Case cases[] = {
      {"half truncates to 127", {1, 0.5f, 0, 0.3f}, rgb(255, 127, 0)},
      {"above 1 and below 0", {1.5f, -0.2f, 7, 1}, rgb(255, 0, 255)},
      {"NaN is 0", {kNaN, 1, kNaN, kNaN}, rgb(0, 255, 0)},
      {"just under 1", {0.999f, 0.004f, 0.003f, 1}, rgb(254, 1, 0)},
      {"alpha ignored", {0, 0, 1, 0}, rgb(0, 0, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(gfx::image::pack_color(c.c), c.want) << c.name;
}

TEST(BlendPixel, ThreeAlphaCases) {
  const uint32_t blue = rgb(0, 0, 255), mixed = rgb(10, 200, 30);
  struct Case { const char* name; uint32_t before; Rgba c; uint32_t want; };
  const Case cases[] = {
      {"half red over blue", blue, {1, 0, 0, 0.5f}, rgb(127, 0, 127)},
      {"opaque grey replaces", mixed, {0.5f, 0.5f, 0.5f, 1}, rgb(127, 127, 127)},
      {"alpha above 1 replaces", mixed, {0, 0, 0, 3}, rgb(0, 0, 0)},
      {"alpha 0 leaves", mixed, {1, 1, 1, 0}, mixed},
      {"negative alpha leaves", mixed, {1, 1, 1, -1}, mixed},
      {"NaN alpha leaves", mixed, {1, 1, 1, kNaN}, mixed},
      {"quarter white over black", 0, {1, 1, 1, 0.25f}, rgb(63, 63, 63)},
      // src * a + dst * (1 - a) clamps before truncating: out-of-range channels cannot wrap.
      {"channels beyond 0..1 clamp", mixed, {4, -4, 1, 0.5f}, rgb(255, 0, 142)},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px = {c.before};
    gfx::image::blend_pixel({px, 1, 0, 1}, 0, 0, c.c);
    EXPECT_EQ(px[0], c.want) << c.name;
  }
}

TEST(BlendPixel, SkipsOutsideTheBandAndAddressesByFrameRow) {
  // Rows 10 and 11 of a frame 3 pixels wide.
  std::vector<uint32_t> px(6, 0);
  const BandTarget t{px, 3, 10, 12};
  const Rgba white{1, 1, 1, 1};
  const struct { int32_t x, y; } outside[] = {{3, 10}, {-1, 10}, {0, 12}, {0, 9}, {INT32_MAX, 10},
                                              {INT32_MIN, 11}};
  for (auto p : outside) gfx::image::blend_pixel(t, p.x, p.y, white);
  EXPECT_EQ(px, std::vector<uint32_t>(6, 0));
  gfx::image::blend_pixel(t, 2, 11, white);
  gfx::image::blend_pixel(t, 0, 10, white);
  EXPECT_EQ(px, (std::vector<uint32_t>{0xffffff, 0, 0, 0, 0, 0xffffff}));
}

TEST(BlendSpan, EqualsBlendingEachPixel) {
  std::mt19937 rng(5);
  std::vector<uint32_t> row(64);
  // Runs of repeated pixels exercise the reuse of the last blended value.
  for (size_t i = 0; i < row.size(); ++i) row[i] = (i / 5 % 3 == 0) ? 0x123456 : rng() & 0xffffff;
  const Rgba c{0.9f, 0.2f, 0.6f, 0.8f};
  for (float alpha : {0.3f, 1.0f, 0.0f}) {
    std::vector<uint32_t> a = row, b = row;
    gfx::image::blend_span({a, 64, 0, 1}, 0, -5, 40, c, alpha);
    for (int32_t x = 0; x < 40; ++x) {
      gfx::image::blend_pixel({b, 64, 0, 1}, x, 0, Rgba{c.r, c.g, c.b, alpha * c.a});
    }
    EXPECT_EQ(a, b) << alpha;
  }
}

TEST(CoverageBlend, EqualsBlendingEachPixelAtItsCoverage) {
  // Every coverage byte over random pixels, in rows whose length leaves a tail of one to three
  // pixels after the groups of four; colours translucent, opaque, above 1 and with a NaN channel.
  std::mt19937 rng(7);
  std::vector<uint8_t> cov(256 * 3 + 3);
  for (size_t i = 0; i < cov.size(); ++i) cov[i] = static_cast<uint8_t>(i % 256 == 0 ? 0 : (i * 37) % 256);
  std::vector<uint32_t> row(cov.size());
  for (uint32_t& p : row) p = rng();  // the top byte too: left alone where nothing is painted
  // Every channel byte, grey and in each channel alone.
  for (uint32_t v = 0; v < 256; ++v) row[v] = rgb(v, v, v), row[256 + v] = rgb(v, 255 - v, v / 2);
  // Colours within [0, 1] (channels at 0 and 1 too) skip the clamp: the bytes must not change.
  for (const Rgba c : {Rgba{0.9f, 0.2f, 0.6f, 0.8f}, Rgba{0.9f, 0.9f, 0.9f, 1.0f}, Rgba{1.5f, -0.2f, 0.5f, 3.0f},
                       Rgba{kNaN, 0.4f, 0.7f, 0.5f}, Rgba{0.0f, 1.0f, 0.5f, 1.0f}, Rgba{1.0f, 0.0f, 1.0f, 0.999f},
                       Rgba{0.3f, 0.6f, 0.9f, 1e-30f}}) {
    for (int32_t n : {static_cast<int32_t>(cov.size()), 3, 0}) {
      std::vector<uint32_t> a = row, b = row;
      gfx::image::px::CoverageBlend(c).row(a.data(), cov.data(), n);
      for (int32_t x = 0; x < n; ++x) {
        if (cov[size_t(x)] == 0) continue;
        gfx::image::blend_pixel({b, n, 0, 1}, x, 0, Rgba{c.r, c.g, c.b, (float(cov[size_t(x)]) / 255.0f) * c.a});
      }
      EXPECT_EQ(a, b) << c.r << " " << c.a << " n=" << n;
    }
  }
}

#if QUARN_BLEND_AVX2
TEST(CoverageBlend, EightWideFormsEqualTheFourWideOne) {
  // Boxes of two rows of 1 to 17 pixels (whole groups of eight, a short last group, both):
  // coverage read up to the box's last byte or with more bytes after it, rows reaching the
  // frame's right edge (masked loads), ending a few pixels before it or a whole group before it
  // (whole stores that write the pixels after the box back), over random pixels and over a flat
  // background mixed with other pixels. Each row must equal row(), and no pixel outside the box
  // may change.
  if (!gfx::image::px::cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(23);
  const uint32_t bg = rgb(30, 200, 90);
  struct Background { const char* name; int every; };  // every k-th pixel other than bg; 0: all random
  const Background backgrounds[] = {{"random", 0}, {"flat", 1000}, {"flat, every 3rd other", 3}, {"half", 2}};
  for (const Rgba c : {Rgba{0.9f, 0.2f, 0.6f, 0.8f}, Rgba{0.0f, 1.0f, 0.5f, 1.0f}, Rgba{1.5f, -0.2f, 0.5f, 3.0f},
                       Rgba{kNaN, 0.4f, 0.7f, 0.5f}, Rgba{0.3f, 0.6f, 0.9f, 1e-30f}}) {
    const gfx::image::px::CoverageBlend blend(c);
    for (int32_t n = 1; n <= 17; ++n) {
      const size_t cov_stride = size_t(n) + 3;  // a glyph wider than its inked box
      for (const size_t extra : {size_t(0), size_t(8)}) {
        std::vector<uint8_t> cov(cov_stride + size_t(n) + extra);
        for (size_t i = 0; i < cov.size(); ++i) {
          cov[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : rng());
        }
        std::vector<uint32_t> painted(cov.size(), bg);
        for (size_t i = 0; i < 2; ++i) blend.row(painted.data() + i * cov_stride, cov.data() + i * cov_stride, n);
        for (const size_t span : {size_t(n), size_t(n) + 3, size_t(n) + 8}) {
          for (const Background& back : backgrounds) {
            std::vector<uint32_t> frame(2 * span);  // two frame rows `span` wide, the box at their left
            for (size_t x = 0; x < frame.size(); ++x) {
              frame[x] = back.every == 0 || (x % size_t(back.every) == 1) ? uint32_t(rng()) : bg;
            }
            std::vector<uint32_t> want = frame, plain = frame, tinted = frame;
            for (size_t i = 0; i < 2; ++i) blend.row(want.data() + i * span, cov.data() + i * cov_stride, n);
            blend.rows_avx2(plain.data(), span, cov.data(), cov_stride, n, 2, cov.size(), span);
            blend.tinted_rows_avx2(tinted.data(), span, cov.data(), painted.data(), cov_stride, bg, n, 2, cov.size(),
                                   span);
            const auto where = [&] {
              return testing::Message() << c.r << " " << c.a << " n=" << n << " extra=" << extra << " span=" << span
                                        << " " << back.name;
            };
            EXPECT_EQ(plain, want) << where();
            EXPECT_EQ(tinted, want) << where();
          }
        }
      }
    }
  }
}
#endif

TEST(CoverageBlend, FloatCoveragesEqualBlendingEachPixel) {
  // Coverages 0 (left alone), tiny, in between and 1, over random pixels; rows of 4k + 3.
  std::mt19937 rng(11);
  std::vector<float> alpha(203);
  for (size_t i = 0; i < alpha.size(); ++i) {
    alpha[i] = i % 7 == 0 ? 0.0f : i % 11 == 0 ? 1.0f : i % 13 == 0 ? 1e-6f : std::generate_canonical<float, 24>(rng);
  }
  std::vector<uint32_t> row(alpha.size());
  for (uint32_t& p : row) p = rng() & 0xffffff;
  for (const Rgba c : {Rgba{0, 0, 0, 0.6f}, Rgba{0.35f, 0.4f, 0.5f, 1.0f}, Rgba{0.2f, 0.9f, 1.2f, 2.5f}}) {
    std::vector<uint32_t> a = row, b = row;
    gfx::image::px::CoverageBlend(c).row_alpha(a.data(), alpha.data(), static_cast<int32_t>(alpha.size()));
    for (size_t x = 0; x < alpha.size(); ++x) {
      if (alpha[x] > 0.0f) {
        gfx::image::blend_pixel({b, int32_t(b.size()), 0, 1}, int32_t(x), 0, Rgba{c.r, c.g, c.b, alpha[x] * c.a});
      }
    }
    EXPECT_EQ(a, b) << c.a;
  }
}

TEST(BlendPixel, TargetSmallerThanItsRowsStops) {
  std::vector<uint32_t> px(5);
  const BandTarget t{px, 3, 0, 2};  // claims 6 pixels
  EXPECT_FALSE(t.consistent());
  EXPECT_TRUE((BandTarget{px, 5, 0, 1}.consistent()));
  gfx::image::blend_pixel(t, 2, 0, {1, 1, 1, 1});  // inside the buffer: fine
  EXPECT_DEATH(gfx::image::blend_pixel(t, 0, 1, {1, 1, 1, 1}), "band target smaller than its rows");
}

}  // namespace
