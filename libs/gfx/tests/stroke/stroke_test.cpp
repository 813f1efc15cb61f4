/*
 * Checks the geometry that stroking and rounded rectangles produce. A stroked line comes back as a
 * list of overlapping pieces, so the tests sort pieces by point count, compare chosen corners with
 * worked values, then check on pseudo-random lines that non-zero filling can merge them. The
 * remaining tests cover the helpers for edge directions, corner segment counts and rounded
 * rectangles. Degenerate, NaN and infinite inputs are ordinary cases with defined results.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/path.h"
#include "gfx/stroke.h"

namespace gfx::raster {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Pieces counted by their number of points: 5 = quad or miter, 4 = bevel triangle, 17 = disc.
std::map<std::size_t, int> shape_counts(const std::vector<Polyline>& pieces) {
  std::map<std::size_t, int> out;
  for (const Polyline& p : pieces) ++out[p.size()];
  return out;
}

struct ShapeCase {
  const char* name;
  Polyline line;
  LineCap cap;
  std::map<std::size_t, int> expected;
};

TEST(StrokePolyline, PiecesPerShapeAndCap) {
  // Repeating the first point is what closes the line. Four edges give a quad each and four
  // corners a miter pair each, 4 + 4 * 2 = 12 pieces of five points, and no end is left for a cap
  // to extend.
  const Polyline square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  // 179 degree turn: far past the miter limit.
  const float turn = 179.0f * 3.14159265f / 180.0f;
  const Polyline hairpin{{0, 0}, {10, 0}, {10 + 10 * std::cos(turn), 10 * std::sin(turn)}};
  // Joins look past edges without length: the repeated (1, 0) yields no quad, yet its neighbours
  // still meet in a miter pair, 2 + 2 = 4. Discs go by input points instead, so a repeated point
  // gets one more, unless the whole line has no length.
  const ShapeCase cases[] = {
      {"closed_square_butt_four_quads_four_miter_pairs", square, LineCap::Butt, {{5, 12}}},
      {"closed_square_square_cap_same_no_extension", square, LineCap::Square, {{5, 12}}},
      {"hairpin_bevels", hairpin, LineCap::Butt, {{5, 2}, {4, 2}}},
      {"straight_continuation_no_joins", {{0, 0}, {1, 0}, {2, 0}}, LineCap::Butt, {{5, 2}}},
      {"turning_straight_back_no_joins", {{0, 0}, {2, 0}, {1, 0}}, LineCap::Butt, {{5, 2}}},
      {"open_two_points_round", {{0, 0}, {10, 0}}, LineCap::Round, {{5, 1}, {17, 2}}},
      {"round_has_disc_per_input_point_even_repeated", {{0, 0}, {1, 0}, {1, 0}}, LineCap::Round,
       {{5, 1}, {17, 3}}},
      {"closed_round_disc_on_repeated_last_point", square, LineCap::Round, {{5, 4}, {17, 5}}},
      {"unknown_cap_behaves_as_butt", square, static_cast<LineCap>(9), {{5, 12}}},
      {"all_points_equal_nothing_butt", {{3, 3}, {3, 3}, {3, 3}}, LineCap::Butt, {}},
      {"all_points_equal_nothing_round", {{3, 3}, {3, 3}}, LineCap::Round, {}},
      {"single_point_nothing", {{3, 3}}, LineCap::Round, {}},
      {"empty_nothing", {}, LineCap::Square, {}},
      {"degenerate_edge_skipped_join_bridges_it", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, LineCap::Butt,
       {{5, 4}}},
      {"nan_points_skipped", {{0, 0}, {kNaN, 0}, {1, kNaN}}, LineCap::Square, {}},
      {"infinite_edge_skipped", {{0, 0}, {kInf, 0}}, LineCap::Square, {}},
      {"nan_vertex_keeps_finite_edges", {{0, 0}, {1, 0}, {kNaN, kNaN}, {5, 5}, {6, 5}}, LineCap::Butt,
       {{5, 2}}},
  };
  for (const ShapeCase& c : cases) {
    std::vector<Polyline> out;
    stroke_polyline(c.line, 0.5f, c.cap, out);
    EXPECT_EQ(shape_counts(out), c.expected) << c.name;
  }
}

TEST(StrokePolyline, SquareCapExtendsBothEndsByHalfWidth) {
  std::vector<Polyline> out;
  stroke_polyline(Polyline{{0, 0}, {10, 0}}, 0.5f, LineCap::Square, out);
  ASSERT_EQ(out.size(), 1u);
  // The quad runs out along one side, back along the other, and repeats its first point.
  EXPECT_EQ(out[0], (Polyline{{-0.5f, 0.5f}, {10.5f, 0.5f}, {10.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}}));
  out.clear();
  stroke_polyline(Polyline{{0, 0}, {10, 0}}, 0.5f, LineCap::Butt, out);
  EXPECT_EQ(out[0], (Polyline{{0, 0.5f}, {10, 0.5f}, {10, -0.5f}, {0, -0.5f}, {0, 0.5f}}));
  // Only the first edge's start and the last edge's end are extended.
  out.clear();
  stroke_polyline(Polyline{{0, 0}, {4, 0}, {4, 4}}, 1.0f, LineCap::Square, out);
  EXPECT_EQ(out[0][0], (Vec2{-1, 1}));
  EXPECT_EQ(out[0][1], (Vec2{4, 1}));
  EXPECT_EQ(out[1][1], (Vec2{3, 5}));  // (4, 4) + 1 * down, then - normal
}

TEST(StrokePolyline, RightAngleMiterReachesCornerAtHalfWidthTimesRootTwo) {
  std::vector<Polyline> out;
  stroke_polyline(Polyline{{0, 0}, {4, 0}, {4, 4}}, 1.0f, LineCap::Butt, out);
  ASSERT_EQ(out.size(), 4u);  // two quads, one miter pair
  // The loop relies on the quads coming first in the list: their far corners are more than 4 away
  // from (4, 0). The miter tip at (5, -1) is sqrt(1 + 1) away.
  float far = 0;
  for (std::size_t k = 2; k < 4; ++k)
    for (Vec2 p : out[k]) far = std::fmax(far, std::hypot(p.x - 4, p.y - 0));
  EXPECT_NEAR(far, std::sqrt(2.0f), 1e-5f);
}

TEST(StrokePolylines, WidthFloorAndSquareCaps) {
  const std::vector<Polyline> lines{{{0, 0}, {1, 0}}, {{0, 2}, {0, 3}}};
  // NaN needs its own case: ordering comparisons with it are false, so a plain "less than" floor
  // can let it through.
  for (float w : {0.0f, -3.0f, kNaN}) {
    const std::vector<Polyline> out = stroke_polylines(lines, w);
    ASSERT_EQ(out.size(), 2u) << w;
    // Half width 0.005, Square cap: the first quad runs from x = -0.005 to 1.005.
    EXPECT_FLOAT_EQ(out[0][0].x, -0.005f) << w;
    EXPECT_FLOAT_EQ(out[0][0].y, 0.005f) << w;
    EXPECT_FLOAT_EQ(out[0][1].x, 1.005f) << w;
  }
  EXPECT_FLOAT_EQ(stroke_polylines(lines, 2.0f)[0][0].y, 1.0f);
}

// Winding number of a closed polygon around p (crossing count with direction).
int winding(const Polyline& poly, Vec2 p) {
  int w = 0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[i + 1];
    // Positive when p lies to the left of the edge from a to b. With the y tests below, this
    // counts the crossings at larger x than p. An edge includes its smaller y and excludes its
    // larger one, so a vertex shared by two edges is not counted twice and a horizontal edge never
    // counts.
    const float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    else if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

TEST(StrokePolyline, EveryPieceHasTheSameOrientationSoNonZeroFillsTheUnion) {
  std::uint32_t seed = 12345;
  auto rnd = [&] {
    // Unsigned arithmetic wraps, so each run draws the same numbers and a failing trial can be
    // repeated. The top 24 bits over 2^24 give an exact float in [0, 1).
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int trial = 0; trial < 200; ++trial) {
    Polyline line;
    const int n = 2 + static_cast<int>(rnd() * 6);
    for (int i = 0; i < n; ++i) line.push_back({rnd() * 20, rnd() * 20});
    if (trial % 3 == 0) line.push_back(line.front());
    const LineCap cap = static_cast<LineCap>(trial % 3);
    std::vector<Polyline> pieces;
    stroke_polyline(line, 0.2f + rnd() * 2, cap, pieces);
    for (const Polyline& piece : pieces) {
      float s = 0, mag = 0;
      for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
        // The terms add up to twice the signed area: the 10 by 1 butt quad above gives -5 - 10 - 5
        // + 0 = -20. A thin piece may round to just above zero, so the limit scales with mag, the
        // size of the terms that cancel.
        const float t = piece[i].x * piece[i + 1].y - piece[i + 1].x * piece[i].y;
        s += t;
        mag += std::fabs(t);
      }
      ASSERT_LE(s, 1e-5f * mag) << "trial " << trial;
    }
    // No sample point is inside one piece with positive and another with negative winding,
    // which is what would let non-zero filling open a hole.
    for (int k = 0; k < 200; ++k) {
      const Vec2 p{rnd() * 24 - 2, rnd() * 24 - 2};
      bool pos = false, neg = false;
      for (const Polyline& piece : pieces) {
        const int w = winding(piece, p);
        pos |= w > 0;
        neg |= w < 0;
      }
      ASSERT_FALSE(pos && neg) << "trial " << trial;
    }
  }
}

TEST(EdgeDirection, UnitVectorsOrNone) {
  const Polyline pts{{0, 0}, {3, 4}, {3, 4}, {kNaN, 0}};
  struct Case {
    // The edge runs from point i to point i + 1, wrapping to point 0 at m. From (0, 0) to (3, 4)
    // the length is 5, hence (0.6, 0.8).
    std::size_t i, m;
    std::optional<Vec2> expected;
  } cases[] = {
      {0, 4, Vec2{0.6f, 0.8f}},
      {1, 4, std::nullopt},            // zero length
      {2, 4, std::nullopt},            // NaN length
      {0, 2, Vec2{0.6f, 0.8f}},
      {1, 2, Vec2{-0.6f, -0.8f}},      // wraps to point 0
      {4, 4, std::nullopt},            // index out of range
      {0, 9, std::nullopt},            // m beyond the points
      {0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = edge_direction(pts, c.i, c.m);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.i << "," << c.m;
    if (got) {
      EXPECT_FLOAT_EQ(got->x, c.expected->x);
      EXPECT_FLOAT_EQ(got->y, c.expected->y);
    }
  }
  // Edges without a direction are dropped: of edges 0 to 2 just the first has one. With m = 2 the
  // edge back to point 0 counts too.
  EXPECT_EQ(edge_directions(pts, 3, 4).size(), 1u);
  EXPECT_EQ(edge_directions(pts, 2, 2).size(), 2u);
}

TEST(CornerSegments, ClampedSquareRootRule) {
  // Results stay within 2 to 24. Converting NaN or infinity to an integer is undefined in C++, so
  // such radii have to be settled before any conversion.
  const struct {
    float r;
    std::uint32_t n;
  } cases[] = {{0, 2}, {6, 3}, {514, 23}, {515, 24}, {1e9f, 24}, {kInf, 24}, {-5, 2}, {kNaN, 2}, {2.4f, 2}};
  for (const auto& c : cases) EXPECT_EQ(corner_segments(c.r), c.n) << c.r;
}

TEST(RoundedRectPolygon, PointCountAndCornerRadiusLimit) {
  // The radius is cut to half the height, 2. Two segments give three points for each corner, 4 * 3
  // = 12, and the first point is not repeated at the end.
  const Polyline p = rounded_rect_polygon({0, 0, 10, 4}, 5, 2);
  ASSERT_EQ(p.size(), 12u);
  // r' = 2: starts at the top edge's right end, runs clockwise, ends on the top edge's left end.
  EXPECT_NEAR(p.front().x, 8, 1e-5);
  EXPECT_NEAR(p.front().y, 0, 1e-5);
  EXPECT_NEAR(p[3].x, 10, 1e-5);  // bottom-right corner starts on the right edge
  EXPECT_NEAR(p[3].y, 2, 1e-5);
  EXPECT_NEAR(p.back().x, 2, 1e-5);
  EXPECT_NEAR(p.back().y, 0, 1e-5);
  for (Vec2 q : p) {
    EXPECT_GE(q.x, -1e-5f);
    EXPECT_LE(q.x, 10 + 1e-5f);
  }
  EXPECT_EQ(rounded_rect_polygon({0, 0, 10, 4}, 1, 0).size(), 8u) << "zero segments act as one";
  // A negative radius is not floored: corners bulge outwards from shifted centres.
  const Polyline neg = rounded_rect_polygon({0, 0, 10, 4}, -1, 1);
  // The corner's centre is at (10 + 1, 0 - 1) = (11, -1), and a radius of -1 upwards from there
  // lands on y = 0.
  EXPECT_NEAR(neg.front().x, 11, 1e-5);
  EXPECT_NEAR(neg.front().y, 0, 1e-5);
}

TEST(RoundedRectOutline, FlattensTheRoundedRectPathAtPointThree) {
  const auto out = rounded_rect_outline({1, 1, 6, 3}, 1);
  EXPECT_EQ(out, path::flatten(path::Path::rounded_rect({1, 1, 6, 3}, 1, 1), Affine{}, 0.3f));
  ASSERT_EQ(out.size(), 1u);
  // Unlike rounded_rect_polygon's result, this outline repeats its first point, so it is a closed
  // line.
  EXPECT_EQ(out[0].front(), out[0].back());
}

}  // namespace
}  // namespace gfx::raster
