// Dragging the content and what follows the release: the rubber band past the ends, the fling
// of a fast enough and recent drag, friction inside the range, the spring that brings an
// overscrolled list back onto its end, all built frame by frame on a clock of our own. An
// animation keeps frames coming until it settles; then the scene is reused.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/scroll_frames.h"
#include "ui/runtime/pointer_scroll.h"

namespace ui::test {
namespace {

namespace ps = runtime::pointer_scroll;

// The step given straight to the momentum functions; the tests built on Drag run on the frame
// clock of ScrollFrames instead.
constexpr float kDt = 1.0f / 60.0f;

TEST(Fling, RubberBandPastTheEnds) {
  struct Case {
    const char* name;
    float offset, delta, max, expected;
  } cases[] = {
      {"inside", 5, 3, 20, 8},
      {"10 past the top: a third of the way", 0, -10, 20, -3.5f},
      {"further past the top: never beyond 4", -3.5f, -10, 20, -4},
      {"past the bottom", 18, 5, 20, 21.05f},
      {"already past the bottom", 22, 2, 20, 22.7f},
      {"back in from past the end", 22, -10, 20, 18.5f},
      {"never more than 4 past the bottom", 23.9f, 10, 20, 24},
      {"an axis that does not scroll stays at 0", 0, 5, 0, 0},
      {"nor does it keep a stale offset", 3, 5, 0, 0},
  };
  // Movement inside the range counts in full, and what lies past an end counts 0.35. From 18 by 5
  // with a maximum of 20, 2 cells reach the end and the other 3 add 1.05, giving 21.05. A drag
  // that starts past an end is scaled as a whole, even when it comes back inside: 22 - 0.35 x 10 =
  // 18.5.
  for (const Case& c : cases) EXPECT_NEAR(ps::drag_axis(c.offset, c.delta, c.max), c.expected, 1e-5f) << c.name;
}

TEST(Fling, MomentumOfOneAxis) {
  // Friction is a decay over time with a constant of 0.35 s, so one step of 1/60 s keeps about
  // 0.953 of the speed.
  const float friction = std::exp(-kDt / 0.35f);
  struct Case {
    const char* name;
    float a, v, m;
    ps::AxisMotion expected;
  } cases[] = {
      {"inside: friction", 10, 100, 1000, {10 + 100 * friction * kDt, 100 * friction}},
      {"resting inside", 10, 0, 1000, {10, 0}},
      {"past the top: the spring pulls down", -4, 0, 20, {-4 + 880 * kDt * kDt, 880 * kDt}},
      {"past the bottom: the spring pulls up", 24, 0, 20, {24 - 880 * kDt * kDt, -880 * kDt}},
      {"a spring never carries past the top", -0.1f, 30, 20, {0, 0}},
      {"nor past the bottom", 20.1f, -30, 20, {20, 0}},
      {"slow and close: lands on the end", -0.04f, 0.1f, 20, {0, 0}},
      {"close but fast: no landing yet", -0.04f, -5, 20,
       {-0.04f + (-5 + (120 + 8.8f) * kDt) * kDt, -5 + (120 + 8.8f) * kDt}},
      {"never more than 4 past an end", -3.9f, -600, 20, {-4, -600 + (14400 + 858) * kDt}},
      {"an axis that does not scroll", 0, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    // The new velocity is worked out first and then moves the position, so the order matters to
    // the expected values. Past an end the acceleration is 220 x the overshoot minus 24 x the
    // velocity: at -4 and at rest that is 880, so the velocity becomes 14.67 and the position
    // about -3.76. In the row that starts at -3.9 the limit of 4 cuts the position only; the
    // velocity stays as computed.
    const ps::AxisMotion got = ps::momentum_axis(c.a, c.v, c.m, kDt);
    EXPECT_NEAR(got.position, c.expected.position, 1e-4f) << c.name;
    EXPECT_NEAR(got.velocity, c.expected.velocity, 1e-3f) << c.name;
  }
}

TEST(Fling, FrictionHalvesTheSpeedAboutEveryQuarterSecond) {
  runtime::UiState s;
  s.scroll_offsets[1] = {0, 100};
  s.scroll_max[1] = {0, 1000};
  s.scroll_velocities[1] = {0, 40};
  s.frame_dt = 0.02f;
  // exp(-0.24 / 0.35) is about 0.504, which is why the check below allows 0.01 around a half.
  for (int i = 0; i < 12; ++i) ps::momentum_step(s);  // 0.24 s
  EXPECT_NEAR(s.scroll_velocities.at(1).y / 40.0f, 0.5f, 0.01f);
  EXPECT_TRUE(s.scrolled_now.contains(1));
  s.held_scroll = 1;
  const gfx::Vec2 held = s.scroll_offsets.at(1);
  ps::momentum_step(s);
  EXPECT_EQ(s.scroll_offsets.at(1), held) << "a container the pointer holds is left alone";
  // The hold is lifted first, so that it cannot be what keeps the offset still in the step with no
  // time.
  s.held_scroll.reset();
  s.frame_dt = 0.0f;
  ps::momentum_step(s);
  EXPECT_EQ(s.scroll_offsets.at(1), held) << "no time, no movement";
}

TEST(Fling, ALeftOverOverscrollSpringsBackWithoutAVelocity) {
  runtime::UiState s;
  s.scroll_offsets[1] = {0, -3};  // a drag let go past the top, its velocity already gone
  s.scroll_offsets[2] = {0, 5};   // resting inside: nothing to do
  s.scroll_max[1] = s.scroll_max[2] = {0, 20};
  s.frame_dt = kDt;
  int steps = 0;
  // No velocity is stored at the start, so the first step has to run unconditionally; after it, an
  // empty velocity map means that everything has settled. The limit of 120 only ends the loop if
  // that never happens.
  for (; steps < 120 && (steps == 0 || !s.scroll_velocities.empty()); ++steps) ps::momentum_step(s);
  EXPECT_LT(steps, 60);
  EXPECT_EQ(s.scroll_offsets.at(1), (gfx::Vec2{0, 0}));
  EXPECT_EQ(s.scroll_offsets.at(2), (gfx::Vec2{0, 5}));
  EXPECT_FALSE(s.scrolled_now.contains(2));
}

// A list 30 cells long in 10 (20 to scroll), one frame after another.
struct Drag : ScrollFrames {
  // One frame is built before any input, so that the list is already laid out when the press
  // comes.
  Drag() : ScrollFrames(block_view(20, 30)) { next(); }
  // Presses at `from`, then moves by `step` a frame, `moves` times.
  void drag(gfx::Vec2 from, gfx::Vec2 step, int moves) {
    next({press_at(from)});
    gfx::Vec2 p = from;
    for (int i = 0; i < moves; ++i) {
      p = gfx::Vec2{p.x + step.x, p.y + step.y};
      next({move_to(p)});
    }
    last = p;
  }
  gfx::Vec2 last{};
};

TEST(Fling, DragPastTheTopSpringsBackOntoItAndTheFramesStop) {
  Drag f;
  f.drag({5, 5}, {0, 10}, 1);
  EXPECT_FLOAT_EQ(f.offset().y, -3.5f) << "0.35 x -10";
  f.next({move_to({5, 25})});
  f.next({move_to({5, 35})});
  EXPECT_FLOAT_EQ(f.offset().y, -4.0f) << "never less than -4";
  f.next({release_at({5, 35})});
  float lowest = 0.0f;
  int frames = 0;
  // A reused frame is the sign of rest, so `frames` counts just the built ones, and 240 bounds a
  // list that never settles.
  while (!f.next().reused && frames < 240) {
    ++frames;
    lowest = std::fmin(lowest, f.offset().y);
  }
  EXPECT_LT(frames, 90) << "every frame builds until the list has settled";
  EXPECT_GE(lowest, -4.0f);
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 0})) << "it lands exactly on the end";
  EXPECT_TRUE(f.ui().scroll_velocities.empty());
}

TEST(Fling, AFastFlickFlingsASlowOrLateReleaseDoesNot) {
  struct Case {
    const char* name;
    float step;     // cells a frame, upwards
    int moves;
    int pause;      // frames without input before the release
    bool flings;
  } cases[] = {
      {"fast flick", 2, 4, 0, true},
      {"fast flick, released in the next frame but one", 2, 4, 1, true},
      {"slow drag: 1.2 cells a second", 0.02f, 80, 0, false},
      {"released 0.2 s after the last move", 2, 4, 12, false},
  };
  for (const Case& c : cases) {
    Drag f;
    // Four moves of 2 cells bring the offset to 8, far enough from the end at 20 to show the
    // content going on by more than 5. The slow case covers 80 x 0.02 = 1.6 cells, so it is the
    // speed and not a missing drag that keeps it from flinging.
    f.drag({5, 9}, {0, -c.step}, c.moves);
    for (int i = 0; i < c.pause; ++i) f.next();
    // Read before the release frame, since that frame may already move the content.
    const float at_release = f.offset().y;
    f.next({release_at(f.last)});
    const int frames = f.until_reused(300);
    if (c.flings) {
      EXPECT_GT(f.offset().y, at_release + 5) << c.name << ": the content went on";
      EXPECT_GT(frames, 30) << c.name;
      EXPECT_LE(frames, 300) << c.name << ": and came to rest";
    } else {
      EXPECT_NEAR(f.offset().y, at_release, 1e-3f) << c.name;
      EXPECT_LE(frames, 2) << c.name;
    }
    EXPECT_TRUE(f.ui().scroll_velocities.empty()) << c.name;
  }
}

TEST(Fling, AFlingIntoTheEndSpringsBackOntoIt) {
  Drag f;
  f.drag({5, 9}, {0, -2}, 4);  // offset 8, flung on at about 100 cells a second
  f.next({release_at(f.last)});
  float highest = 0.0f;
  // Friction alone would let 100 cells a second run about 100 x 0.35 = 35 cells, and only 12 are
  // left before the end, so the list must overshoot.
  for (int i = 0; i < 300 && !f.next().reused; ++i) highest = std::fmax(highest, f.offset().y);
  EXPECT_GT(highest, 20.0f) << "past the end";
  EXPECT_LE(highest, 24.0f);
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 20}));
  EXPECT_TRUE(f.next().reused);
}

TEST(Fling, APressStopsAFling) {
  Drag f;
  f.drag({5, 9}, {0, -1.5f}, 3);
  f.next({release_at(f.last)});
  for (int i = 0; i < 5; ++i) f.next();
  // Without a fling still under way here, the checks after the press would pass without proving
  // anything.
  ASSERT_FALSE(f.ui().scroll_velocities.empty());
  f.next({press_at({5, 5})});
  // Taken after the press frame, so the exact comparison below covers the held frame and the
  // release.
  const float stopped = f.offset().y;
  EXPECT_TRUE(f.ui().scroll_velocities.empty());
  EXPECT_TRUE(f.next().reused) << "nothing moves while the press holds it";
  f.next({release_at({5, 5})});
  EXPECT_EQ(f.offset().y, stopped) << "a release without a drag is a click: no fling";
  EXPECT_TRUE(f.next().reused);
}

}  // namespace
}  // namespace ui::test
