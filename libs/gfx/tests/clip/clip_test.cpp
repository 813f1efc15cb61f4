/*
 * Checks how polygons turn into the per-row spans of a clip mask, and how a point is looked up in
 * them. Masks come from clip_spans, for one set of polygons cut to a rectangle, or from clip_mask,
 * which scales shared paths and intersects them. Most results are drawn by picture, which goes
 * through mask_covers, so a wrong picture can come from the builder or from the lookup. To tell
 * them apart, one test compares the raw rows and another fills in a ClipMask by hand.
 */
#include "raster/raster.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using gfx::Polyline;
using gfx::Rect;
using gfx::raster::ClipMask;
using gfx::raster::ClipPath;
using gfx::raster::mask_covers;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The first point is repeated at the end because clip_spans joins only consecutive points; without
// it the left side would be missing.
Polyline rect_poly(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}
ClipPath path(std::vector<Polyline> lines) {
  return std::make_shared<const std::vector<Polyline>>(std::move(lines));
}

// The mask over a w x h grid of pixel centres, one string per row: '#' inside, '.' outside.
std::vector<std::string> picture(const ClipMask& m, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string s;
    for (int x = 0; x < w; ++x) s += mask_covers(m, float(x) + 0.5f, float(y) + 0.5f) ? '#' : '.';
    rows.push_back(s);
  }
  return rows;
}

TEST(ClipSpans, PixelCentreRuleAndSlivers) {
  struct Case { const char* name; std::vector<Polyline> polys; Rect rect; std::vector<std::string> want; };
  // The first case by numbers: row centres 0.5, 1.5 and 2.5 against y 0.6 to 2.5 leave only row 1,
  // as the bottom is exclusive; column centres 1.5, 2.5 and 3.5 lie in [1.5, 4.4).
  const Case cases[] = {
      {"centres inside [x0, x1), rows by their centre line", {rect_poly(1.5f, 0.6f, 4.4f, 2.5f)}, {0, 0, 6, 3},
       {"......", ".###..", "......"}},
      {"span ending on a centre excludes it", {rect_poly(0.5f, 0, 2.5f, 1)}, {0, 0, 4, 1}, {"##.."}},
      {"0.3 wide sliver takes its midpoint pixel", {rect_poly(2.6f, 0, 2.9f, 2)}, {0, 0, 5, 2},
       {"..#..", "..#.."}},
      {"sliver cut by the rectangle edge", {rect_poly(1.1f, 0, 1.4f, 1)}, {1.2f, 0, 3, 1}, {".#..."}},
      {"rectangle cuts spans and rows", {rect_poly(0, 0, 6, 4)}, {2, 1, 2, 2},
       {"......", "..##..", "..##..", "......"}},
      {"non-zero only: inner ring wound the same way stays inside",
       {rect_poly(0, 0, 5, 3), rect_poly(1, 1, 4, 2)}, {0, 0, 5, 3},
       {"#####", "#####", "#####"}},
      {"edges only between consecutive points (open shape is one crossing)",
       {{{1, 0}, {1, 2}, {4, 2}}}, {0, 0, 5, 2}, {".....", "....."}},
      {"no points", {}, {0, 0, 3, 1}, {"..."}},
      {"NaN points skipped in bounds", {{{kNaN, kNaN}}, rect_poly(1, 0, 3, 1)}, {0, 0, 4, 1},
       {".##."}},
  };
  for (const Case& c : cases) {
    const ClipMask m = gfx::raster::clip_spans(c.polys, c.rect);
    // The grid size comes from the expected picture, so a case needs at least one row, and rows of
    // equal length.
    EXPECT_EQ(picture(m, int(c.want[0].size()), int(c.want.size())), c.want) << c.name;
  }
}

TEST(ClipSpans, SpansAreTheClippedCrossings) {
  const std::vector<Polyline> polys = {rect_poly(1.25f, 2.0f, 7.75f, 4.0f)};
  // The rectangle is x, y, width, height: its right edge 7 cuts 7.75 down to 7.0, while 1.25 stays
  // unrounded.
  const ClipMask m = gfx::raster::clip_spans(polys, {0, 0, 7, 10});
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.first_row, 2);
  EXPECT_EQ(m.rows[0], (std::vector<gfx::raster::Span>{{1.25f, 7.0f}}));
  EXPECT_EQ(m.rows[1], m.rows[0]);
  // A very tall rectangle stores only the rows the path reaches.
  const ClipMask tall = gfx::raster::clip_spans(polys, {0, -1e9f, 10, 2e9f});
  EXPECT_EQ(tall.rows.size(), 2u);
  EXPECT_TRUE(mask_covers(tall, 3, 3.5f));
}

TEST(MaskCovers, OutsideCases) {
  ClipMask m;
  // One row, 3, with one span: pixel 4 is in because its centre 4.5 is below 5.5, pixel 5 is out
  // because its centre equals the end.
  m.first_row = 3;
  m.rows = {{{2.0f, 5.5f}}};
  struct Case { const char* name; float x, y; bool want; };
  const Case cases[] = {
      {"inside", 2.0f, 3.9f, true},
      {"last pixel before the right end", 4.99f, 3.0f, true},
      {"right end pixel centre is outside", 5.0f, 3.0f, false},
      {"row above the first", 3.0f, 2.99f, false},
      {"row below the last", 3.0f, 4.0f, false},
      {"left of the span", 1.9f, 3.0f, false},
      {"NaN x", kNaN, 3.0f, false},
      {"NaN y", 3.0f, kNaN, false},
      {"far away", 1e30f, -1e30f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mask_covers(m, c.x, c.y), c.want) << c.name;
}

TEST(ClipMask, IntersectsEveryPathScaled) {
  const std::vector<ClipPath> paths = {path({rect_poly(0, 0, 3, 2)}), path({rect_poly(2, 1, 5, 3)})};
  // Scaled by (2, 1): x 0..6 and 4..10 overlap in 4..6; rows 0..2 and 1..3 overlap in row 1.
  const ClipMask m = gfx::raster::clip_mask(paths, 2.0f, 1.0f, {0, 0, 12, 4});
  EXPECT_EQ(picture(m, 12, 4),
            (std::vector<std::string>{"............", "....##......", "............", "............"}));
  // One path: just its own mask, scaled.
  const ClipMask one = gfx::raster::clip_mask(std::span(paths).first(1), 1.0f, 2.0f, {0, 0, 4, 5});
  EXPECT_EQ(picture(one, 4, 5), (std::vector<std::string>{"###.", "###.", "###.", "###.", "...."}));
  // A path that misses the first one's rows entirely leaves nothing.
  const std::vector<ClipPath> apart = {path({rect_poly(0, 0, 4, 1)}), path({rect_poly(0, 2, 4, 3)})};
  // Rows 0 and 2 have no row in common.
  EXPECT_EQ(picture(gfx::raster::clip_mask(apart, 1, 1, {0, 0, 4, 3}), 4, 3),
            (std::vector<std::string>{"....", "....", "...."}));
  // Null or empty paths mask everything out rather than crash.
  const std::vector<ClipPath> odd = {nullptr};
  EXPECT_EQ(picture(gfx::raster::clip_mask(odd, 1, 1, {0, 0, 2, 1}), 2, 1),
            (std::vector<std::string>{".."}));
  // No paths gives a mask without rows, which covers nothing; it does not mean unclipped.
  EXPECT_TRUE(gfx::raster::clip_mask({}, 1, 1, {0, 0, 2, 1}).rows.empty());
}

}  // namespace
