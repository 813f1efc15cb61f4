/*
 * Checks when the next frame is drawn, using explicit instants instead of a real clock.
 * about_to_wait draws a due frame and sets the next deadline, or lets a request push a pending
 * deadline later. on_input and on_wake bring the deadline nearer and clear the idle count and the
 * request, while note_unpresented_frame raises that count until the idle interval applies. All of
 * them work on one PacingState, whose deadline is carried from call to call.
 */
#include "gfx/pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gfx::window::pacing {
namespace {

using std::chrono::milliseconds;

// A start far from the clock's zero, as a real steady clock gives: sums that overflow the
// clock's 64-bit count must show up under the sanitizers.
const Instant kStart = Instant{} + std::chrono::hours(24 * 365 * 50);

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Pacing, FreshStateDrawsAtFirstWait) {
  PacingState s = make_pacing_state(kStart);
  const WaitDecision d = about_to_wait(s, kStart);
  EXPECT_TRUE(d.redraw_now);
  EXPECT_EQ(d.deadline, kStart + kFrameInterval);
  // The deadline is both returned and stored; the next calls compare their time with the stored
  // one.
  EXPECT_EQ(s.deadline, d.deadline);
  // Not due again until the deadline.
  EXPECT_FALSE(about_to_wait(s, kStart + milliseconds(16)).redraw_now);
  // A wait exactly at the deadline counts as due.
  EXPECT_TRUE(about_to_wait(s, kStart + kFrameInterval).redraw_now);
}

// The new deadline counts from the time of the wait, not from the old deadline, so a late wake-up
// does not cause a burst of frames to catch up. The idle interval starts at a count of 45, and
// continuous drawing overrides it whatever the count is.
TEST(Pacing, DueFrameChoosesActiveOrIdleInterval) {
  struct Case {
    std::string name;
    uint32_t idle;
    bool continuous;
    Nanos expected;
  };
  const std::vector<Case> cases = {
      {"fresh", 0, false, kFrameInterval},
      {"one below threshold", 44, false, kFrameInterval},
      {"at threshold", 45, false, kIdleInterval},
      {"long idle", std::numeric_limits<uint32_t>::max(), false, kIdleInterval},
      {"continuous below threshold", 3, true, kFrameInterval},
      {"continuous at threshold", 45, true, kFrameInterval},
      {"continuous long idle", std::numeric_limits<uint32_t>::max(), true, kFrameInterval},
  };
  for (const Case& c : cases) {
    PacingState s = make_pacing_state(kStart);
    s.idle_frames = c.idle;
    s.continuous = c.continuous;
    const Instant now = kStart + milliseconds(1000);
    const WaitDecision d = about_to_wait(s, now);
    EXPECT_TRUE(d.redraw_now) << c.name;
    EXPECT_EQ(d.deadline, now + c.expected) << c.name;
  }
}

// A request is in seconds since the start given to make_pacing_state: 1.125 means 125 ms from now
// here, later than the deadline and under the 250 ms cap, so it is taken as it is. A request that
// counts as 0 means the start itself, which is past, so the deadline stands.
TEST(Pacing, RequestMovesDeadlineLaterWithinCap) {
  // Now is 1 s into the frame clock and the next frame is due 10 ms from now.
  const Instant now = kStart + milliseconds(1000);
  const Instant deadline = now + milliseconds(10);
  struct Case {
    std::string name;
    std::optional<float> request;
    bool continuous;
    Instant expected;
  };
  // 1.125 has an exact float value, which lets the resulting instant be compared for equality.
  const std::vector<Case> cases = {
      {"no request", std::nullopt, false, deadline},
      {"400 ms ahead is capped", 1.4f, false, now + kRequestCap},
      {"125 ms ahead is taken", 1.125f, false, kStart + milliseconds(1125)},
      {"before the deadline", 1.005f, false, deadline},
      {"in the past", 0.5f, false, deadline},
      {"negative counts as 0", -3.0f, false, deadline},
      {"NaN counts as 0", kNaN, false, deadline},
      {"minus infinity counts as 0", -kInf, false, deadline},
      {"ignored while continuous", 1.125f, true, deadline},
      // Values whose instant is far beyond any clock: the cap makes them now + 250 ms.
      {"plus infinity", kInf, false, now + kRequestCap},
      {"1e30 seconds", 1e30f, false, now + kRequestCap},
      {"largest float", std::numeric_limits<float>::max(), false, now + kRequestCap},
      {"ten years", 3.2e8f, false, now + kRequestCap},
  };
  for (const Case& c : cases) {
    PacingState s = make_pacing_state(kStart);
    s.deadline = deadline;
    s.request = c.request;
    s.continuous = c.continuous;
    const WaitDecision d = about_to_wait(s, now);
    EXPECT_FALSE(d.redraw_now) << c.name;
    EXPECT_EQ(d.deadline, c.expected) << c.name;
    EXPECT_EQ(s.deadline, c.expected) << c.name;
  }
}

TEST(Pacing, RequestNeverPullsDeadlineEarlierAndKeepsApplyingUntilDue) {
  PacingState s = make_pacing_state(kStart);
  s.deadline = kStart + milliseconds(200);
  s.request = 0.1f;  // before the deadline
  EXPECT_EQ(about_to_wait(s, kStart + milliseconds(50)).deadline, kStart + milliseconds(200));

  // A far request walks the deadline out by at most the cap per wait, and the frame comes once
  // the deadline is reached.
  s.request = kInf;
  EXPECT_EQ(about_to_wait(s, kStart + milliseconds(100)).deadline, kStart + milliseconds(350));
  // This wait comes before the 350 ms deadline, so the request pushes again: 300 + 250 = 550. A
  // wait at 350 ms or later would have drawn the frame instead.
  EXPECT_EQ(about_to_wait(s, kStart + milliseconds(300)).deadline, kStart + milliseconds(550));
  const WaitDecision due = about_to_wait(s, kStart + milliseconds(550));
  EXPECT_TRUE(due.redraw_now);
}

// A frame that is still ahead but at most one interval away will show the input soon enough, so
// nothing changes; the boundary itself belongs to this case. A deadline that is now or past does
// not count as such a frame and leads to a draw at once.
TEST(Pacing, InputDrawsAtOnceUnlessAFrameIsDueWithinOneInterval) {
  const Instant now = kStart + milliseconds(1000);
  struct Case {
    std::string name;
    Instant deadline;
    bool redraw;
    Instant expected;
  };
  const std::vector<Case> cases = {
      {"due in 5 ms", now + milliseconds(5), false, now + milliseconds(5)},
      {"due in exactly one interval", now + kFrameInterval, false, now + kFrameInterval},
      {"idle, due in 100 ms", now + milliseconds(100), true, now + kFrameInterval},
      {"deadline is now", now, true, now + kFrameInterval},
      {"deadline passed", now - milliseconds(40), true, now + kFrameInterval},
  };
  for (const Case& c : cases) {
    PacingState s = make_pacing_state(kStart);
    s.deadline = c.deadline;
    // An idle count above the threshold and a pending request are set up so that clearing them
    // shows, also in the cases where nothing is drawn.
    s.idle_frames = 60;
    s.request = 5.0f;
    EXPECT_EQ(on_input(s, now), c.redraw) << c.name;
    EXPECT_EQ(s.deadline, c.expected) << c.name;
    EXPECT_EQ(s.idle_frames, 0u) << c.name;
    EXPECT_FALSE(s.request.has_value()) << c.name;
  }
}

// Unlike input, a wake-up with a distant deadline does not draw at once: with 100 ms to go it only
// moves the deadline to one interval from now. It draws only when the deadline has been reached.
TEST(Pacing, WakeUpPullsDeadlineInAndDrawsWhenDue) {
  const Instant now = kStart + milliseconds(1000);
  struct Case {
    std::string name;
    Instant deadline;
    bool redraw;
    Instant expected;
  };
  const std::vector<Case> cases = {
      {"idle, due in 100 ms", now + milliseconds(100), false, now + kFrameInterval},
      {"due in 5 ms", now + milliseconds(5), false, now + milliseconds(5)},
      {"deadline is now", now, true, now + kFrameInterval},
      {"deadline passed", now - milliseconds(40), true, now + kFrameInterval},
  };
  for (const Case& c : cases) {
    PacingState s = make_pacing_state(kStart);
    s.deadline = c.deadline;
    s.idle_frames = 60;
    s.request = 5.0f;
    EXPECT_EQ(on_wake(s, now), c.redraw) << c.name;
    EXPECT_EQ(s.deadline, c.expected) << c.name;
    EXPECT_EQ(s.idle_frames, 0u) << c.name;
    EXPECT_FALSE(s.request.has_value()) << c.name;
  }
}

// Wrapping from the largest count to 0 would make a long idle window return to the active frame
// rate.
TEST(Pacing, IdleCountSaturates) {
  PacingState s = make_pacing_state(kStart);
  note_unpresented_frame(s);
  EXPECT_EQ(s.idle_frames, 1u);
  s.idle_frames = std::numeric_limits<uint32_t>::max();
  note_unpresented_frame(s);
  EXPECT_EQ(s.idle_frames, std::numeric_limits<uint32_t>::max());
}

// Plays the whole cycle: each round draws, reports that nothing was presented, and jumps to the
// deadline just given. The frame with index kIdleThreshold is the first to get the idle interval,
// as the count has then reached the threshold.
TEST(Pacing, GoesIdleAfterThresholdAndInputWakesIt) {
  PacingState s = make_pacing_state(kStart);
  Instant now = kStart;
  for (uint32_t i = 0; i < kIdleThreshold; ++i) {
    const WaitDecision d = about_to_wait(s, now);
    // Fatal checks, because later rounds build on the deadline of this one.
    ASSERT_TRUE(d.redraw_now);
    ASSERT_EQ(d.deadline, now + kFrameInterval) << "frame " << i;
    note_unpresented_frame(s);
    now = d.deadline;
  }
  EXPECT_EQ(about_to_wait(s, now).deadline, now + kIdleInterval);
  now += milliseconds(30);
  EXPECT_TRUE(on_input(s, now));
  // The input at now set the deadline to now plus one interval, so this wait is due. It gets the
  // short interval again, which shows that the idle count was cleared.
  EXPECT_EQ(about_to_wait(s, now + kFrameInterval).deadline, now + 2 * kFrameInterval);
}

}  // namespace
}  // namespace gfx::window::pacing
