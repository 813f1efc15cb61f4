#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>
#include <vector>

#include "base/floats.h"
#include "fill_helpers.h"
#include "image/fill.h"
#include "raster/edges.h"
#include "raster/raster.h"

namespace {

using filltest::Canvas;
using filltest::rect_poly;
using filltest::shade;
using gfx::Polyline;
using gfx::raster::FillRule;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- A literal reference: every edge tested on every sample line, coverage row over the whole
// extent, runs blended one pixel at a time. The real fill must match it pixel for pixel.
struct RefCrossing { float x; int w; };
std::vector<RefCrossing> ref_crossings(const std::vector<Polyline>& polys, float y) {
  std::vector<RefCrossing> cs;
  for (const Polyline& pl : polys) {
    for (size_t i = 1; i < pl.size(); ++i) {
      const gfx::Vec2 p = pl[i - 1], q = pl[i];
      if ((y >= p.y) != (y >= q.y)) {
        cs.push_back({p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)), p.y < q.y ? 1 : -1});
      }
    }
  }
  std::stable_sort(cs.begin(), cs.end(),
                   [](const RefCrossing& a, const RefCrossing& b) { return base::total_order_less(a.x, b.x); });
  return cs;
}

void ref_fill(const std::vector<Polyline>& polys, FillRule rule, gfx::Rect clip, Canvas& c,
              gfx::Rgba color = {1, 1, 1, 1}) {
  float mnx = std::numeric_limits<float>::max(), mxx = -mnx, mny = mnx, mxy = -mnx;
  for (const auto& pl : polys) for (auto v : pl) {
    mnx = base::min_f(mnx, v.x); mxx = base::max_f(mxx, v.x);
    mny = base::min_f(mny, v.y); mxy = base::max_f(mxy, v.y);
  }
  if (mxy < mny) return;
  const float x0 = base::max_f(mnx, clip.x), x1 = base::min_f(mxx, clip.x + clip.w);
  const int32_t ix0 = base::sat_i32(std::floor(x0)), ix1 = base::sat_i32(std::ceil(x1));
  if (int64_t(ix1) - ix0 < 1) return;
  std::vector<float> cov(size_t(ix1 - ix0));
  const float ys = base::max_f(mny, clip.y), ye = base::min_f(mxy, clip.y + clip.h);
  for (int32_t r = base::sat_i32(std::floor(ys)); ye > float(r); ++r) {
    std::fill(cov.begin(), cov.end(), 0.0f);
    bool any = false;
    for (int e = 0; e < 4; ++e) {
      const float y = float(r) + (float(e) + 0.5f) * 0.25f;
      if (y < ys || y >= ye) continue;
      const auto cs = ref_crossings(polys, y);
      std::vector<std::pair<float, float>> spans;
      if (rule == FillRule::EvenOdd) {
        for (size_t i = 0; i + 1 < cs.size(); i += 2) spans.push_back({cs[i].x, cs[i + 1].x});
      } else {
        int sum = 0; float open = 0;
        for (auto cr : cs) {
          const int before = sum; sum += cr.w;
          if (before == 0 && sum != 0) open = cr.x;
          else if (before != 0 && sum == 0) spans.push_back({open, cr.x});
        }
      }
      for (auto [a, b] : spans) {
        const float a2 = base::max_f(a, x0), b2 = base::min_f(b, x1);
        if (!(a2 < b2)) continue;
        any = true;
        for (int64_t j = base::sat_i32(std::floor(a2)); j < base::sat_i32(std::ceil(b2)); ++j) {
          if (j < ix0 || j >= ix1) continue;
          const float ar = base::min_f(b2, float(j) + 1) - base::max_f(a2, float(j));
          cov[size_t(j - ix0)] += std::clamp(ar, 0.0f, 1.0f) * 0.25f;
        }
      }
    }
    if (!any) continue;
    for (size_t j = 0; j < cov.size(); ++j) {
      const auto v = uint8_t(std::round(std::clamp(cov[j], 0.0f, 1.0f) * 255.0f));
      if (v) gfx::image::blend_pixel(c.target(), ix0 + int32_t(j), r, {color.r, color.g, color.b, float(v) / 255.0f * color.a});
    }
  }
}

// Random polygons with vertices on sample lines, shared x positions and repeated points.
std::vector<Polyline> random_polys(std::mt19937& rng, int count, int points, float size) {
  std::uniform_real_distribution<float> u(-4.0f, size + 4.0f);
  std::vector<Polyline> polys;
  for (int k = 0; k < count; ++k) {
    Polyline pl;
    for (int i = 0; i < points; ++i) {
      float x = u(rng), y = u(rng);
      switch (rng() % 5) {
        case 0: y = std::floor(y) + 0.125f + 0.25f * float(rng() % 4); break;  // on a sample line
        case 1: x = std::floor(x); break;
        case 2: if (!pl.empty()) x = pl.back().x; break;                      // vertical edge
        case 3: if (!pl.empty()) y = pl.back().y; break;                      // horizontal edge
        default: break;
      }
      pl.push_back({x, y});
    }
    if (rng() % 3) pl.push_back(pl.front());
    polys.push_back(pl);
  }
  return polys;
}

TEST(EdgeTable, CrossingsEqualTestingEveryEdge) {
  std::mt19937 rng(42);
  for (int round = 0; round < 40; ++round) {
    auto polys = random_polys(rng, 1 + int(rng() % 4), 3 + int(rng() % 12), 20.0f);
    if (round % 5 == 0) polys[0][1].y = kNaN;  // an edge with one NaN end is crossed below it
    if (round % 7 == 0) polys[0][0] = {kInf, -kInf};
    gfx::raster::EdgeTable table;
    table.build(polys);
    for (float y = -6.0f; y < 26.0f; y += 0.125f) {
      const auto got = table.crossings_at(y);
      const auto want = ref_crossings(polys, y);
      ASSERT_EQ(got.size(), want.size()) << "round " << round << " y " << y;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(got[i].x), std::bit_cast<uint32_t>(want[i].x));
        EXPECT_EQ(got[i].winding, want[i].w);
      }
    }
  }
}

TEST(FillPolygons, MatchesTheEveryEdgeReferencePixelForPixel) {
  std::mt19937 rng(7);
  for (int round = 0; round < 150; ++round) {
    // Every third round: many tiny pieces, so spans of different sub-scanlines share pixels.
    const auto polys = round % 3 == 2 ? random_polys(rng, 12, 3, 24.0f)
                                      : random_polys(rng, 1 + int(rng() % 3), 3 + int(rng() % 9), 24.0f);
    const FillRule rule = round % 2 ? FillRule::EvenOdd : FillRule::NonZero;
    const gfx::Rect clip = round % 3 ? gfx::Rect{0, 0, 24, 24} : gfx::Rect{3.3f, 2.7f, 15.2f, 11.9f};
    Canvas got(24, 24), want(24, 24);
    got.fill_clipped(polys, rule, clip);
    ref_fill(polys, rule, clip, want);
    ASSERT_EQ(got.px, want.px) << "round " << round;
  }
}

// Rows a few pixels wide are summed pixel by pixel, wider ones by counting whole pixels: both
// must match the reference, in opaque and translucent colours over a background that varies
// (each coverage's blend is made once per fill and reused over equal pixels).
TEST(FillPolygons, NarrowAndWideFillsMatchTheReferenceOverNoise) {
  struct Case {
    const char* name;
    int32_t w, h;
    float size;  // of the random polygons
    gfx::Rgba color;
  } cases[] = {
      {"narrow, opaque", 40, 30, 30.0f, {0.9f, 0.4f, 0.1f, 1}},
      {"narrow, translucent", 40, 30, 30.0f, {0.2f, 0.7f, 0.9f, 0.6f}},
      {"wide, opaque", 200, 30, 190.0f, {0.9f, 0.4f, 0.1f, 1}},
      {"wide, translucent", 200, 30, 190.0f, {0.2f, 0.7f, 0.9f, 0.6f}},
      {"just past the narrow width", 70, 20, 66.0f, {1, 1, 1, 0.5f}},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      const auto polys = round % 3 == 2 ? random_polys(rng, 12, 3, c.size)
                                        : random_polys(rng, 1 + int(rng() % 3), 3 + int(rng() % 9), c.size);
      const FillRule rule = round % 2 ? FillRule::EvenOdd : FillRule::NonZero;
      Canvas got(c.w, c.h), want(c.w, c.h);
      for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = (i / 3) % 5 == 0 ? uint32_t(i * 2654435761u) >> 8 : 0x203040u;
      gfx::image::fill_polygons(polys, rule, got.full(), {c.color, got.target(), nullptr});
      ref_fill(polys, rule, want.full(), want, c.color);
      ASSERT_EQ(got.px, want.px) << c.name << ", round " << round;
    }
  }
}

TEST(FillPolygons, SquareAtHalfPixelOffset) {
  Canvas c(12, 12);
  c.fill({rect_poly(0.5f, 0.5f, 10.5f, 10.5f)}, FillRule::NonZero);
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      const bool in_x = x >= 0 && x <= 10, in_y = y >= 0 && y <= 10;
      const bool edge_x = x == 0 || x == 10, edge_y = y == 0 || y == 10;
      int want = 0;
      if (in_x && in_y) want = edge_x && edge_y ? 64 : (edge_x || edge_y ? 128 : 255);
      EXPECT_EQ(c.at(x, y), shade(want)) << x << "," << y;
    }
  }
}

TEST(FillPolygons, FillRuleCases) {
  // Open polylines: nothing joins the last point back to the first.
  const Polyline zigzag = {{1, 1}, {9, 5}, {1, 9}};  // one crossing per sample line
  const Polyline vee = {{1, 1}, {5, 9}, {9, 1}};     // two crossings, opposite windings
  const std::vector<Polyline> overlap = {rect_poly(1, 1, 6, 6), rect_poly(4, 4, 9, 9)};
  struct Case {
    const char* name;
    std::vector<Polyline> polys;
    FillRule rule;
    int probe_x, probe_y;
    int want;  // coverage byte at the probe
  };
  const Case cases[] = {
      {"open zigzag, non-zero span never closes", {zigzag}, FillRule::NonZero, 3, 4, 0},
      {"open zigzag, even-odd crossing unpaired", {zigzag}, FillRule::EvenOdd, 3, 4, 0},
      {"open vee, non-zero closes on the other edge", {vee}, FillRule::NonZero, 5, 3, 255},
      {"open vee, even-odd pairs the two edges", {vee}, FillRule::EvenOdd, 5, 3, 255},
      {"overlap painted once under non-zero", overlap, FillRule::NonZero, 4, 4, 255},
      {"overlap empty under even-odd", overlap, FillRule::EvenOdd, 4, 4, 0},
      {"even-odd keeps the rest of each square", overlap, FillRule::EvenOdd, 2, 2, 255},
      {"star centre filled under non-zero", {filltest::star_poly(5, 5, 5)}, FillRule::NonZero, 5, 5, 255},
      {"star centre hollow under even-odd", {filltest::star_poly(5, 5, 5)}, FillRule::EvenOdd, 5, 5, 0},
  };
  for (const Case& c : cases) {
    Canvas canvas(10, 10);
    canvas.fill(c.polys, c.rule);
    EXPECT_EQ(canvas.at(c.probe_x, c.probe_y), shade(c.want)) << c.name;
  }
}

TEST(FillPolygons, VertexOnASampleLineCountsOnce) {
  // The left side of the square is split at y = 3.125, a sample line: the vertex belongs to the
  // lower edge only, so the fill equals the unsplit square.
  Canvas plain(8, 8), split(8, 8);
  plain.fill({rect_poly(1.5f, 1.5f, 6.5f, 6.5f)}, FillRule::NonZero);
  split.fill({{{1.5f, 1.5f}, {6.5f, 1.5f}, {6.5f, 6.5f}, {1.5f, 6.5f}, {1.5f, 3.125f}, {1.5f, 1.5f}}},
             FillRule::NonZero);
  EXPECT_EQ(plain.px, split.px);
  // An apex on a sample line is the top of both its edges: two equal crossings, a zero-width span.
  gfx::raster::EdgeTable apex;
  const std::vector<Polyline> tri = {{{4, 2.125f}, {7, 7}, {1, 7}, {4, 2.125f}}};
  apex.build(tri);
  const auto cs = apex.crossings_at(2.125f);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].x, 4.0f);
  EXPECT_EQ(cs[1].x, 4.0f);
  // A bottom vertex on the line belongs to neither edge.
  const std::vector<Polyline> vee = {{{1, 1}, {4, 6.125f}, {7, 1}}};
  apex.build(vee);
  EXPECT_EQ(apex.crossings_at(6.125f).size(), 0u);
}

TEST(FillPolygons, ClipRectangleAndTargetBounds) {
  // Outside the clip: nothing.
  Canvas c(10, 10);
  c.fill_clipped({rect_poly(1, 1, 4, 4)}, FillRule::NonZero, {5, 5, 5, 5});
  EXPECT_EQ(c.px, std::vector<uint32_t>(100, 0));
  // The clip cuts with area coverage like an edge: 2.5 .. 7.5 leaves half columns at 2 and 7.
  c.fill_clipped({rect_poly(0, 0, 10, 10)}, FillRule::NonZero, {2.5f, 0, 5, 10});
  EXPECT_EQ(c.at(1, 5), 0);
  EXPECT_EQ(c.at(2, 5), shade(128));
  EXPECT_EQ(c.at(5, 5), 255);
  EXPECT_EQ(c.at(7, 5), shade(128));
  EXPECT_EQ(c.at(8, 5), 0);

  // Geometry and clip far larger than the target (and non-finite points) paint just the target
  // rows of this band, without a coverage row sized by the geometry.
  std::vector<uint32_t> band(10 * 3, 0);
  const gfx::image::BandTarget t{band, 10, 4, 7};
  const std::vector<Polyline> huge = {rect_poly(-1e9f, -1e9f, 1e9f, 1e9f),
                                      {{kNaN, 5}, {kNaN, kNaN}, {3, kNaN}}};
  gfx::image::fill_polygons(huge, FillRule::NonZero, {-1e30f, -1e30f, 2e30f, 2e30f},
                            {{1, 1, 1, 1}, t, nullptr});
  EXPECT_EQ(band, std::vector<uint32_t>(30, 0xffffff));
  // Nothing usable at all: every coordinate NaN, or no points.
  Canvas n(4, 4);
  n.fill({{{kNaN, kNaN}, {kNaN, kNaN}}}, FillRule::NonZero);
  n.fill({}, FillRule::EvenOdd);
  EXPECT_EQ(n.px, std::vector<uint32_t>(16, 0));
}

TEST(FillPolygons, TranslucentColourUsesCoverageTimesAlpha) {
  std::vector<uint32_t> px(4, 0x0000ff);
  const std::vector<Polyline> bar = {rect_poly(0, 0, 1.5f, 1)};
  gfx::image::fill_polygons(bar, FillRule::NonZero, {0, 0, 4, 1},
                            {{1, 0, 0, 0.5f}, {px, 4, 0, 1}, nullptr});
  EXPECT_EQ(px[0], 0x7f007fu);  // full coverage: (1, 0, 0, 0.5) over blue
  // Half coverage: alpha 128/255 * 0.5.
  const float a = 128.0f / 255.0f * 0.5f;
  const uint32_t r = gfx::image::channel_byte(a), b = gfx::image::channel_byte(1.0f - a);
  EXPECT_EQ(px[1], r << 16 | b);
  EXPECT_EQ(px[2], 0x0000ffu);
}

TEST(AddSpanCoverage, AreaPerPixelTimesWeight) {
  struct Case { const char* name; int32_t col0; float x0, x1, w; std::vector<float> want; };
  const Case cases[] = {
      {"inside one pixel", 0, 1.25f, 1.75f, 1, {0, 0.5f, 0, 0}},
      {"across pixels", 0, 0.5f, 3.25f, 0.25f, {0.125f, 0.25f, 0.25f, 0.0625f}},
      {"row starting at column 10", 10, 9.5f, 11.5f, 1, {1, 0.5f, 0, 0}},
      {"beyond both ends is skipped", 0, -5, 50, 1, {1, 1, 1, 1}},
      {"empty span", 0, 2, 2, 1, {0, 0, 0, 0}},
      {"reversed span adds nothing", 0, 3, 1, 1, {0, 0, 0, 0}},
      {"infinite ends", 0, -kInf, kInf, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"NaN start counts from column 0", 0, kNaN, 1.5f, 1, {1, 0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<float> row(4, 0.0f);
    gfx::raster::add_span_coverage(row, c.col0, c.x0, c.x1, c.w);
    EXPECT_EQ(row, c.want) << c.name;
  }
}

TEST(BlendRow, MaskRoundsSpanEnds) {
  gfx::raster::ClipMask mask;
  mask.first_row = 2;
  mask.rows = {{{1.4f, 3.5f}, {6.0f, 7.2f}}};
  std::vector<uint32_t> px(3 * 10, 0);
  const gfx::image::PaintContext ctx{{1, 1, 1, 1}, {px, 10, 0, 3}, &mask};
  gfx::image::blend_row(ctx, 2, 0, 10, 1.0f);
  gfx::image::blend_row(ctx, 1, 0, 10, 1.0f);  // row outside the mask: nothing
  std::vector<uint32_t> want(30, 0);
  for (int x : {1, 2, 3, 6}) want[20 + x] = 0xffffff;  // round(1.4)=1 .. round(3.5)=4; 6 .. 7
  EXPECT_EQ(px, want);
}

TEST(FillPolygons, MaskRestrictsPaint) {
  gfx::raster::ClipMask mask;
  mask.first_row = 0;
  mask.rows = {{{2, 4}}, {}, {{0, 10}}};
  Canvas c(10, 4);
  c.fill({rect_poly(0, 0, 10, 4)}, FillRule::NonZero, &mask);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(c.at(x, 0), (x == 2 || x == 3) ? 255 : 0) << x;
    EXPECT_EQ(c.at(x, 1), 0) << x;
    EXPECT_EQ(c.at(x, 2), 255) << x;
    EXPECT_EQ(c.at(x, 3), 0) << "row past the mask " << x;
  }
}

}  // namespace
