/*
 * Checks easing curves, which map progress to an eased fraction, and the tween that applies such a
 * fraction between two values over a time span. Tables hold single points with known results,
 * while loops sweep whole curves for properties such as end points, peak and finiteness. The
 * custom-function test also looks at what the callback received, through a variable at namespace
 * scope.
 */
#include "gfx/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using gfx::anim::Easing;
using gfx::anim::EasingKind;
using gfx::anim::ease;
using gfx::anim::tween;

struct EaseCase {
  const char* name;
  EasingKind kind;
  float t;
  float expected;
  float tol;  // 0 means exact
  friend void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, Value) {
  const EaseCase& c = GetParam();
  const float got = ease(c.kind, c.t);
  // Rows with zero tolerance demand equality, so a curve that must land exactly on its ends cannot
  // drift by a rounding error unnoticed.
  if (c.tol == 0.0f) {
    EXPECT_EQ(got, c.expected);
  } else {
    EXPECT_NEAR(got, c.expected, c.tol);
  }
}

// Infinite progress shows that clamping comes before the curve arithmetic: squaring an infinity
// could not lead back to a finite 0 or 1.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Expected values can be worked by hand. In-out quad at 0.25 is 2 * 0.25 * 0.25 = 0.125, mirrored
// at 0.75 as 0.875. The first bounce arc at 0.2 is 7.5625 * 0.04 = 0.3025. The later bounce rows
// sit at 6/11, 9/11 and 10.5/11, the lowest points of their arcs, where only the arc's offset
// remains. Row names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTable,
    ::testing::Values(
        EaseCase{"linear_mid", EasingKind::Linear, 0.3f, 0.3f, 0},
        EaseCase{"in_quad_half", EasingKind::EaseInQuad, 0.5f, 0.25f, 0},
        EaseCase{"out_quad_half", EasingKind::EaseOutQuad, 0.5f, 0.75f, 0},
        EaseCase{"in_out_quad_half", EasingKind::EaseInOutQuad, 0.5f, 0.5f, 0},
        EaseCase{"in_out_quad_quarter", EasingKind::EaseInOutQuad, 0.25f, 0.125f, 0},
        EaseCase{"in_out_quad_three_quarters", EasingKind::EaseInOutQuad, 0.75f, 0.875f, 0},
        EaseCase{"out_back_start", EasingKind::EaseOutBack, 0.0f, 0.0f, 1e-6f},
        EaseCase{"out_back_end", EasingKind::EaseOutBack, 1.0f, 1.0f, 0},
        EaseCase{"out_back_overshoots", EasingKind::EaseOutBack, 0.58f, 1.0999f, 1e-3f},
        EaseCase{"elastic_start_exact", EasingKind::Elastic, 0.0f, 0.0f, 0},
        EaseCase{"elastic_end_exact", EasingKind::Elastic, 1.0f, 1.0f, 0},
        EaseCase{"bounce_start", EasingKind::EaseOutBounce, 0.0f, 0.0f, 0},
        EaseCase{"bounce_end", EasingKind::EaseOutBounce, 1.0f, 1.0f, 1e-6f},
        EaseCase{"bounce_first_arc", EasingKind::EaseOutBounce, 0.2f, 0.3025f, 1e-6f},
        EaseCase{"bounce_second_arc_floor", EasingKind::EaseOutBounce, 0.54545456f, 0.75f, 1e-6f},
        EaseCase{"bounce_third_arc_floor", EasingKind::EaseOutBounce, 0.8181818f, 0.9375f, 1e-6f},
        EaseCase{"bounce_last_arc_floor", EasingKind::EaseOutBounce, 0.95454544f, 0.984375f, 1e-6f},
        // Progress outside [0, 1] acts as the nearest end, for every kind.
        EaseCase{"linear_below", EasingKind::Linear, -3.0f, 0.0f, 0},
        EaseCase{"linear_above", EasingKind::Linear, 7.0f, 1.0f, 0},
        EaseCase{"in_quad_below", EasingKind::EaseInQuad, -3.0f, 0.0f, 0},
        EaseCase{"out_quad_above", EasingKind::EaseOutQuad, 7.0f, 1.0f, 0},
        EaseCase{"out_back_below", EasingKind::EaseOutBack, -3.0f, 0.0f, 1e-6f},
        EaseCase{"out_back_above", EasingKind::EaseOutBack, 7.0f, 1.0f, 0},
        EaseCase{"elastic_below", EasingKind::Elastic, -3.0f, 0.0f, 0},
        EaseCase{"elastic_above", EasingKind::Elastic, 7.0f, 1.0f, 0},
        EaseCase{"bounce_above", EasingKind::EaseOutBounce, 7.0f, 1.0f, 1e-6f},
        EaseCase{"bounce_minus_inf", EasingKind::EaseOutBounce, -kInf, 0.0f, 0},
        EaseCase{"in_out_plus_inf", EasingKind::EaseInOutQuad, kInf, 1.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ease, EveryKindMapsTheEndsToZeroAndOne) {
  // Kinds are reached by casting 0 to 6, so an enumerator numbered above 6 is not covered until
  // this bound, and the one in the NaN test, is raised.
  for (int k = 0; k <= 6; ++k) {
    const auto kind = static_cast<EasingKind>(k);
    SCOPED_TRACE(k);
    EXPECT_NEAR(ease(kind, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(ease(kind, 1.0f), 1.0f, 1e-6f);
  }
}

TEST(Ease, OutBackPeaksNearOnePointOneAroundFiftyEightPercent) {
  float best_t = 0.0f, best = -1.0f;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000.0f;
    const float v = ease(EasingKind::EaseOutBack, t);
    // The strict comparison keeps the earliest of equal maxima. Samples are 0.001 apart, well
    // inside the 0.02 allowed for the peak's position.
    if (v > best) best = v, best_t = t;
  }
  EXPECT_NEAR(best, 1.1f, 0.005f);
  EXPECT_NEAR(best_t, 0.58f, 0.02f);
}

TEST(Ease, ElasticStaysFiniteAndSettles) {
  for (int i = 0; i <= 100; ++i) {
    const float v = ease(EasingKind::Elastic, static_cast<float>(i) / 100.0f);
    // ASSERT stops at the first non-finite sample, while the range checks below let the sweep go
    // on and report each bad step.
    ASSERT_TRUE(std::isfinite(v)) << i;
    EXPECT_GT(v, -0.5f) << i;
    EXPECT_LT(v, 1.5f) << i;
  }
  EXPECT_NEAR(ease(EasingKind::Elastic, 0.99f), 1.0f, 0.01f);
}

TEST(Ease, NanProgressStaysNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 0; k <= 6; ++k) {
    // NaN compares unequal even to itself, so an equality check could not express this
    // expectation.
    EXPECT_TRUE(std::isnan(ease(static_cast<EasingKind>(k), nan))) << k;
  }
}

// Holds the argument of the latest callback, so it must be read before the next ease call. It
// starts at -1, which no clamped progress can equal, so a callback that never ran would show up.
float seen_by_custom = -1.0f;
float record_and_cube(float t) {
  seen_by_custom = t;
  return t * t * t;
}

TEST(Ease, CustomGetsTheClampedProgress) {
  const Easing e = Easing::custom_fn(record_and_cube);
  EXPECT_EQ(ease(e, 0.5f), 0.125f);
  EXPECT_EQ(seen_by_custom, 0.5f);
  // Without clamping, 4 would cube to 64; the recorded 1 proves that the limit applies to the
  // input and not merely to the result.
  EXPECT_EQ(ease(e, 4.0f), 1.0f);
  EXPECT_EQ(seen_by_custom, 1.0f);
  EXPECT_EQ(ease(e, -2.0f), 0.0f);
  EXPECT_EQ(seen_by_custom, 0.0f);
}

TEST(Ease, CustomWithoutFunctionActsLinear) {
  EXPECT_EQ(ease(Easing(EasingKind::Custom), 0.3f), 0.3f);
  // A kind value of 200 is expected to take the same linear fallback as a custom kind with no
  // function.
  EXPECT_EQ(ease(Easing(static_cast<EasingKind>(200)), 0.3f), 0.3f);
}

struct TweenCase {
  const char* name;
  float from, to, start, duration, now;
  EasingKind kind;
  float expected;
  friend void PrintTo(const TweenCase& c, std::ostream* os) { *os << c.name; }
};

class TweenTable : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenTable, Value) {
  const TweenCase& c = GetParam();
  EXPECT_FLOAT_EQ(tween(c.from, c.to, c.start, c.duration, c.now, c.kind), c.expected);
}

// Progress is (now - start) / duration: the midway row gives (2 - 1) / 2 = 0.5 and so 15. A
// duration of zero or less yields the target whatever the time; dividing by -3 would instead give
// a progress of 1/3. Easing shapes the fraction before interpolation, so the descending row turns
// 0.5 into 0.75 and gets 20 - 0.75 * 10 = 12.5.
INSTANTIATE_TEST_SUITE_P(
    Spans, TweenTable,
    ::testing::Values(TweenCase{"linear_midway", 10, 20, 1, 2, 2, EasingKind::Linear, 15},
                      TweenCase{"linear_after_end", 10, 20, 1, 2, 5, EasingKind::Linear, 20},
                      TweenCase{"linear_before_start", 10, 20, 1, 2, -4, EasingKind::Linear, 10},
                      TweenCase{"zero_duration_is_to", 10, 20, 1, 0, -100, EasingKind::Linear, 20},
                      TweenCase{"negative_duration_is_to", 10, 20, 1, -3, 0, EasingKind::EaseInQuad, 20},
                      TweenCase{"eased_quarter", 0, 8, 0, 4, 2, EasingKind::EaseInQuad, 2},
                      TweenCase{"descending", 20, 10, 0, 1, 0.5f, EasingKind::EaseOutQuad, 12.5f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
