// The UI side of the sampler: frame timing and the status text.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "stats_internal.h"

namespace ui_components::stats {
namespace detail {
namespace {

constexpr const char* kSeparator = " \xC2\xB7 ";  // " · "
constexpr const char* kPowerSign = "\xE2\x9A\xA1";  // ⚡
constexpr double kMiB = 1048576.0;

// printf rounds a tie to even, as the text wants.
void append_fixed(std::string& out, double v, int decimals) {
  char buf[64];
  // snprintf returns the length the whole number needs, not what it wrote, so the append is capped
  // at the 63 characters buf can hold; a huge value is cut short instead of being read past the
  // buffer.
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n > 0) out.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace

// A frame of 16.4 ms, 1572864 counted bytes, 209715200 resident bytes, 3.2 percent and 0.25 W give
// "16ms · 1.5/200MB · 3% cpu · ⚡250mW".
std::string status_text(float frame_ms, bool alloc_used, uint64_t alloc_bytes, const StatsSample& sample) {
  std::string out;
  append_fixed(out, frame_ms, 0);
  out += "ms";
  if (alloc_used) {
    out += kSeparator;
    append_fixed(out, static_cast<double>(alloc_bytes) / kMiB, 1);
    if (sample.memory_bytes != 0) {
      out += "/";
      append_fixed(out, static_cast<double>(sample.memory_bytes) / kMiB, 0);
    }
    out += "MB";
  } else if (sample.memory_bytes != 0) {
    out += kSeparator;
    append_fixed(out, static_cast<double>(sample.memory_bytes) / kMiB, 0);
    out += "MB";
  }
  out += kSeparator;
  append_fixed(out, sample.cpu_percent, 0);
  out += "% cpu";
  if (sample.power) {
    out += kSeparator;
    out += kPowerSign;
    if (*sample.power >= 1.0f) {
      append_fixed(out, *sample.power, 1);
      out += "W";
    } else {
      append_fixed(out, *sample.power * 1000.0f, 0);
      out += "mW";
    }
  }
  return out;
}

bool frame_tick_at(Stats& stats, Instant t, bool alloc_used, uint64_t alloc_bytes) {
  using namespace std::chrono;
  if (stats.last_frame) {
    const auto elapsed = t > *stats.last_frame ? t - *stats.last_frame : Instant::duration::zero();
    const auto whole = duration_cast<seconds>(elapsed);
    const auto nanos = duration_cast<nanoseconds>(elapsed - whole).count();
    // The first gap seeds the average, with 0 standing for none yet; later ones count for a tenth,
    // so 16 followed by 26 gives 2.6 + 14.4 = 17.
    const float d = (static_cast<float>(whole.count()) + static_cast<float>(nanos) / 1e9f) * 1000.0f;
    // Longer gaps are stalls (a dragged window, a breakpoint), not frame times.
    if (d < 100.0f) stats.frame_ms = stats.frame_ms == 0.0f ? d : 0.1f * d + 0.9f * stats.frame_ms;
  }
  // Set even after a stall or while disabled, so the next gap is measured from this frame alone.
  stats.last_frame = t;
  if (!stats.enabled) return false;
  if (stats.last_text && t - *stats.last_text < seconds(1)) return false;
  // Stamped before the texts are compared, so an unchanged text also waits a full second for the
  // next try.
  stats.last_text = t;

  StatsSample sample;
  {
    // Copied out so that the sampler thread is not held up while the text is formatted.
    std::lock_guard lock(stats.sample->mutex);
    sample = stats.sample->sample;
  }
  std::string next = status_text(stats.frame_ms, alloc_used, alloc_bytes, sample);
  if (next == stats.text) return false;
  stats.text = std::move(next);
  return true;
}

}  // namespace detail

bool frame_tick(Stats& stats) {
  return detail::frame_tick_at(stats, std::chrono::steady_clock::now(), CountingAlloc::used(),
                               CountingAlloc::allocated_bytes());
}

std::string text(const Stats& stats) { return stats.text; }

void set_enabled(Stats& stats, bool enabled) { stats.enabled = enabled; }

}  // namespace ui_components::stats
