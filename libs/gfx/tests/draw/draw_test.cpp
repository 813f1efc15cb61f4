// Pixel routines of the CPU sink: rectangles, rounded boxes, borders, shadows, images, and the
// sink's conversion from cells to pixels. White paint over a black frame, so the blue byte of a
// pixel is the coverage the routine blended with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/scene.h"
#include "image/draw.h"
#include "image/scale.h"

namespace gfx::image {
namespace {

constexpr Rgba kWhite{1, 1, 1, 1};

struct Canvas {
  int32_t w, h;
  std::vector<uint32_t> px;
  Canvas(int32_t w_, int32_t h_, uint32_t fill = 0) : w(w_), h(h_), px(size_t(w_) * size_t(h_), fill) {}
  BandTarget target() { return {px, w, 0, h}; }
  Rect full() const { return {0, 0, float(w), float(h)}; }
  uint32_t& at(int32_t x, int32_t y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  uint8_t cov(int32_t x, int32_t y) { return at(x, y) & 0xff; }
  int painted() const {
    int n = 0;
    for (uint32_t p : px) n += p != 0;
    return n;
  }
};

// Coverage byte expected for coverage k painted white over black.
uint8_t shade(float k) { return channel_byte(k); }

// A mask whose rows 0..rows-1 each hold one span.
raster::ClipMask band_mask(int32_t rows, float x0, float x1) {
  raster::ClipMask m;
  m.rows.assign(size_t(rows), {raster::Span{x0, x1}});
  return m;
}

TEST(FillRect, PaintsPixelsWhoseCentresLieInside) {
  struct Case {
    const char* name;
    Rect r;
    std::vector<std::pair<int, int>> painted;
  } cases[] = {
      {"half-pixel offset", {0.5f, 0.5f, 2, 1}, {{0, 0}, {1, 0}}},
      {"narrower than a centre", {0, 0, 0.4f, 1}, {}},
      {"whole pixels", {1, 1, 2, 2}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {"past the left edge", {-5, 0, 6, 1}, {{0, 0}}},
      {"NaN", {NAN, 0, 2, 2}, {}},
      {"negative width", {3, 0, -2, 2}, {}},
  };
  for (const Case& c : cases) {
    Canvas cv(6, 4);
    fill_rect(cv.target(), c.r, kWhite, nullptr);
    EXPECT_EQ(cv.painted(), int(c.painted.size())) << c.name;
    for (auto [x, y] : c.painted) EXPECT_EQ(cv.at(x, y), 0xffffffu & 0xffffff) << c.name;
  }
}

TEST(FillRect, UnderAMaskRowsCountByEdgesNotCentres) {
  const raster::ClipMask mask = band_mask(20, 0, 4);
  Canvas masked(8, 20), plain(8, 20);
  fill_rect(masked.target(), {0, 10.7f, 8, 3}, kWhite, &mask);
  fill_rect(plain.target(), {0, 10.7f, 8, 3}, kWhite, nullptr);
  EXPECT_EQ(masked.cov(0, 10), 255);
  EXPECT_EQ(masked.cov(3, 10), 255);
  EXPECT_EQ(masked.cov(4, 10), 0) << "outside the mask's span";
  EXPECT_EQ(plain.cov(0, 10), 0);
  EXPECT_EQ(plain.cov(0, 11), 255);
}

TEST(FillRect, TranslucentBlendsOpaqueWrites) {
  Canvas cv(2, 1, 0x00ff0000);
  fill_rect(cv.target(), {0, 0, 1, 1}, {0, 0, 1, 0.5f}, nullptr);
  fill_rect(cv.target(), {1, 0, 1, 1}, {0, 0, 1, 1}, nullptr);
  EXPECT_EQ(cv.at(0, 0), 0x007f007fu);
  EXPECT_EQ(cv.at(1, 0), 0x000000ffu);
}

TEST(RoundedRect, SignedDistanceCoverage) {
  struct Case {
    const char* name;
    float radius;
    int x, y;
    uint8_t expect;
  } cases[] = {
      {"corner pixel outside the arc", 5, 0, 0, 0},
      {"edge pixel", 5, 0, 10, 255},
      {"centre", 5, 10, 10, 255},
      {"corner of a square box", 0, 0, 0, 255},
      {"radius above half the side acts as a circle", 15, 0, 0, 0},
      {"circle: pixel beyond the diagonal", 15, 2, 2, 0},
      {"circle: pixel inside the diagonal", 15, 3, 3, 255},
  };
  for (const Case& c : cases) {
    Canvas cv(20, 20);
    fill_rounded_rect(cv.target(), {0, 0, 20, 20}, c.radius, cv.full(), kWhite, nullptr);
    EXPECT_EQ(cv.cov(c.x, c.y), c.expect) << c.name;
  }
  // Radius 15 and radius 10 give the same circle.
  Canvas a(20, 20), b(20, 20);
  fill_rounded_rect(a.target(), {0, 0, 20, 20}, 15, a.full(), kWhite, nullptr);
  fill_rounded_rect(b.target(), {0, 0, 20, 20}, 10, b.full(), kWhite, nullptr);
  EXPECT_EQ(a.px, b.px);
}

// The full-run shortcut must give exactly what the per-pixel formula gives.
TEST(RoundedRect, MatchesDistanceFormulaEverywhere) {
  const Rect boxes[] = {{1.3f, 2.7f, 30.2f, 17.9f}, {-4, -3, 50, 12}, {5, 5, 3, 30}};
  for (const Rect& box : boxes) {
    for (float radius : {0.0f, 2.5f, 6.0f}) {
      Canvas cv(40, 30);
      const Rect clip{2.2f, 0, 35, 28.6f};
      fill_rounded_rect(cv.target(), box, radius, clip, kWhite, nullptr);
      for (int y = 0; y < cv.h; ++y) {
        for (int x = 0; x < cv.w; ++x) {
          const float X = x + 0.5f, Y = y + 0.5f;
          // The scan covers the box itself (its anti-aliased edge lies inside it) within the clip.
          const bool in_clip = X >= std::fmax(2.2f, box.x) && X <= std::fmin(37.2f, box.x + box.w) &&
                               Y >= box.y && Y <= std::fmin(28.6f, box.y + box.h);
          const float k = 0.5f - rounded_box_distance(box, radius, X, Y);
          const uint8_t want = in_clip && k > 0 ? shade(std::fmin(k, 1.0f)) : 0;
          ASSERT_EQ(cv.cov(x, y), want) << x << "," << y << " r " << radius;
        }
      }
    }
  }
}

TEST(RoundedBorder, MatchesDistanceFormulaEverywhere) {
  const Rect box{3.3f, 2.7f, 30.2f, 20.9f};
  for (float lw : {1.4f, 4.0f}) {
    Canvas cv(40, 30);
    stroke_rounded_rect(cv.target(), box, 5, lw, cv.full(), kWhite, nullptr);
    const float g = 1 + lw / 2;
    for (int y = 0; y < cv.h; ++y) {
      for (int x = 0; x < cv.w; ++x) {
        const float X = x + 0.5f, Y = y + 0.5f;
        const bool in_scan = X >= box.x - g && X <= box.x + box.w + g && Y >= box.y - g && Y <= box.y + box.h + g;
        const float k = lw / 2 + 0.5f - std::fabs(rounded_box_distance(box, 5, X, Y));
        const uint8_t want = in_scan && k > 0 ? shade(std::fmin(k, 1.0f)) : 0;
        ASSERT_EQ(cv.cov(x, y), want) << x << "," << y << " lw " << lw;
      }
    }
  }
}

TEST(RoundedRect, InvalidBoxesPaintNothing) {
  const Rect boxes[] = {{0, 0, -2, 10}, {0, 0, 10, NAN}, {NAN, 0, 10, 10}, {0, NAN, 10, 10}};
  for (const Rect& r : boxes) {
    Canvas cv(12, 12);
    fill_rounded_rect(cv.target(), r, 2, cv.full(), kWhite, nullptr);
    stroke_rounded_rect(cv.target(), r, 2, 1.4f, cv.full(), kWhite, nullptr);
    draw_shadow(cv.target(), r, 2, 3, 0, 0, cv.full(), kWhite, nullptr);
    EXPECT_EQ(cv.painted(), 0) << r.x << " " << r.w << " " << r.h;
  }
}

TEST(RoundedBorder, LineCentredOnTheOutline) {
  Canvas cv(24, 24);
  stroke_rounded_rect(cv.target(), {0, 0, 20, 20}, 5, 1.4f, cv.full(), kWhite, nullptr);
  EXPECT_NEAR(cv.cov(0, 10), shade(0.7f), 1);
  EXPECT_EQ(cv.cov(1, 10), 0);
  EXPECT_EQ(cv.cov(10, 10), 0) << "the inside stays empty";
}

TEST(Shadow, GaussianFalloffAndReach) {
  // Box left edge at x = 29.5, so column c has its centre 29.5 - (c + 0.5) pixels outside.
  Canvas cv(60, 40);
  draw_shadow(cv.target(), {29.5f, 0, 20, 40}, 0, 7, 0, 0, cv.full(), kWhite, nullptr);
  EXPECT_EQ(cv.cov(22, 20), shade(std::exp(-0.5f)));  // 7 pixels outside
  EXPECT_EQ(cv.cov(35, 20), 255);                     // inside
  EXPECT_GT(cv.cov(8, 20), 0);                        // 21 pixels out: the end of the scan
  EXPECT_EQ(cv.cov(7, 20), 0);
  // The offset moves the box; a blur below 0.6 pixels counts as 0.6.
  Canvas moved(60, 40), tiny(20, 20);
  draw_shadow(moved.target(), {19.5f, 0, 20, 40}, 0, 7, 10, 0, moved.full(), kWhite, nullptr);
  EXPECT_EQ(moved.px, cv.px);
  draw_shadow(tiny.target(), {5, 5, 10, 10}, 0, 0, 0, 0, tiny.full(), kWhite, nullptr);
  EXPECT_EQ(tiny.cov(3, 10), shade(std::exp(-(1.5f * 1.5f) / (2 * 0.36f))));
  EXPECT_EQ(tiny.cov(2, 10), 0) << "scan ends 1.8 pixels out";
}

// A background of flat areas (where blended values are reused) and noise.
std::vector<uint32_t> patchy_background(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  uint32_t s = seed;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const bool flat = ((x / 7) + (y / 5)) % 3 != 0;
      px[size_t(y) * size_t(w) + size_t(x)] = flat ? 0x203040u + uint32_t((x / 7) % 2) * 0x10101u : (s >> 8);
    }
  }
  return px;
}

// The shadow drawn pixel by pixel straight from its formula: every centre in the scanned
// rectangle, coverage 1 inside and exp(-d^2 / 2 beta^2) outside, one blend_pixel per pixel.
void reference_shadow(const BandTarget& t, const Rect& r, float radius, float blur, float dx, float dy,
                      const Rect& clip, const Rgba& color) {
  const Rect moved{r.x + dx, r.y + dy, r.w, r.h};
  const float beta = std::fmax(blur, 0.6f), g = 3 * beta;
  const float L = std::fmax(moved.x - g, clip.x), T = std::fmax(moved.y - g, clip.y);
  const float R = std::fmin(moved.x + moved.w + g, clip.x + clip.w);
  const float B = std::fmin(moved.y + moved.h + g, clip.y + clip.h);
  if (!(R - L > 0) || !(B - T > 0)) return;
  for (int32_t y = t.first_row; y < t.end_row; ++y) {
    for (int32_t x = 0; x < t.width; ++x) {
      const float X = float(x) + 0.5f, Y = float(y) + 0.5f;
      if (!(L <= X && X <= R && T <= Y && Y <= B)) continue;
      const float d = rounded_box_distance(moved, radius, X, Y);
      const float k = d <= 0 ? 1.0f : std::fmin(std::exp(-(d * d) / (2 * beta * beta)), 1.0f);
      if (k > 0) blend_pixel(t, x, y, Rgba{color.r, color.g, color.b, k * color.a});
    }
  }
}

// Shadows are painted by rows and columns (the falloff beside the box depends on one axis), and
// their corner coverages are kept from one drawing to the next: every byte must equal the
// per-pixel formula's, over flat and noisy backgrounds, in bands, the first time and again
// (the second round takes every corner from what the first one kept; a box moved by whole
// pixels has the same corner terms as the first).
TEST(Shadow, EqualsThePerPixelFormula) {
  struct Case {
    const char* name;
    Rect box;
    float radius, blur, dx, dy;
    Rect clip;
    Rgba color;
  };
  const Case cases[] = {
      {"panel", {20.3f, 14.6f, 61.2f, 30.1f}, 8, 7, 2, 2, {0, 0, 120, 80}, {0, 0, 0, 0.6f}},
      {"whole pixels", {30, 20, 40, 20}, 0, 3, 0, 0, {0, 0, 120, 80}, {0.2f, 0.4f, 0.9f, 0.8f}},
      {"whole pixels moved", {33, 24, 40, 20}, 0, 3, 0, 0, {0, 0, 120, 80}, {0.9f, 0.4f, 0.2f, 0.5f}},
      {"radius beyond half the box", {40.5f, 30.25f, 12, 9}, 30, 4.5f, -1.5f, 0.75f, {0, 0, 120, 80}, {1, 1, 1, 0.5f}},
      {"tiny blur", {10.1f, 10.9f, 5.3f, 3.2f}, 1, 0, 0, 0, {0, 0, 120, 80}, {0.9f, 0.1f, 0.3f, 0.9f}},
      {"clipped through the ring", {25.7f, 12.2f, 60, 40}, 6, 6, 1, 1, {31.3f, 7.6f, 50.2f, 47.1f}, {0, 0, 0, 0.7f}},
      {"opaque colour", {35, 25, 30, 20}, 5, 5, 0, 0, {0, 0, 120, 80}, {0.1f, 0.1f, 0.1f, 1}},
      {"alpha above 1", {35, 25, 30, 20}, 5, 5, 0, 0, {0, 0, 120, 80}, {0.3f, 0.2f, 0.1f, 1.7f}},
      {"box wider than the frame", {-40, 30, 200, 10}, 4, 8, 0, 0, {-50, -50, 300, 300}, {0, 0, 0, 0.4f}},
      {"zero width", {50, 20, 0, 30}, 0, 5, 0, 0, {0, 0, 120, 80}, {0, 0, 0, 0.6f}},
  };
  constexpr int32_t kW = 120, kH = 80;
  for (int round = 0; round < 2; ++round) {
  for (const Case& c : cases) {
    for (const auto& [first, end] : {std::pair{0, kH}, std::pair{17, 43}}) {
      std::vector<uint32_t> got = patchy_background(kW, kH, 7), want = got;
      const size_t off = size_t(first) * kW, len = size_t(end - first) * kW;
      const BandTarget gt{std::span(got).subspan(off, len), kW, first, end};
      const BandTarget wt{std::span(want).subspan(off, len), kW, first, end};
      draw_shadow(gt, c.box, c.radius, c.blur, c.dx, c.dy, c.clip, c.color, nullptr);
      reference_shadow(wt, c.box, c.radius, c.blur, c.dx, c.dy, c.clip, c.color);
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << c.name << ": pixel " << i % kW << "," << i / kW << " band " << first
                                   << " round " << round;
      }
    }
  }
  }
}

// The kept corner coverages are emptied when they grow past their bound, possibly between the
// two corner areas of one shadow: shadows wide enough to fill it several times over must still
// equal the formula, every one of them (the first area's coverages stay in use meanwhile).
TEST(Shadow, EqualsThePerPixelFormulaWhileItsCornersAreForgotten) {
  constexpr int32_t kW = 760, kH = 760;
  // Each shadow keeps about 2^18 coverages per corner area, so the bound of 2^22 is passed
  // between the two areas of the eighth.
  for (int i = 0; i < 9; ++i) {
    // Each box a fraction of a pixel further, so no two share their corner terms.
    const Rect box{370.0f + 0.07f * float(i), 369.5f - 0.05f * float(i), 20.3f, 21.1f};
    const Rgba color{0, 0, 0, 0.8f};
    Canvas got(kW, kH, 0x203040), want(kW, kH, 0x203040);
    draw_shadow(got.target(), box, 6, 120, 0, 0, got.full(), color, nullptr);
    reference_shadow(want.target(), box, 6, 120, 0, 0, want.full(), color);
    for (size_t k = 0; k < got.px.size(); ++k) {
      ASSERT_EQ(got.px[k], want.px[k]) << "shadow " << i << ": pixel " << k % kW << "," << k / kW;
    }
  }
}

// Rounded fills and outlines are painted by rows too: every byte must equal the per-pixel
// formula's (coverage from the signed distance, one blend_pixel per pixel) over flat and noisy
// backgrounds, clipped, in bands.
TEST(RoundedBox, FillAndOutlineEqualThePerPixelFormula) {
  struct Case {
    const char* name;
    Rect box;
    float radius;
    Rect clip;
    Rgba color;
  };
  const Case cases[] = {
      {"panel", {20.3f, 14.6f, 61.2f, 30.1f}, 8, {0, 0, 120, 80}, {0.16f, 0.18f, 0.22f, 1}},
      {"translucent", {30, 20, 40, 20}, 3, {0, 0, 120, 80}, {0.2f, 0.4f, 0.9f, 0.5f}},
      {"circle", {40.5f, 30.25f, 12, 9}, 30, {0, 0, 120, 80}, {1, 1, 1, 0.8f}},
      {"square corners", {10.1f, 10.9f, 25.3f, 13.2f}, 0, {0, 0, 120, 80}, {0.9f, 0.1f, 0.3f, 1}},
      {"clipped", {25.7f, 12.2f, 60, 40}, 6, {31.3f, 17.6f, 40.2f, 27.1f}, {0, 0.5f, 0, 0.7f}},
      {"wider than the frame", {-40, 30, 200, 10.5f}, 4, {-50, -50, 300, 300}, {0.3f, 0.3f, 0.3f, 1}},
      {"thin", {50.2f, 20, 0.6f, 30}, 0.2f, {0, 0, 120, 80}, {0, 0, 0, 0.6f}},
  };
  constexpr int32_t kW = 120, kH = 80;
  for (const Case& c : cases) {
    for (float lw : {0.0f, 1.4f, 4.0f}) {  // 0: the fill
      for (const auto& [first, end] : {std::pair{0, kH}, std::pair{17, 43}}) {
        std::vector<uint32_t> got = patchy_background(kW, kH, 11), want = got;
        const size_t off = size_t(first) * kW, len = size_t(end - first) * kW;
        const BandTarget gt{std::span(got).subspan(off, len), kW, first, end};
        const BandTarget wt{std::span(want).subspan(off, len), kW, first, end};
        const float g = lw > 0 ? 1 + lw / 2 : 0;
        if (lw > 0) stroke_rounded_rect(gt, c.box, c.radius, lw, c.clip, c.color, nullptr);
        else fill_rounded_rect(gt, c.box, c.radius, c.clip, c.color, nullptr);
        const float L = std::fmax(c.box.x - g, c.clip.x), T = std::fmax(c.box.y - g, c.clip.y);
        const float R = std::fmin(c.box.x + c.box.w + g, c.clip.x + c.clip.w);
        const float B = std::fmin(c.box.y + c.box.h + g, c.clip.y + c.clip.h);
        for (int32_t y = first; y < end && R - L > 0 && B - T > 0; ++y) {
          for (int32_t x = 0; x < kW; ++x) {
            const float X = float(x) + 0.5f, Y = float(y) + 0.5f;
            if (!(L <= X && X <= R && T <= Y && Y <= B)) continue;
            const float d = rounded_box_distance(c.box, c.radius, X, Y);
            const float k = lw > 0 ? lw / 2 + 0.5f - std::fabs(d) : 0.5f - d;
            if (k > 0) blend_pixel(wt, x, y, Rgba{c.color.r, c.color.g, c.color.b, std::fmin(k, 1.0f) * c.color.a});
          }
        }
        for (size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(got[i], want[i]) << c.name << " lw " << lw << ": pixel " << i % kW << "," << i / kW << " band "
                                     << first;
        }
      }
    }
  }
}

TEST(BorderEdges, TranslucentCornersArePaintedTwice) {
  Canvas cv(6, 6);
  border_edges(cv.target(), {1, 1, 4, 4}, cv.full(), {1, 1, 1, 0.5f}, nullptr);
  EXPECT_EQ(cv.cov(1, 1), 191);
  EXPECT_EQ(cv.cov(4, 4), 191);
  EXPECT_EQ(cv.cov(2, 1), 127);
  EXPECT_EQ(cv.cov(1, 3), 127);
  EXPECT_EQ(cv.cov(2, 2), 0);
}

Bitmap rgba(uint32_t w, uint32_t h, std::vector<uint8_t> bytes, bitmap::BitmapFlags f = {}) {
  auto b = Bitmap::from_rgba(w, h, std::move(bytes), f);
  EXPECT_TRUE(b.ok());
  return *b;
}

// A 3x2 opaque image with distinct texels.
Bitmap sample_image(uint8_t alpha = 255) {
  std::vector<uint8_t> px(6 * 4);
  for (int i = 0; i < 6; ++i) {
    const uint8_t texel[] = {uint8_t(40 * i), uint8_t(200 - 30 * i), uint8_t(7 * i), alpha};
    std::copy(std::begin(texel), std::end(texel), px.begin() + 4 * i);
  }
  return rgba(3, 2, px);
}

TEST(Image, OpaqueAtItsOwnSizeCopiesTexels) {
  const Bitmap img = sample_image();
  Canvas cv(8, 6, 0x123456);
  draw_image(cv.target(), {2, 3, 3, 2}, img, 1.0f, cv.full(), nullptr);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      const bitmap::Texel t = img.texel(x, y);
      const uint32_t want = uint32_t{bitmap::texel_r(t)} << 16 | uint32_t{bitmap::texel_g(t)} << 8 | bitmap::texel_b(t);
      EXPECT_EQ(cv.at(int(x) + 2, int(y) + 3), want) << x << "," << y;
    }
  }
  EXPECT_EQ(cv.at(1, 3), 0x123456u);
  EXPECT_EQ(cv.at(5, 3), 0x123456u);
}

TEST(Image, HalfOpacityBlendsBilinearSamples) {
  const Bitmap img = sample_image();
  Canvas cv(3, 2);
  draw_image(cv.target(), {0, 0, 3, 2}, img, 0.5f, cv.full(), nullptr);
  const bitmap::Texel t = img.sample_bilinear(0.5f / 3, 0.25f);
  EXPECT_EQ(cv.at(0, 0) >> 16, channel_byte(bitmap::texel_r(t) / 255.0f * 0.5f));
  EXPECT_EQ(cv.at(0, 0) & 0xff, channel_byte(bitmap::texel_b(t) / 255.0f * 0.5f));
}

TEST(Image, ScaledOpaqueInterpolatesAndClipCutsNotSqueezes) {
  // A 2x1 black-to-white ramp over 4 pixels: the ends clamp, the middle interpolates.
  const Bitmap ramp = rgba(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
  Canvas cv(4, 1);
  draw_image(cv.target(), {0, 0, 4, 1}, ramp, 1.0f, cv.full(), nullptr);
  const uint8_t want[4] = {0, 63, 191, 255};
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(cv.cov(x, 0), want[x], 1) << x;
  Canvas clipped(4, 1);
  draw_image(clipped.target(), {0, 0, 4, 1}, ramp, 1.0f, {2, 0, 2, 1}, nullptr);
  EXPECT_EQ(clipped.cov(1, 0), 0);
  EXPECT_EQ(clipped.cov(2, 0), cv.cov(2, 0));
  EXPECT_EQ(clipped.cov(3, 0), cv.cov(3, 0));
}

TEST(Image, TranslucentTexels) {
  // Texel alphas 0, 255 and 128 at 1:1 (translucent images always interpolate).
  const Bitmap img = rgba(3, 1, {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 128});
  Canvas cv(3, 1, 0x00102030);
  draw_image(cv.target(), {0, 0, 3, 1}, img, 1.0f, cv.full(), nullptr);
  EXPECT_EQ(cv.at(0, 0), 0x00102030u) << "alpha 0 leaves the pixel";
  EXPECT_EQ(cv.at(1, 0), 0x00ffffffu);
  EXPECT_EQ(cv.at(2, 0) & 0xff, (128u * 255 + 127u * 0x30) / 255);
}

// Whole blocks of rows of a scaled bitmap (what draw_image paints at full opacity without a
// mask) must be exactly blit's rows, in the eight-wide form and the plain one, over noise, for
// stretched, shrunk, translucent, clipped and degenerate bitmaps.
TEST(Image, BlockOfRowsEqualsBlitRowByRow) {
  auto noise = [](uint32_t w, uint32_t h, uint32_t seed, bool opaque) {
    std::vector<uint8_t> px;
    uint32_t s = seed;
    for (uint32_t i = 0; i < w * h; ++i) {
      s = s * 1664525u + 1013904223u;
      // Alphas 0, 255 and in between, each often.
      const uint8_t a = opaque ? 255 : uint8_t((s >> 24) % 3 == 0 ? 0 : (s >> 24) % 3 == 1 ? 255 : s >> 16);
      px.insert(px.end(), {uint8_t(s >> 8), uint8_t(s >> 13), uint8_t(s >> 18), a});
    }
    return rgba(w, h, px);
  };
  struct Case {
    const char* name;
    Bitmap bitmap;
    Rect dest;
    int32_t first, end;  // columns asked for
  };
  const Case cases[] = {
      {"stretched four times", noise(16, 9, 1, true), {3.3f, 2.6f, 64, 36}, 0, 70},
      {"shrunk", noise(64, 64, 2, true), {5.5f, 1.25f, 40, 40}, 5, 46},
      {"translucent texels stretched", noise(13, 7, 3, false), {0.4f, 0.7f, 70.9f, 41.3f}, 0, 71},
      {"translucent texels shrunk", noise(80, 50, 4, false), {2, 3, 31, 23}, 2, 33},
      {"columns beyond the frame", noise(10, 10, 5, true), {-20.5f, -3, 110, 50}, -20, 90},
      {"one texel", noise(1, 1, 6, false), {10, 10, 17, 9}, 10, 27},
      {"one texel row", noise(9, 1, 7, true), {1, 2, 60, 30}, 1, 61},
      {"mirrored", noise(8, 8, 8, true), {60, 40, -50, -30}, 10, 60},
      {"unscaled opaque (nearest texels)", noise(20, 20, 9, true), {4, 4, 20, 20}, 4, 24},
      {"a sliver of columns", noise(30, 20, 10, false), {0, 0, 75, 45}, 33, 35},
  };
  constexpr int32_t kW = 76, kH = 48;
  for (const Case& c : cases) {
    for (const auto& [first_row, end_row] : {std::pair{0, kH}, std::pair{13, 29}}) {
      std::vector<uint32_t> want = patchy_background(kW, kH, 11);
      const size_t off = size_t(first_row) * kW, len = size_t(end_row - first_row) * kW;
      const BandTarget wt{std::span(want).subspan(off, len), kW, first_row, end_row};
      for (int32_t y = 0; y < kH; ++y) blit(wt, c.dest, c.bitmap, y, c.first, c.end, (float(y) + 0.5f - c.dest.y) / c.dest.h);
      for (const bool wide : {false, true}) {
        std::vector<uint32_t> got = patchy_background(kW, kH, 11);
        const BandTarget gt{std::span(got).subspan(off, len), kW, first_row, end_row};
        blit_rows(gt, c.dest, c.bitmap, -5, kH + 5, c.first, c.end, wide);
        for (size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(got[i], want[i]) << c.name << (wide ? " (eight-wide)" : "") << ": pixel " << i % kW << ","
                                     << i / kW << " band " << first_row;
        }
      }
    }
  }
}

TEST(Image, MaskLimitsColumns) {
  const Bitmap img = rgba(1, 1, {255, 255, 255, 255});
  const raster::ClipMask mask = band_mask(4, 1, 3);
  Canvas cv(4, 4);
  draw_image(cv.target(), {0, 0, 4, 4}, img, 1.0f, cv.full(), &mask);
  EXPECT_EQ(cv.cov(0, 2), 0);
  EXPECT_EQ(cv.cov(1, 2), 255);
  EXPECT_EQ(cv.cov(2, 2), 255);
  EXPECT_EQ(cv.cov(3, 2), 0);
}

TEST(Image, Nv12FramesAreConvertedBeforeDrawing) {
  auto frame = Bitmap::from_nv12(2, 2, bitmap::Bytes(4, 235), bitmap::Bytes(2, 128));
  ASSERT_TRUE(frame.ok());
  Canvas cv(2, 2);
  draw_image(cv.target(), {0, 0, 2, 2}, *frame, 1.0f, cv.full(), nullptr);
  EXPECT_EQ(cv.at(1, 1), 0x00ffffffu);
}

TEST(ImageDeathTest, BlitOfNv12StopsTheProgram) {
  auto frame = Bitmap::from_nv12(2, 2, bitmap::Bytes(4, 16), bitmap::Bytes(2, 128));
  ASSERT_TRUE(frame.ok());
  Canvas cv(2, 2);
  EXPECT_DEATH(blit(cv.target(), {0, 0, 2, 2}, *frame, 0, 0, 2, 0.5f), "blit requires RGBA texels");
}

TEST(Image, AbsurdScalesStayInside) {
  const Bitmap img = sample_image();
  const Rect dests[] = {{0, 0, 1e-30f, 4}, {-1e30f, 0, 2e30f, 4}, {0, 0, 1e9f, 1e-9f}, {0, 0, INFINITY, 4}};
  for (const Rect& d : dests) {
    Canvas cv(8, 4);
    draw_image(cv.target(), d, img, 1.0f, cv.full(), nullptr);
    draw_image(cv.target(), d, img, 0.5f, cv.full(), nullptr);
  }
}

// The sink converts cells to pixels: at zoom 4 a cell is 8 x 16 pixels, radii count in cell
// heights, the border line is 1.4 s pixels.
TEST(Sink, ConvertsCellsToPixels) {
  Scene s;
  s.fill_rect({1, 1, 2, 1}, kWhite);
  s.rounded_border({0, 3, 4, 2}, kWhite, 0.25f);
  Canvas cv(40, 96), direct(40, 96);
  CpuSink sink(cv.target(), 4);
  scene::resolve_cpu(s.commands, {0, 0, 5, 6}, sink);
  fill_rect(direct.target(), {8, 16, 16, 16}, kWhite, nullptr);
  stroke_rounded_rect(direct.target(), {0, 48, 32, 32}, 4, 1.4f, {0, 0, 40, 96}, kWhite, nullptr);
  EXPECT_EQ(cv.px, direct.px);
}

// Draws every item at once through draw_item: the sink without its waiting shadow.
struct DirectSink final : scene::ResolveSink {
  CpuSink& k;
  explicit DirectSink(CpuSink& sink) : k(sink) {}
  void draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) override { draw_item(k, item, clip); }
};

// A shadow followed by an opaque fill leaves out what the fill paints over: the frame must be
// the same as painting the whole shadow, whatever the fill's shape, colour and clip.
TEST(Sink, ShadowUnderAnOpaqueFillPaintsTheSame) {
  const Rgba shade{0, 0, 0, 0.6f}, panel{0.16f, 0.18f, 0.22f, 1};
  const Rect box{2.3f, 1.4f, 10.2f, 3.1f};
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
  };
  const Case cases[] = {
      {"rounded panel", [&](Scene& s) { s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f); s.fill_rounded_rect(box, panel, 0.5f); }},
      {"square panel", [&](Scene& s) { s.shadow(box, shade, 0, 1, 0.25f, 0.125f); s.fill_rect(box, panel); }},
      {"radius under half a pixel", [&](Scene& s) { s.shadow(box, shade, 0.5f, 0.5f, -0.3f, 0.2f); s.fill_rounded_rect(box, panel, 0.02f); }},
      {"panel beside its shadow", [&](Scene& s) { s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f); s.fill_rounded_rect({7, 2, 6, 2}, panel, 0.3f); }},
      {"translucent panel", [&](Scene& s) { s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f); s.fill_rounded_rect(box, {0.16f, 0.18f, 0.22f, 0.99f}, 0.5f); }},
      {"alpha above 1", [&](Scene& s) { s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f); s.fill_rounded_rect(box, {0.5f, 0.2f, 0.1f, 1.5f}, 0.5f); }},
      {"clip edges on pixel centres", [&](Scene& s) {
         s.push_clip_rect({3.0625f, 1.96875f, 8.0f, 2.5f});  // 24.5, 31.5, 64 x 40 pixels
         s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f);
         s.fill_rect(box, panel);
         s.pop_clip();
       }},
      {"panel under another clip", [&](Scene& s) {
         s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f);
         s.push_clip_rect({4, 2, 3, 1});
         s.fill_rounded_rect(box, panel, 0.5f);
         s.pop_clip();
       }},
      {"shadow last", [&](Scene& s) { s.fill_rounded_rect(box, panel, 0.5f); s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f); }},
      {"two shadows then the panel", [&](Scene& s) {
         s.shadow(box, shade, 0.5f, 1, 0.25f, 0.125f);
         s.shadow(box, {0.5f, 0, 0, 0.3f}, 0.5f, 2, -0.25f, 0.25f);
         s.fill_rounded_rect(box, panel, 0.5f);
       }},
  };
  constexpr int32_t kW = 120, kH = 112;
  for (const Case& c : cases) {
    Scene s;
    c.build(s);
    for (const auto& [first, end] : {std::pair{0, kH}, std::pair{27, 61}}) {
      std::vector<uint32_t> got = patchy_background(kW, kH, 3), want = got;
      const size_t off = size_t(first) * kW, len = size_t(end - first) * kW;
      const BandTarget gt{std::span(got).subspan(off, len), kW, first, end};
      const BandTarget wt{std::span(want).subspan(off, len), kW, first, end};
      {
        CpuSink sink(gt, 4);
        scene::resolve_cpu(s.commands, {0, 0, 15, 7}, sink);
        sink.finish();
      }
      CpuSink context(wt, 4);
      DirectSink direct(context);
      scene::resolve_cpu(s.commands, {0, 0, 15, 7}, direct);
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << c.name << ": pixel " << i % kW << "," << i / kW << " band " << first;
      }
    }
  }
}

// Pixels a fill overwrites: every pixel centre inside the occluder gets the packed colour from
// fill_rounded_rect over any background.
TEST(Sink, OpaqueInteriorIsOverwrittenByTheFill) {
  const Rgba panel{0.16f, 0.18f, 0.22f, 1};
  for (const float radius : {0.0f, 0.3f, 0.5f, 3.0f, 50.0f}) {
    const Rect r{10.3f, 7.6f, 40.2f, 22.9f}, clip{12.5f, 0, 100, 27.5f};
    Canvas cv(64, 40, 0x123456);
    fill_rounded_rect(cv.target(), r, radius, clip, panel, nullptr);
    const Occluder o = opaque_interior(r, radius, clip, panel);
    int inside = 0;
    for (int32_t y = 0; y < cv.h; ++y) {
      for (int32_t x = 0; x < cv.w; ++x) {
        const float X = float(x) + 0.5f, Y = float(y) + 0.5f;
        if ((o.x0 <= X && X <= o.x1 && o.y0 <= Y && Y <= o.y1) || (o.x2 <= X && X <= o.x3 && o.y2 <= Y && Y <= o.y3)) {
          ++inside;
          ASSERT_EQ(cv.at(x, y), pack_color(panel)) << radius << ": " << x << "," << y;
        }
      }
    }
    EXPECT_GT(inside, 200) << radius;
  }
  const Occluder none = opaque_interior({0, 0, 10, 10}, 1, {0, 0, 20, 20}, {0, 0, 0, 0.99f});
  EXPECT_FALSE(none.x0 <= none.x1 || none.x2 <= none.x3) << "a translucent fill hides nothing";
}

TEST(Sink, ClipPathMasksEveryKind) {
  // The left half of a 4 x 2 cell area is the clip path; each kind covers the whole area.
  const Bitmap img = rgba(1, 1, {255, 255, 255, 255});
  for (int kind = 0; kind < 4; ++kind) {
    Scene s;
    s.push_clip_path(path::Path::rect({0, 0, 2, 2}));
    switch (kind) {
      case 0: s.fill_rect({0, 0, 4, 2}, kWhite); break;
      case 1: s.fill_rounded_rect({0, 0, 4, 2}, kWhite, 0.1f); break;
      case 2: s.image({0, 0, 4, 2}, img); break;
      case 3: s.fill_path_ref(path::Path::rect({0, 0, 4, 2}), kWhite); break;
    }
    s.pop_clip();
    Canvas cv(32, 32);
    CpuSink sink(cv.target(), 4);
    scene::resolve_cpu(s.commands, {0, 0, 4, 2}, sink);
    EXPECT_EQ(cv.cov(8, 16), 255) << kind;
    EXPECT_EQ(cv.cov(15, 16), 255) << kind;
    EXPECT_EQ(cv.cov(16, 16), 0) << kind;
    EXPECT_EQ(cv.cov(30, 5), 0) << kind;
  }
}

}  // namespace
}  // namespace gfx::image
