// Geometry of the canvas paint functions and path builders.

#include "ui/paint/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

namespace ui::paint {
namespace {

using gfx::path::SegTag;
namespace cmd = gfx::scene::cmd;

constexpr gfx::Rgba kRed{1, 0, 0, 1};
constexpr gfx::Rgba kGrey{0.5f, 0.5f, 0.5f, 1};
// Absolute tolerance. Floats near 9.65, the largest coordinate checked with it, are about 1e-6
// apart, so it leaves room for some rounding steps; several points that come out of sine and
// cosine get 1e-4 instead.
constexpr float kEps = 1e-5f;

// Throws if the index is out of range or the command is not a Path, which fails the test without a
// separate check. The result refers into the scene, so the scene must outlive it.
const cmd::Path& path_cmd(const gfx::Scene& s, std::size_t i) {
  return std::get<cmd::Path>(s.commands.at(i));
}

// The expected radius is 0.275 of the smaller side: 3x1 and 1x3 both give 0.275, 4x4 gives 1.1.
// The time argument, 7, must leave the circle unchanged.
TEST(PaintDot, CircleOfSmallerSideCentred) {
  struct Case {
    float w, h, cx, cy, r;
  };
  // A NaN height must not spread into the radius: with width 2 it stays 0.275 * 2 = 0.55, and only
  // the centre's y becomes NaN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{3, 1, 1.5f, 0.5f, 0.275f}, Case{1, 3, 0.5f, 1.5f, 0.275f}, Case{4, 4, 2, 2, 1.1f},
                        Case{2, nan, 1, nan, 0.55f}}) {
    SCOPED_TRACE(c.w);
    gfx::Scene s;
    (*dot(kRed))(s, c.w, c.h, 7.0f);
    ASSERT_EQ(s.commands.size(), 1u);
    const cmd::Path& p = path_cmd(s, 0);
    EXPECT_EQ(p.fill, kRed);
    EXPECT_FALSE(p.stroke.has_value());
    // Same circle as the graphics core builds: compare with it directly (NaN-free cases).
    if (!std::isnan(c.cy)) {
      EXPECT_EQ(p.path, gfx::Path::circle(c.cx, c.cy, c.r));
    } else {
      // NaN never compares equal to itself, so whole paths cannot be compared here; only the x of
      // the first point is checked.
      ASSERT_FALSE(p.path.segments.empty());
      EXPECT_NEAR(p.path.segments[0].f[0], c.cx + c.r, kEps);  // rightmost point
    }
  }
}

// The rows fit stroke = 0.15 * size held within 0.15 to 0.6, and radius = (size - stroke) / 2 -
// 0.05 but at least 0.25. Size 3 gives stroke 0.45 and radius 1.275 - 0.05 = 1.225; size 0 would
// give a negative radius and gets 0.25.
TEST(PaintSpinner, MetricsTable) {
  struct Case {
    float size, radius, stroke;
  };
  for (const Case& c : {Case{1, 0.375f, 0.15f}, Case{10, 4.65f, 0.6f}, Case{0.1f, 0.25f, 0.15f}, Case{0, 0.25f, 0.15f},
                        Case{4, 1.65f, 0.6f}, Case{3, 1.225f, 0.45f}}) {
    SCOPED_TRACE(c.size);
    const SpinnerMetrics m = spinner_metrics(c.size);
    EXPECT_NEAR(m.radius, c.radius, kEps);
    EXPECT_NEAR(m.stroke, c.stroke, kEps);
  }
}

TEST(PaintSpinner, TrackThenOpenArcOf25Points) {
  gfx::Scene s;
  (*spinner(kGrey, kRed))(s, 10, 10, 0.0f);
  // Order matters: the full grey ring comes first and the red arc is painted over it.
  ASSERT_EQ(s.commands.size(), 2u);
  const cmd::Path& track = path_cmd(s, 0);
  EXPECT_EQ(track.path, gfx::Path::circle(5, 5, spinner_metrics(10).radius));
  EXPECT_NEAR(track.path.segments[0].f[0], 9.65f, kEps);
  ASSERT_TRUE(track.stroke.has_value());
  EXPECT_EQ(track.stroke->color, kGrey);
  EXPECT_NEAR(track.stroke->width, 0.6f, kEps);
  EXPECT_TRUE(track.stroke->dash.empty());
  EXPECT_FALSE(track.fill.has_value());

  const cmd::Path& arc = path_cmd(s, 1);
  ASSERT_TRUE(arc.stroke.has_value());
  EXPECT_EQ(arc.stroke->color, kRed);
  EXPECT_NEAR(arc.stroke->width, 0.6f, kEps);
  EXPECT_FALSE(arc.fill.has_value());
  const auto& segs = arc.path.segments;
  // 25 points make 24 steps of 12.5 degrees. There is no Close, which would draw a chord across
  // the gap.
  ASSERT_EQ(segs.size(), 25u);
  EXPECT_EQ(segs[0].tag, SegTag::MoveTo);
  for (std::size_t i = 1; i < segs.size(); ++i) EXPECT_EQ(segs[i].tag, SegTag::LineTo);
  // Starts on the right-hand side at t = 0 and runs clockwise (y down) over 300 degrees.
  EXPECT_NEAR(segs[0].f[0], 9.65f, kEps);
  EXPECT_NEAR(segs[0].f[1], 5.0f, kEps);
  EXPECT_GT(segs[1].f[1], 5.0f);
  // 300 degrees in radians, 5π/3: the arc ends at the upper right, near (7.325, 0.973).
  const float end = 5.0f * std::numbers::pi_v<float> / 3.0f;
  EXPECT_NEAR(segs[24].f[0], 5 + 4.65f * std::cos(end), 1e-4f);
  EXPECT_NEAR(segs[24].f[1], 5 + 4.65f * std::sin(end), 1e-4f);
}

// The spinner makes 1.2 turns a second, so a full turn takes 1/1.2 s, about 0.833 s, and a quarter
// turn about 0.208 s. Only the arc's first point is compared, as it carries the rotation.
TEST(PaintSpinner, ArcTurnsOncePerFiveSixthsOfASecond) {
  gfx::Scene a, b, quarter;
  (*spinner(kGrey, kRed))(a, 1, 1, 0.0f);
  (*spinner(kGrey, kRed))(b, 1, 1, 1.0f / 1.2f);
  (*spinner(kGrey, kRed))(quarter, 1, 1, 0.25f / 1.2f);
  const auto& p0 = path_cmd(a, 1).path.segments[0];
  const auto& p1 = path_cmd(b, 1).path.segments[0];
  const auto& pq = path_cmd(quarter, 1).path.segments[0];
  EXPECT_NEAR(p0.f[0], 0.875f, kEps);  // 0.5 + r 0.375
  EXPECT_NEAR(p0.f[1], 0.5f, kEps);
  EXPECT_NEAR(p1.f[0], p0.f[0], 1e-4f);
  EXPECT_NEAR(p1.f[1], p0.f[1], 1e-4f);
  EXPECT_NEAR(pq.f[0], 0.5f, 1e-4f);  // a quarter turn later: straight below the centre
  EXPECT_NEAR(pq.f[1], 0.875f, 1e-4f);
}

// Centre (2, 3), radii 4 and 1. The 40 vertices are 9 degrees apart, one move and 39 lines; Close
// draws the last side, so the first vertex is not repeated.
TEST(PaintPaths, EllipseIsA40GonFromTheRightmostPoint) {
  const gfx::Path p = ellipse_path(2, 3, 4, 1);
  ASSERT_EQ(p.segments.size(), 41u);
  EXPECT_EQ(p.segments[0], gfx::PathSeg::move(6, 3));
  for (int i = 1; i < 40; ++i) EXPECT_EQ(p.segments[i].tag, SegTag::LineTo);
  EXPECT_EQ(p.segments[40].tag, SegTag::Close);
  // Vertex 10 is a quarter turn: the bottom (y down); vertex 20 the leftmost point.
  EXPECT_NEAR(p.segments[10].f[0], 2, kEps);
  EXPECT_NEAR(p.segments[10].f[1], 4, kEps);
  EXPECT_NEAR(p.segments[20].f[0], -2, kEps);
  EXPECT_NEAR(p.segments[20].f[1], 3, 1e-5f);
}

TEST(PaintPaths, CylinderOutline) {
  struct Case {
    float h, ry;
  };
  // The ellipse's vertical radius does not keep growing with the height: 0.18 at height 1, but
  // 0.35 rather than 1.8 at height 10.
  for (const Case& c : {Case{1, 0.18f}, Case{10, 0.35f}}) {
    SCOPED_TRACE(c.h);
    const gfx::Path p = cylinder_path(1, 2, 4, c.h);
    // move, 17 top points, the right side, 17 bottom points, close
    ASSERT_EQ(p.segments.size(), 1u + 17u + 1u + 17u + 1u);
    EXPECT_EQ(p.segments[0].tag, SegTag::MoveTo);
    EXPECT_NEAR(p.segments[0].f[1], 2 + c.ry, kEps);
    // Top edge: left end, top of the upper ellipse in the middle, right end.
    EXPECT_NEAR(p.segments[1].f[0], 1, kEps);
    EXPECT_NEAR(p.segments[1].f[1], 2 + c.ry, kEps);
    // Points 1 to 17 form the top edge, so the middle one is 9; the bottom edge is 19 to 35 with
    // its middle at 27.
    EXPECT_NEAR(p.segments[9].f[0], 3, kEps);
    EXPECT_NEAR(p.segments[9].f[1], 2, kEps);
    EXPECT_NEAR(p.segments[17].f[0], 5, kEps);
    EXPECT_EQ(p.segments[18], gfx::PathSeg::line(5, 2 + c.h - c.ry));
    // Bottom edge: right end, bottom of the lower ellipse, left end.
    EXPECT_NEAR(p.segments[19].f[0], 5, kEps);
    EXPECT_NEAR(p.segments[27].f[0], 3, kEps);
    EXPECT_NEAR(p.segments[27].f[1], 2 + c.h, 1e-4f);
    EXPECT_NEAR(p.segments[35].f[0], 1, kEps);
    EXPECT_EQ(p.segments[36].tag, SegTag::Close);
  }
}

// The tip sits on the second point, (2, 0). The base lies 0.45 back along the shaft, at x = 1.55,
// and reaches 0.2 to either side.
TEST(PaintPaths, ArrowHeadTriangle) {
  gfx::Scene s;
  arrow_head(s, 0, 0, 2, 0, kRed);
  ASSERT_EQ(s.commands.size(), 1u);
  const cmd::Path& p = path_cmd(s, 0);
  EXPECT_EQ(p.fill, kRed);
  EXPECT_FALSE(p.stroke.has_value());
  const auto& g = p.path.segments;
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0], gfx::PathSeg::move(2, 0));
  EXPECT_NEAR(g[1].f[0], 1.55f, kEps);
  EXPECT_NEAR(g[1].f[1], 0.2f, kEps);
  EXPECT_NEAR(g[2].f[0], 1.55f, kEps);
  EXPECT_NEAR(g[2].f[1], -0.2f, kEps);
  EXPECT_EQ(g[3].tag, SegTag::Close);
}

// With both points equal the direction has length zero, and dividing by it would put NaN into the
// corners. A path must still be emitted, since path_cmd throws when there is no command.
TEST(PaintPaths, ArrowHeadWithCoincidingPointsStaysFinite) {
  gfx::Scene s;
  arrow_head(s, 3, 4, 3, 4, kRed);
  for (const auto& seg : path_cmd(s, 0).path.segments)
    for (float f : seg.f) EXPECT_TRUE(std::isfinite(f));
}

}  // namespace
}  // namespace ui::paint
