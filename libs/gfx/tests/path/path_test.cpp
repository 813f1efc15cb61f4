/*
 * Checks the segment lists that the path builders produce, the equality of paths, and the blending
 * of two paths. Shapes and appended segments are compared with lists written out by hand through
 * one-letter helpers, and a mismatch is printed with describe. The comparison is exact, without a
 * tolerance, so the equality rules tested here also decide what the other tests accept.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/path.h"

namespace gfx::path {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Distance of a cubic's control point from the end of a quarter arc, as a fraction of the radius.
constexpr float K = 0.5522848f;

using Segs = std::vector<PathSeg>;

PathSeg M(float x, float y) { return PathSeg::move(x, y); }
PathSeg L(float x, float y) { return PathSeg::line(x, y); }
PathSeg C(float a, float b, float c, float d, float e, float f) { return PathSeg::cubic(a, b, c, d, e, f); }
PathSeg Z() { return PathSeg::close_seg(); }

// Prints the tag as a number and then only the coordinates that the tag uses, two per point; the
// rest of f has no meaning and does not take part in equality.
std::string describe(const Segs& s) {
  std::string out;
  for (const PathSeg& p : s) {
    out += std::to_string(static_cast<int>(p.tag)) + "(";
    for (int i = 0; i < 2 * p.point_count(); ++i) out += std::to_string(p.f[i]) + " ";
    out += ") ";
  }
  return out;
}

struct BuildCase {
  const char* name;
  Path path;
  Segs expected;
};

// Expected curve points are float expressions such as 7 + K * 3 because the builders must match
// them bit for bit, zeros aside. Reordering the arithmetic in a builder can change the last bit
// and fail a case.
TEST(PathBuilders, ShapesGiveTheirExactSegments) {
  const Path rect1234 = Path::rect({1, 2, 3, 4});
  // A rect is x, y, width, height, so {1, 2, 3, 4} spans 1 to 4 and 2 to 6. For rounded corners,
  // one radius of 0 or less gives the plain rect, and each radius is limited to half its own side:
  // 10 on a width of 4 becomes 2. The top edge then has no length but is still emitted, so the
  // segment count stays the same.
  const BuildCase cases[] = {
      {"rect_clockwise_top_edge_first", Path::rect({1, 2, 3, 4}),
       {M(1, 2), L(4, 2), L(4, 6), L(1, 6), Z()}},
      {"rect_negative_size_not_validated", Path::rect({0, 0, -2, -1}),
       {M(0, 0), L(-2, 0), L(-2, -1), L(0, -1), Z()}},
      {"rounded_rect_zero_radius_is_rect", Path::rounded_rect({1, 2, 3, 4}, 0, 0), rect1234.segments},
      {"rounded_rect_negative_rx_alone_is_rect", Path::rounded_rect({1, 2, 3, 4}, -1, 1), rect1234.segments},
      {"rounded_rect_zero_ry_alone_is_rect", Path::rounded_rect({1, 2, 3, 4}, 1, 0), rect1234.segments},
      {"rounded_rect_nan_radius_is_half_size", Path::rounded_rect({0, 0, 4, 2}, kNaN, kNaN),
       Path::rounded_rect({0, 0, 4, 2}, 2, 1).segments},
      {"rounded_rect_radius_clamped_to_half_width_zero_length_top",
       Path::rounded_rect({0, 0, 4, 8}, 10, 1),
       {M(2, 0), L(2, 0), C(2 + K * 2, 0, 4, 1 - K, 4, 1), L(4, 7), C(4, 7 + K, 2 + K * 2, 8, 2, 8),
        L(2, 8), C(2 - K * 2, 8, 0, 7 + K, 0, 7), L(0, 1), C(0, 1 - K, 2 - K * 2, 0, 2, 0), Z()}},
      {"rounded_rect_clamps_each_radius_independently", Path::rounded_rect({0, 0, 10, 2}, 3, 3),
       {M(3, 0), L(7, 0), C(7 + K * 3, 0, 10, 1 - K, 10, 1), L(10, 1), C(10, 1 + K, 7 + K * 3, 2, 7, 2),
        L(3, 2), C(3 - K * 3, 2, 0, 1 + K, 0, 1), L(0, 1), C(0, 1 - K, 3 - K * 3, 0, 3, 0), Z()}},
      {"circle_starts_right_turns_through_bottom", Path::circle(0, 0, 1),
       {M(1, 0), C(1, K, K, 1, 0, 1), C(-K, 1, -1, K, -1, 0), C(-1, -K, -K, -1, 0, -1),
        C(K, -1, 1, -K, 1, 0), Z()}},
      {"ellipse_zero_radii_still_six_segments", Path::ellipse(2, 3, 0, 0),
       {M(2, 3), C(2, 3, 2, 3, 2, 3), C(2, 3, 2, 3, 2, 3), C(2, 3, 2, 3, 2, 3), C(2, 3, 2, 3, 2, 3), Z()}},
      {"polygon_empty_is_close_only", Path::polygon({}), {Z()}},
      {"polygon_one_point", Path::polygon(std::vector<Vec2>{{1, 2}}), {M(1, 2), Z()}},
      {"polygon_three_points", Path::polygon(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}}),
       {M(0, 0), L(1, 0), L(1, 1), Z()}},
  };
  for (const BuildCase& c : cases) {
    EXPECT_EQ(c.path.segments, c.expected) << c.name << "\n got " << describe(c.path.segments)
                                          << "\nwant " << describe(c.expected);
  }
}

// The appenders chain on a temporary, on a moved path and on a named one, and earlier segments
// must survive the moves. The repeated point stays, since equal neighbours are not merged.
TEST(PathBuilders, AppendersKeepOrderAndDuplicatesAcrossMoves) {
  Path p = Path{}.move_to(0, 0).line_to(1, 1).line_to(1, 1);
  Path q = std::move(p).quad_to(2, 2, 3, 3).cubic_to(4, 4, 5, 5, 6, 6).close();
  EXPECT_EQ(q.segments, (Segs{M(0, 0), L(1, 1), L(1, 1), PathSeg::quad(2, 2, 3, 3),
                              C(4, 4, 5, 5, 6, 6), Z()}));
  Path named;
  named.move_to(1, 1).line_to(2, 2);
  // The result is dropped on purpose: on a named path the call changes the path itself.
  named.close();
  EXPECT_EQ(named.segments, (Segs{M(1, 1), L(2, 2), Z()}));
}

// Coordinates are compared as floats, not as bytes: 0 equals -0, and a path holding NaN differs
// even from itself. The tag counts too, so a line and a move to the same point differ.
TEST(PathEquality, ComparesOnlyUsedCoordinatesAndNaNIsUnequal) {
  PathSeg a = Z(), b = Z();
  b.f[0] = 7;  // unused by Close
  EXPECT_EQ(a, b);
  EXPECT_EQ(Path::rect({0, 0, 1, 1}), Path::rect({0, 0, 1, 1}));
  EXPECT_EQ(Path{}.line_to(0.0f, 1), Path{}.line_to(-0.0f, 1));
  const Path nan = Path{}.line_to(kNaN, 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(Path{}.line_to(0, 0) == Path{}.move_to(0, 0));
}

struct LerpCase {
  const char* name;
  Path a, b;
  float t;
  Segs expected;
};

// Paths with different segment counts are not blended: one of them is copied whole. The switch
// tests for t below 0.5, so both 0.5 itself and NaN, for which the comparison is false, select b.
TEST(LerpPaths, BlendsEqualTagsAndSwitchesAtHalf) {
  const Path three = Path{}.move_to(0, 0).line_to(1, 0).close();
  const Path four = Path{}.move_to(9, 9).line_to(8, 0).line_to(7, 0).close();
  const Path ml0 = Path{}.move_to(0, 0).line_to(10, 0);
  const Path ml1 = Path{}.move_to(0, 10).line_to(10, 10);
  // The middle segments have different tags, so that one is copied from a or b while its
  // neighbours still blend. At t = 0.25 the last line goes from (4, 0) a quarter of the way to (8,
  // 2), which is (5, 0.5).
  const Path mixed_a = Path{}.move_to(0, 0).line_to(2, 2).line_to(4, 0);
  const Path mixed_b = Path{}.move_to(2, 2).cubic_to(1, 1, 1, 1, 6, 6).line_to(8, 2);
  // t is not limited to 0..1: from y = 0 to y = 10, t = 2 gives 20 and t = -1 gives -10. The
  // blending cases use values of t that floats hold exactly, so the results can be compared
  // without a tolerance.
  const LerpCase cases[] = {
      {"different_counts_below_half_copies_a", three, four, 0.49f, three.segments},
      {"different_counts_at_half_copies_b", three, four, 0.5f, four.segments},
      {"different_counts_nan_copies_b", three, four, kNaN, four.segments},
      {"halfway", ml0, ml1, 0.5f, {M(0, 5), L(10, 5)}},
      {"extrapolates_unclamped", ml0, ml1, 2.0f, {M(0, 20), L(10, 20)}},
      {"negative_t_extrapolates", ml0, ml1, -1.0f, {M(0, -10), L(10, -10)}},
      {"mixed_tag_takes_a_below_half", mixed_a, mixed_b, 0.25f, {M(0.5f, 0.5f), L(2, 2), L(5, 0.5f)}},
      {"mixed_tag_takes_b_from_half", mixed_a, mixed_b, 0.5f,
       {M(1, 1), C(1, 1, 1, 1, 6, 6), L(6, 1)}},
      {"both_empty", Path{}, Path{}, 0.3f, {}},
      {"close_copied", Path{}.close(), Path{}.close(), 0.7f, {Z()}},
      {"quads_blend_control_and_end", Path{}.quad_to(0, 0, 2, 2), Path{}.quad_to(2, 4, 4, 6), 0.5f,
       {PathSeg::quad(1, 2, 3, 4)}},
  };
  for (const LerpCase& c : cases) {
    const Path got = lerp_paths(c.a, c.b, c.t);
    EXPECT_EQ(got.segments, c.expected) << c.name << "\n got " << describe(got.segments);
  }
}

}  // namespace
}  // namespace gfx::path
