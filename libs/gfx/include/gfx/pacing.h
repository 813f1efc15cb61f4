#pragma once
// Frame pacing: when the next frame is due and how long the event loop may sleep.
//
// Frames come one frame interval apart while something happens (input, wake-ups, continuous
// redraw, and the first idle-threshold frames in a row that presented nothing), then one idle
// interval apart. The UI may push the next frame later (never earlier, never more than the
// request cap past now) by telling when its picture next changes.
//
// Every function takes the current instant, so tests drive the clock themselves.
//
//   PacingState make_pacing_state(start)           fresh state; the first about_to_wait draws
//   about_to_wait(state, now) -> {deadline, draw}  called when the loop is about to sleep
//   on_wake(state, now) -> bool                    a wake-up arrived; true = draw at once
//   on_input(state, now) -> bool                   input was queued; true = draw at once

#include <chrono>
#include <cstdint>
#include <optional>

namespace gfx::window::pacing {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Nanos = std::chrono::nanoseconds;

inline constexpr Nanos kFrameInterval{16'667'000};   // next deadline while active
inline constexpr Nanos kIdleInterval{250'000'000};   // next deadline while idle
inline constexpr uint32_t kIdleThreshold = 45;       // fewer idle frames than this = active
inline constexpr Nanos kRequestCap{250'000'000};     // furthest a request moves past now

struct PacingState {
  // Frame-clock time (seconds since `start`) before which the picture does not change, sent by
  // the current frame; cleared by input and wake-ups. Any float, NaN and infinities included.
  std::optional<float> request;
  Instant start{};     // origin of the frame clock
  Instant deadline{};  // when the next frame is due
  uint32_t idle_frames = 0;  // frames in a row that presented nothing
  bool continuous = false;   // the UI asked for continuous redraw
};

struct WaitDecision {
  Instant deadline;  // sleep until this instant
  bool redraw_now;   // a frame is due: request a redraw before sleeping
};

// A state whose clock starts at `start`; its deadline is `start`, so the first frame is due at once.
PacingState make_pacing_state(Instant start);

WaitDecision about_to_wait(PacingState& state, Instant now);
bool on_wake(PacingState& state, Instant now);
bool on_input(PacingState& state, Instant now);

// Adds one frame that presented nothing (saturating); a presented frame resets the count to 0.
void note_unpresented_frame(PacingState& state);

}  // namespace gfx::window::pacing
