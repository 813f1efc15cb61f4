#include "gfx/pacing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/floats.h"

namespace gfx::window::pacing {
namespace {

// Where a request of frame-clock time t would put the next frame, as an instant.
// t arrives from the UI unchecked: NaN and negatives count as 0, and values past the request
// cap are cut to (now - start) + cap before converting, so +inf or 1e30 never overflow a
// duration. The cut changes no answer: any target at or beyond now + cap ends up as now + cap.
Instant request_target(const PacingState& state, float t, Instant now) {
  double secs = std::isnan(t) ? 0.0 : std::max(static_cast<double>(t), 0.0);
  const double limit =
      std::chrono::duration<double>(now - state.start + kRequestCap).count();
  secs = std::min(secs, std::max(limit, 0.0));
  const int64_t ns = base::sat_i64(std::round(secs * 1e9));
  return state.start + Nanos(ns);
}

}  // namespace

PacingState make_pacing_state(Instant start) {
  PacingState s;
  s.start = start;
  s.deadline = start;
  return s;
}

WaitDecision about_to_wait(PacingState& state, Instant now) {
  if (now >= state.deadline) {
    const bool active = state.continuous || state.idle_frames < kIdleThreshold;
    state.deadline = now + (active ? kFrameInterval : kIdleInterval);
    return {state.deadline, true};
  }
  if (!state.continuous && state.request) {
    const Instant target = request_target(state, *state.request, now);
    if (target > state.deadline) {
      const Instant candidate = std::min(target, now + kRequestCap);
      state.deadline = std::max(state.deadline, candidate);
    }
  }
  return {state.deadline, false};
}

bool on_wake(PacingState& state, Instant now) {
  state.idle_frames = 0;
  state.request.reset();
  const Instant soon = now + kFrameInterval;
  state.deadline = std::min(state.deadline, soon);
  if (now >= state.deadline) {
    state.deadline = soon;
    return true;
  }
  return false;
}

bool on_input(PacingState& state, Instant now) {
  state.idle_frames = 0;
  state.request.reset();
  // A frame already due within one interval will pick the input up.
  if (now < state.deadline && state.deadline <= now + kFrameInterval) return false;
  state.deadline = now + kFrameInterval;
  return true;
}

void note_unpresented_frame(PacingState& state) {
  if (state.idle_frames < std::numeric_limits<uint32_t>::max()) ++state.idle_frames;
}

}  // namespace gfx::window::pacing
