/*
 * Checks how polylines are cut into dashes and how the dashes are then stroked. A table compares
 * the cut pieces exactly, further tests cover zero-length entries and extreme input, and the last
 * one runs cutting and stroking together to see that caps are applied per dash. Patterns that
 * cannot be used fall back to the uncut lines.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "../polyline_text.h"

#include "gfx/stroke.h"

namespace gfx::raster {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Lines = std::vector<Polyline>;

using testing::describe;

// The pattern alternates dash and gap lengths, and phase is the distance into the pattern at which
// each polyline starts.
struct DashCase {
  const char* name;
  Lines lines;
  std::vector<float> dash;
  float phase;
  Lines expected;
};

TEST(DashPolylines, CutsAlongThePattern) {
  const Lines line20{{{0, 0}, {20, 0}}};
  const Lines line10{{{0, 0}, {10, 0}}};
  // With {4, 2} the period is 6. Phase 5 lies 1 into the gap, so 1 unit of gap remains and the
  // first dash runs from 1 to 5; phase -1 wraps to the same place. An odd pattern is used twice
  // per period: {3} acts as 3 on, 3 off, and phase 4 leaves 2 units of gap.
  const DashCase cases[] = {
      {"phase_5_starts_in_a_gap", line20, {4, 2}, 5,
       {{{1, 0}, {5, 0}}, {{7, 0}, {11, 0}}, {{13, 0}, {17, 0}}, {{19, 0}, {20, 0}}}},
      {"phase_minus_1_same_as_5", line20, {4, 2}, -1,
       {{{1, 0}, {5, 0}}, {{7, 0}, {11, 0}}, {{13, 0}, {17, 0}}, {{19, 0}, {20, 0}}}},
      {"phase_zero", line10, {4, 2}, 0, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}}},
      {"phase_one_period_is_zero", line10, {4, 2}, 6, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}}},
      {"odd_pattern_doubles_period", line10, {3}, 0, {{{0, 0}, {3, 0}}, {{6, 0}, {9, 0}}}},
      {"odd_pattern_phase_in_second_round", line10, {3}, 4, {{{2, 0}, {5, 0}}, {{8, 0}, {10, 0}}}},
      {"dash_turns_corners", {{{0, 0}, {2, 0}, {2, 2}}}, {3, 1}, 0, {{{0, 0}, {2, 0}, {2, 1}}}},
      {"each_polyline_restarts", {{{0, 0}, {3, 0}}, {{0, 5}, {3, 5}}}, {2, 2}, 0,
       {{{0, 0}, {2, 0}}, {{0, 5}, {2, 5}}}},
      {"all_zero_is_solid", line10, {0, 0}, 0, line10},
      {"all_negative_is_solid", line10, {-1, -2}, 3, line10},
      {"nan_entry_is_solid", line10, {kNaN, 2}, 0, line10},
      {"empty_pattern_is_solid", line10, {}, 0, line10},
      {"nan_phase_draws_first_dash_to_the_end", line10, {4, 2}, kNaN, line10},
      {"single_point_line_yields_nothing", {{{1, 1}}}, {4, 2}, 0, {}},
      {"empty_line_yields_nothing", {{}}, {4, 2}, 0, {}},
  };
  for (const DashCase& c : cases) {
    const Lines got = dash_polylines(c.lines, c.dash, c.phase);
    EXPECT_EQ(got, c.expected) << c.name << ": " << describe(got);
  }
}

TEST(DashPolylines, ZeroEntryCountsAsTinyDash) {
  // Sum 2 > 0, so [0, 2] is dashed: dots of length 1e-6 every 2 units.
  const Lines got = dash_polylines(Lines{{{0, 0}, {5, 0}}}, std::vector<float>{0, 2}, 0);
  // Dots at 0, 2 and 4. The count must hold before the indexed reads below.
  ASSERT_EQ(got.size(), 3u) << describe(got);
  for (const Polyline& d : got) {
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[1].x - d[0].x, 1e-6, 1e-6);
  }
  EXPECT_NEAR(got[1][0].x, 2, 1e-5);
  EXPECT_NEAR(got[2][0].x, 4, 1e-5);
}

TEST(DashPolylines, AbsurdLengthsAndPatternsStayBounded) {
  const struct {
    const char* name;
    Lines lines;
    std::vector<float> dash;
  } cases[] = {
      {"line_of_1e30", {{{0, 0}, {1e30f, 0}}}, {4, 2}},
      {"tiny_pattern_on_long_line", {{{0, 0}, {1000, 0}}}, {1e-6f, 1e-6f}},
      {"infinite_line", {{{0, 0}, {kInf, 0}}}, {1, 1}},
      {"huge_and_tiny_entries", {{{0, 0}, {1e9f, 0}}}, {1e30f, 1e-6f, 1e-6f}},
  };
  for (const auto& c : cases) {
    const Lines got = dash_polylines(c.lines, c.dash, 0.5f);
    // Without a limit, a pattern of 2e-6 on a line of 1000 units would produce 500 million dashes.
    EXPECT_LE(got.size(), (1u << 16) + 1) << c.name;
  }
  // A large phase on a pattern with tiny entries terminates too.
  EXPECT_LE(dash_polylines(Lines{{{0, 0}, {10, 0}}}, std::vector<float>{1e-6f, 1e9f, 1e-6f}, 3e9f).size(), 8u);
}

// The dashes are 0 to 4 and 6 to 10. At width 1 the square cap extends the second one by half the
// width, so its outline starts at x = 6 - 0.5 = 5.5.
TEST(DashAndStroke, StrokesEveryDashWithTheCap) {
  const Lines line{{{0, 0}, {10, 0}}};
  const std::vector<float> dash{4, 2};
  EXPECT_EQ(dash_and_stroke(line, 1, LineCap::Butt, dash, 0).size(), 2u);
  const Lines round = dash_and_stroke(line, 1, LineCap::Round, dash, 0);
  EXPECT_EQ(round.size(), 6u) << "a quad and two discs per dash";
  const Lines sq = dash_and_stroke(line, 1, LineCap::Square, dash, 0);
  ASSERT_EQ(sq.size(), 2u);
  EXPECT_EQ(sq[1][0], (Vec2{5.5f, 0.5f})) << "every dash end gets the square cap";
  // Solid fallback strokes each whole polyline; width below the floor uses half width 0.005.
  const Lines solid = dash_and_stroke(line, 0, LineCap::Butt, std::vector<float>{0}, 0);
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_FLOAT_EQ(solid[0][0].y, 0.005f);
}

}  // namespace
}  // namespace gfx::raster
