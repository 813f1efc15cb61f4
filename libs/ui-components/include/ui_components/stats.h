#pragma once
// Process monitor: a detached thread samples the process's CPU use once a second, keeps one
// bucket per wall-clock minute for the last 24 hours and appends each finished minute to
// "power-history.csv", so the history survives restarts. The `Stats` handle (UI thread) times
// frames and rebuilds a one-line status text ("16ms · 120MB · 8% cpu") at most once a second.
//
//   Stats s = start("quarndesk");    // history under $APPDATA/quarndesk; none without APPDATA
//   if (frame_tick(s)) redraw(text(s));
//   auto last_hour = cpu_history(s, 60);
//
// The sample and the history each sit behind a mutex of their own; no code holds both.
// Failing to start the thread ends the program ("failed to spawn thread"): the thread runs for
// the rest of the process, dropping the handle does not stop it.
//
// History file: one line per finished minute, "minute,cpu_sum,power_sum,cpu_count,power_count\n"
// (unsigned decimals; cpu_sum in thousandths of a percent, power_sum in milliwatts). At start
// the lines of the last 24 hours are read (at most the last 64 MiB of the file; lines stamped
// after the current minute are dropped), and a file of 1501 lines or more is rewritten with
// only those, through a temporary file and a rename.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui_components::stats {

using Instant = std::chrono::steady_clock::time_point;

struct MinuteBucket {
  uint64_t minute = 0;     // seconds since the Unix epoch / 60
  uint64_t cpu_sum = 0;    // sum of CPU percent x 1000
  uint64_t power_sum = 0;  // sum of milliwatts
  uint32_t cpu_count = 0;
  uint32_t power_count = 0;

  friend bool operator==(const MinuteBucket&, const MinuteBucket&) = default;
};

struct StatsSample {
  std::optional<float> power;  // watts; this platform has no per-process reading
  uint64_t memory_bytes = 0;   // resident memory; 0 when not measured
  float cpu_percent = 0;       // of one processor over the last second; may exceed 100
};

struct StatsHistory {
  std::deque<MinuteBucket> buckets;          // oldest first
  std::optional<std::filesystem::path> path;  // the history file, if any
  bool last_is_in_file = false;              // the back bucket was read from the file
};

struct SharedSample {
  std::mutex mutex;
  StatsSample sample;
};

struct SharedHistory {
  std::mutex mutex;
  StatsHistory history;
};

struct Stats {
  std::string text;  // empty until the first refresh
  std::optional<Instant> last_frame;
  std::optional<Instant> last_text;
  std::shared_ptr<SharedSample> sample;
  std::shared_ptr<SharedHistory> history;
  bool enabled = true;
  float frame_ms = 0;  // smoothed frame interval
};

struct StatsSummary {
  float cpu = 0;               // average percent
  std::optional<float> power;  // average watts, when the span holds power samples
};

inline constexpr uint64_t kHistoryMinutes = 1440;
inline constexpr size_t kCompactLines = 1501;
inline constexpr uint64_t kMaxHistoryRead = 64ull << 20;

// Handle with history at $APPDATA/<app_dir>/power-history.csv (no file when APPDATA is unset
// or empty).
Stats start(std::string_view app_dir);
// Loads the history (when a path is given), starts the sampler thread, returns the handle.
Stats spawn(std::optional<std::filesystem::path> path);

// Once per frame: measures the frame interval and rebuilds the text at most once a second.
// True when the text changed.
bool frame_tick(Stats& stats);
std::string text(const Stats& stats);
// While off the text keeps its last value; frame times are measured either way.
void set_enabled(Stats& stats, bool enabled);

// Per-minute CPU averages of the last n minutes, oldest first; missing minutes between two
// buckets read 0. At most min(n, 1440) + 1 values.
std::vector<float> cpu_history(const Stats& stats, uint64_t minutes);
// Averages over the last n minutes; none when the span holds no CPU sample.
std::optional<StatsSummary> summary(const Stats& stats, uint64_t minutes);

// The history file text of these buckets, one line each (empty for none).
std::string csv_line(const std::deque<MinuteBucket>& buckets);

// An allocator a host may route its allocations through; the status text then shows the bytes
// it holds. Backed by the C heap. A failed request returns null and counts nothing.
struct CountingAlloc {
  static void* allocate(size_t alignment, size_t size);
  static void free(void* p, size_t alignment, size_t size);
  static void* reallocate(void* p, size_t alignment, size_t old_size, size_t new_size);

  static uint64_t allocated_bytes();  // bytes currently held
  static bool used();                 // it has served an allocation
};

}  // namespace ui_components::stats
