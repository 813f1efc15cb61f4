#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../polyline_text.h"

#include "gfx/path.h"

namespace gfx::path {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Lines = std::vector<Polyline>;

using testing::describe;

struct ExactCase {
  const char* name;
  Path path;
  Affine m;
  Lines expected;
};

TEST(Flatten, StraightPathsGiveExactPolylines) {
  const ExactCase cases[] = {
      {"empty_path", Path{}, {}, {}},
      {"lone_first_point_dropped", Path{}.move_to(0, 0).move_to(5, 5).line_to(6, 5), {},
       {{{5, 5}, {6, 5}}}},
      {"close_then_line_continues", Path{}.move_to(0, 0).line_to(10, 0).close().line_to(0, 10), {},
       {{{0, 0}, {10, 0}, {0, 0}, {0, 10}}}},
      {"leading_line_starts_polyline", Path{}.line_to(1, 1).line_to(2, 1), {}, {{{1, 1}, {2, 1}}}},
      {"single_point_path_draws_nothing", Path{}.move_to(3, 3), {}, {}},
      {"close_on_empty_is_ignored", Path{}.close().move_to(0, 0).line_to(1, 0), {}, {{{0, 0}, {1, 0}}}},
      {"move_close_gives_two_equal_points", Path{}.move_to(2, 2).close(), {}, {{{2, 2}, {2, 2}}}},
      {"two_subpaths", Path{}.move_to(0, 0).line_to(1, 0).move_to(5, 5).line_to(5, 6), {},
       {{{0, 0}, {1, 0}}, {{5, 5}, {5, 6}}}},
      {"equal_points_kept", Path{}.move_to(1, 1).line_to(1, 1).line_to(1, 1), {}, {{{1, 1}, {1, 1}, {1, 1}}}},
      {"transform_applied_to_every_point", Path::rect({0, 0, 2, 1}), Affine{0, 1, -1, 0, 10, 20},
       {{{10, 20}, {10, 22}, {9, 22}, {9, 20}, {10, 20}}}},
  };
  for (const ExactCase& c : cases) {
    const Lines got = flatten(c.path, c.m, 0.05f);
    EXPECT_EQ(got, c.expected) << c.name << ": " << describe(got);
  }
}

struct CountCase {
  const char* name;
  Path path;
  float tol;
  std::size_t points;  // points of the single resulting polyline
};

TEST(Flatten, CurvePointCountFollowsDistanceAndTolerance) {
  const CountCase cases[] = {
      // ceil(sqrt(20 / 0.2)) = 10 points after the start point.
      {"quad_ten_points", Path{}.move_to(0, 0).quad_to(10, 0, 10, 10), 0.2f, 11},
      {"cubic_ten_points", Path{}.move_to(0, 0).cubic_to(5, 0, 10, 5, 10, 10), 0.2f, 11},
      {"end_on_start_gets_minimum_two", Path{}.move_to(3, 3).quad_to(9, 9, 3, 3), 0.2f, 3},
      {"long_curve_capped_at_64", Path{}.move_to(0, 0).cubic_to(1e4f, 0, 1e4f, 1e4f, 0, 1e4f), 0.05f, 65},
      {"zero_tolerance_acts_as_0_001", Path{}.move_to(0, 0).quad_to(0, 0, 0.004f, 0), 0.0f, 3},
      {"negative_tolerance_acts_as_0_001", Path{}.move_to(0, 0).quad_to(0, 0, 0.009f, 0), -5.0f, 4},
      {"nan_tolerance_acts_as_0_001", Path{}.move_to(0, 0).quad_to(0, 0, 0.009f, 0), kNaN, 4},
      // A leading curve measures from (0, 0): distance 4 at tol 1 gives 2 points and no
      // start point at the control point.
      {"leading_quad_measured_from_origin", Path{}.quad_to(1, 1, 2, 2), 1.0f, 2},
      {"leading_cubic_measured_from_origin", Path{}.cubic_to(100, 100, 50, 0, 100, 0), 1.0f, 10},
      {"nan_end_point_gets_minimum", Path{}.move_to(0, 0).quad_to(1, 1, kNaN, 0), 0.05f, 3},
      {"absurd_end_point_capped", Path{}.move_to(0, 0).cubic_to(1, 1, 2, 2, 1e30f, 0), 0.05f, 65},
      // 0 * inf in the transform makes the end's y NaN, so the distance is NaN: minimum count.
      {"infinite_end_point_gets_minimum", Path{}.move_to(0, 0).cubic_to(1, 1, 2, 2, kInf, 0), 0.05f, 3},
  };
  for (const CountCase& c : cases) {
    const Lines got = flatten(c.path, Affine{}, c.tol);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].size(), c.points) << c.name;
  }
}

TEST(Flatten, CurvesEndExactlyAtTheirEndPointAndStayOnTheCurve) {
  // A leading quad starts at its first flattened point (t = 1/n), not at the control point.
  const Lines lead = flatten(Path{}.quad_to(1, 1, 2, 2), Affine{}, 1.0f);
  ASSERT_EQ(lead.size(), 1u);
  // t = 1/2 with p0 = p1 = (1, 1): 0.25 + 0.5 + 0.25 * 2.
  EXPECT_EQ(lead[0].front(), (Vec2{1.25f, 1.25f}));
  EXPECT_EQ(lead[0].back(), (Vec2{2, 2}));

  // Points of a flattened circle lie on the circle within the cubic's own error.
  const Lines circle = flatten(Path::circle(5, 5, 3), Affine{}, 0.05f);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].front(), (Vec2{8, 5}));
  EXPECT_EQ(circle[0].back(), (Vec2{8, 5}));
  for (Vec2 p : circle[0]) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 3.0f, 0.01f);
}

TEST(Flatten, ScaledTransformRaisesCountInOutputSpace) {
  const Path q = Path{}.move_to(0, 0).quad_to(1, 0, 1, 1);
  // Distance 2 at tol 0.5 -> 2 points; scaled by 8 -> distance 16 -> 6 points.
  EXPECT_EQ(flatten(q, Affine{}, 0.5f)[0].size(), 3u);
  EXPECT_EQ(flatten(q, Affine{8, 0, 0, 8, 0, 0}, 0.5f)[0].size(), 7u);
}

TEST(Flatten, UnknownTagIsSkipped) {
  Path p = Path{}.move_to(0, 0).line_to(1, 0);
  PathSeg bad;
  bad.tag = static_cast<SegTag>(99);
  bad.f = {5, 5, 5, 5, 5, 5};
  p.push(bad).line_to(2, 0);
  EXPECT_EQ(flatten(p, Affine{}, 0.1f), (Lines{{{0, 0}, {1, 0}, {2, 0}}}));
}

}  // namespace
// A hostile path is cut after 65,536 points over all its polylines; what comes before the cut
// is kept exactly.
TEST(Flatten, PointsAreCappedPerPath) {
  std::size_t total = 0;
  const auto count = [&](const Lines& lines) {
    total = 0;
    for (const Polyline& l : lines) total += l.size();
    return total;
  };
  Path lines;
  lines.move_to(0, 0);
  for (int i = 1; i <= 200000; ++i) lines.line_to(static_cast<float>(i % 100), static_cast<float>(i / 100));
  const Lines flat = flatten(lines, Affine::identity(), 0.05f);
  EXPECT_EQ(count(flat), 65536u);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0][65535], (Vec2{35.0f, 655.0f}));

  Path curves;  // subpaths of 64-point curves: the cut lands inside one
  for (int i = 0; i < 3000; ++i) {
    curves.move_to(0, static_cast<float>(i));
    curves.cubic_to(100, 0, 200, 50, 300, static_cast<float>(i));
  }
  const Lines flat_curves = flatten(curves, Affine::identity(), 0.001f);
  EXPECT_EQ(count(flat_curves), 65536u);
  EXPECT_EQ(flat_curves.front().size(), 65u);

  Path small;  // under the cap nothing changes
  small.move_to(0, 0);
  for (int i = 0; i < 1000; ++i) small.line_to(static_cast<float>(i), 1);
  EXPECT_EQ(count(flatten(small, Affine::identity(), 0.05f)), 1001u);
}

}  // namespace gfx::path
