#pragma once
// The GFX_DEBUG_STARTUP trace of the GPU renderer: laps of a monotonic clock, written to
// standard error as "gfx-startup: gpu NAME +1.2ms" while the variable is present (any value).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace gfx::window::gpu {

inline bool debug_startup() { return std::getenv("GFX_DEBUG_STARTUP") != nullptr; }

class StartupClock {
 public:
  explicit StartupClock(bool on) : on_(on) {}
  bool on() const { return on_; }
  // Milliseconds since the last lap (or since the clock was made); restarts the lap.
  double lap_ms() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }
  void mark(const char* name) {
    const double ms = lap_ms();
    if (on_) std::fprintf(stderr, "gfx-startup: gpu %s +%.1fms\n", name, ms);
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The trace of the first presented frame: named phases, each timed from the one before (the
// first from the trace's start), written as one line:
// "gfx-startup: first render: acquire 0.4ms, atlas+images 12.7ms, record 1.9ms, submit+present 0.6ms".
class FrameTrace {
 public:
  explicit FrameTrace(bool on) : clock_(on) {}
  bool on() const { return clock_.on(); }
  void entry(const char* name) {
    const float ms = static_cast<float>(clock_.lap_ms());
    if (!on()) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s%s %.1fms", entries_.empty() ? "" : ", ", name, static_cast<double>(ms));
    entries_ += text;
  }
  std::string line() const { return "gfx-startup: first render: " + entries_ + "\n"; }

 private:
  StartupClock clock_;
  std::string entries_;
};

}  // namespace gfx::window::gpu
