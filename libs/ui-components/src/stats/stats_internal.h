#pragma once
// The sampler's pieces behind the public handle, with the clocks and the process readings
// passed in, so tests drive them synchronously. The platform readings live in platform.cpp.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_components/stats.h"

namespace ui_components::stats::detail {

// Platform readings (Linux): getrusage user + system time, /proc/self/statm resident pages,
// the wall clock's minute (0 before 1970).
std::optional<double> process_cpu_seconds();
uint64_t resident_bytes();
uint64_t current_minute();

// a + b, or the largest value when that would wrap.
inline uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// now - span, or 0 when that would fall before minute 0.
uint64_t minutes_before(uint64_t now, uint64_t span);

struct ParsedHistory {
  std::deque<MinuteBucket> buckets;
  size_t lines = 0;  // every line of the text, counted or not
};

// Lines of the history text whose minute lies in [cutoff, now]; malformed lines are skipped.
ParsedHistory parse_history(std::string_view text, uint64_t cutoff, uint64_t now_minute);

struct HistoryText {
  std::string text;
  bool capped = false;  // only the file's last kMaxHistoryRead bytes were read
};

// The file's text (its last kMaxHistoryRead bytes, less the cut first line, when it is longer);
// none when it cannot be read or is not UTF-8.
std::optional<HistoryText> read_history_text(const std::filesystem::path& path);

// Reads the history of the last 24 hours before now and compacts a long (or capped) file.
StatsHistory load_history(const std::filesystem::path& path, uint64_t now_minute);

// Appends one whole line (creating the directories); false when it could not.
bool append_text(const std::filesystem::path& path, std::string_view text);
// Replaces the file's content through a temporary file and a rename; false when it could not.
bool replace_text(const std::filesystem::path& path, std::string_view text);

// $APPDATA/<app_dir>/power-history.csv; none when APPDATA is unset or empty.
std::optional<std::filesystem::path> history_path(std::string_view app_dir);

using MinuteClock = uint64_t (*)();

// spawn with the wall clock's minute read through minute_clock.
Stats spawn_with_clock(std::optional<std::filesystem::path> path, MinuteClock minute_clock);

// A handle over a loaded (or empty) history without a sampler thread.
Stats make_handle(std::optional<std::filesystem::path> path, uint64_t now_minute);

struct CpuReading {
  Instant at;
  double cpu_seconds = 0;
};

struct SamplerState {
  std::optional<CpuReading> previous;
};

// One sampler step at monotonic instant t and wall minute m. cpu_seconds is none when the
// process times could not be read.
void sample_once(SamplerState& state, SharedSample& sample, SharedHistory& history, Instant t,
                 std::optional<double> cpu_seconds, uint64_t wall_minute, uint64_t memory_bytes);

bool frame_tick_at(Stats& stats, Instant t, bool alloc_used, uint64_t alloc_bytes);
std::string status_text(float frame_ms, bool alloc_used, uint64_t alloc_bytes, const StatsSample& sample);

std::vector<float> cpu_history_at(const StatsHistory& history, uint64_t minutes, uint64_t now_minute);
std::optional<StatsSummary> summary_at(const StatsHistory& history, uint64_t minutes, uint64_t now_minute);

}  // namespace ui_components::stats::detail
