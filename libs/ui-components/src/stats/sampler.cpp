// The sampler thread and the handle's start.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "stats_internal.h"

namespace ui_components::stats {
namespace detail {
namespace {

// p x 1000 in whole thousandths: truncated, negative and NaN as 0, too large as the largest.
uint64_t thousandths(float percent) {
  const float v = percent * 1000.0f;
  // Written as a negation because NaN fails the comparison and so ends up here too.
  if (!(v > 0.0f)) return 0;
  // The bound is 2^64; converting a float that large to uint64_t is undefined, so it is caught
  // before the cast.
  if (v >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

// The pointers are taken by value: the loop has no exit and the thread is detached, so it must own
// the shared state that it goes on writing after the last handle is gone.
[[noreturn]] void run_sampler(std::shared_ptr<SharedSample> sample, std::shared_ptr<SharedHistory> history,
                              MinuteClock minute_clock) {
  SamplerState state;
  for (;;) {
    const Instant t = std::chrono::steady_clock::now();
    const std::optional<double> cpu = process_cpu_seconds();
    sample_once(state, *sample, *history, t, cpu, minute_clock(), resident_bytes());
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

}  // namespace

void sample_once(SamplerState& state, SharedSample& sample, SharedHistory& shared, Instant t,
                 std::optional<double> cpu_seconds, uint64_t wall_minute, uint64_t memory_bytes) {
  float percent = 0.0f;
  if (cpu_seconds) {
    // The first reading has nothing to be compared with and yields 0 percent. After that the
    // measured gap counts, not the nominal second: 0.25 CPU seconds used over 1.25 s give 20.
    if (state.previous && t > state.previous->at) {
      const double dt = std::chrono::duration<double>(t - state.previous->at).count();
      percent = static_cast<float>((*cpu_seconds - state.previous->cpu_seconds) / dt * 100.0);
    }
    // A failed reading leaves the earlier one in place, so the next good one averages over the
    // whole gap.
    state.previous = CpuReading{t, *cpu_seconds};
  }
  {
    std::lock_guard lock(sample.mutex);
    sample.sample.cpu_percent = percent;
    sample.sample.memory_bytes = memory_bytes;
  }
  if (!cpu_seconds) return;

  // Held through the file append below, so history queries wait for it; the sample's lock is
  // already released, so a frame tick does not.
  std::lock_guard lock(shared.mutex);
  StatsHistory& h = shared.history;
  if (h.buckets.empty() || h.buckets.back().minute != wall_minute) {
    // The finished minute reaches the file when the first sample of a later minute arrives;
    // a bucket read from the file at start is there already.
    if (!h.buckets.empty() && h.path && !h.last_is_in_file) {
      (void)append_text(*h.path, csv_line(std::deque<MinuteBucket>{h.buckets.back()}));
    }
    const uint64_t keep_from = minutes_before(wall_minute, kHistoryMinutes);
    while (!h.buckets.empty() && h.buckets.front().minute < keep_from) h.buckets.pop_front();
    h.buckets.push_back(MinuteBucket{wall_minute, 0, 0, 0, 0});
    h.last_is_in_file = false;
  }
  MinuteBucket& b = h.buckets.back();
  // Thousandths keep the sum whole: samples of 25 and 35 percent make 60000 over a count of 2,
  // which average() turns back into 30.
  b.cpu_sum = saturating_add(b.cpu_sum, thousandths(percent));
  // A wrap to 0 would make the queries take the minute for one without samples.
  if (b.cpu_count != std::numeric_limits<uint32_t>::max()) ++b.cpu_count;
}

Stats make_handle(std::optional<std::filesystem::path> path, uint64_t now_minute) {
  Stats s;
  s.sample = std::make_shared<SharedSample>();
  s.history = std::make_shared<SharedHistory>();
  if (path) s.history->history = load_history(*path, now_minute);
  return s;
}

std::optional<std::filesystem::path> history_path(std::string_view app_dir) {
  // An empty APPDATA counts as unset: joined, it would put the file under the working
  // directory.
  const char* appdata = std::getenv("APPDATA");
  if (appdata == nullptr || *appdata == '\0') return std::nullopt;
  return std::filesystem::path(appdata) / std::filesystem::path(app_dir) / "power-history.csv";
}

Stats spawn_with_clock(std::optional<std::filesystem::path> path, MinuteClock minute_clock) {
  // The history is loaded before the thread exists, so make_handle can fill it without the lock.
  Stats s = make_handle(std::move(path), minute_clock());
  try {
    std::thread(run_sampler, s.sample, s.history, minute_clock).detach();
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
  return s;
}

}  // namespace detail

Stats spawn(std::optional<std::filesystem::path> path) {
  return detail::spawn_with_clock(std::move(path), detail::current_minute);
}

Stats start(std::string_view app_dir) { return spawn(detail::history_path(app_dir)); }

}  // namespace ui_components::stats
