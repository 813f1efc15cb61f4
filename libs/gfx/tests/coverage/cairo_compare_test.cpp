// Coverage of our fill against cairo's rasteriser on the same paths: an independent reference.
// Our 4 sub-scanlines quantise vertical coverage to quarters while cairo's is finer, so single
// pixels on near-horizontal edges may differ by up to an eighth; the shapes as a whole agree.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "fill_helpers.h"

namespace {

using filltest::Canvas;
using gfx::Polyline;
using gfx::raster::FillRule;

// Returns one alpha byte per pixel, w * h of them without row padding, so the caller can index by
// y * w + x.
std::vector<uint8_t> cairo_coverage(const std::vector<Polyline>& polys, FillRule rule, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  for (const Polyline& pl : polys) {
    for (size_t i = 0; i < pl.size(); ++i) {
      // Each polyline starts its own subpath. cairo_fill closes open subpaths itself but our fill
      // does not, so only closed polylines can be compared.
      if (i == 0) cairo_move_to(cr, pl[i].x, pl[i].y);
      else cairo_line_to(cr, pl[i].x, pl[i].y);
    }
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  // Cairo requires a flush before the surface's memory is read directly.
  cairo_surface_flush(s);
  // The stride may be larger than w, so rows are copied one by one.
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = data[y * stride + x];
  // The data pointer belongs to the surface, so destroying comes after the copy.
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

// Reversing flips the winding: inside both rings +1 and -1 sum to 0, which makes a hole under
// non-zero.
Polyline ring(float cx, float cy, float r, int n, bool reverse) {
  Polyline p = filltest::circle_poly(cx, cy, r, n);
  if (reverse) std::reverse(p.begin(), p.end());
  return p;
}

TEST(CoverageAgainstCairo, ShapesAgreePerPixelWithinTolerance) {
  // A fixed seed gives the same polygon on every run with a given standard library.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(2.0f, 94.0f);
  Polyline random_poly;
  for (int i = 0; i < 12; ++i) random_poly.push_back({u(rng), u(rng)});
  random_poly.push_back(random_poly.front());
  std::vector<Polyline> pieces;  // thin quads like stroke pieces, overlapping at the joins
  for (int i = 0; i < 40; ++i) {
    const float x = 5.0f + float(i) * 2.1f, y = 50.0f + 30.0f * std::sin(float(i) * 0.3f);
    // Pieces are 2.6 long but start 2.1 apart, so neighbours overlap by 0.5 in x; non-zero must
    // not count that twice.
    const float x2 = x + 2.6f, y2 = 50.0f + 30.0f * std::sin(float(i + 1) * 0.3f);
    pieces.push_back({{x, y - 0.7f}, {x2, y2 - 0.7f}, {x2, y2 + 0.7f}, {x, y + 0.7f}, {x, y - 0.7f}});
  }
  struct Case { const char* name; std::vector<Polyline> polys; FillRule rule; };
  const Case cases[] = {
      {"circle", {filltest::circle_poly(48.3f, 47.7f, 40.2f, 128)}, FillRule::NonZero},
      {"star even-odd", {filltest::star_poly(48.0f, 50.0f, 44.0f)}, FillRule::EvenOdd},
      {"star non-zero", {filltest::star_poly(48.0f, 50.0f, 44.0f)}, FillRule::NonZero},
      {"letter O: outer and reversed inner contour", {ring(48, 48, 30, 64, false), ring(48, 48.5f, 18, 64, true)},
       FillRule::NonZero},
      {"random self-crossing polygon", {random_poly}, FillRule::EvenOdd},
      {"overlapping stroke pieces", pieces, FillRule::NonZero},
  };
  for (const Case& c : cases) {
    Canvas ours(96, 96);
    ours.fill(c.polys, c.rule);
    const std::vector<uint8_t> ref = cairo_coverage(c.polys, c.rule, 96, 96);
    int worst = 0;
    double sum_ours = 0, sum_ref = 0, sum_diff = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        const int a = ours.at(x, y), b = ref[size_t(y) * 96 + size_t(x)];
        worst = std::max(worst, std::abs(a - b));
        sum_ours += a;
        sum_ref += b;
        sum_diff += std::abs(a - b);
      }
    }
    // 40 of 255 is about 0.16, a little above the eighth (32) expected from quarter steps.
    EXPECT_LE(worst, 40) << c.name;
    EXPECT_LT(sum_diff / (96.0 * 96.0), 0.75) << c.name << ": mean difference per pixel";
    // Sums divided by 255 are areas in pixels. Signed errors cancel here, so this catches a steady
    // bias towards too much or too little paint: the circle, about 5075 pixels, may be off by
    // about 27.
    EXPECT_NEAR(sum_ours / 255.0, sum_ref / 255.0, 2.0 + sum_ref / 255.0 * 0.005) << c.name << ": area";
  }
}

}  // namespace
