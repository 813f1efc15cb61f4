// Whatever the statistics history file holds reads to the minutes of the last day and nothing
// else, never a crash: the buckets kept lie in the window and are in the file's own text form
// again when written, the queries over them stay within their bounds, and loading the file
// from disk (with its compaction) gives what the text gives. The first byte picks the current
// minute and the second the span asked for; the rest is the file.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "base/utf8.h"
#include "stats/stats_internal.h"

namespace {

namespace fs = std::filesystem;
using namespace ui_components::stats;

// The folder of this process's own; plain bytes, so the removal at exit outlives every object.
char g_dir[] = "/tmp/stats-history-fuzz-XXXXXX";

const fs::path& file() {
  static const fs::path path = [] {
    if (!::mkdtemp(g_dir)) base::fatal("stats_history_fuzz: no temporary folder");
    std::atexit([] { fs::remove_all(g_dir); });
    return fs::path(g_dir) / "power-history.csv";
  }();
  return path;
}

uint64_t pick(uint8_t b, const uint64_t (&values)[8]) { return values[b % 8]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Minutes near the seeds' stamps, the start of the epoch and the end of the range.
  const uint64_t now = pick(data[0], {28'000'000, 28'000'010, 28'001'440, 0, 1, 1440, UINT64_MAX, UINT64_MAX - 1});
  const uint64_t span = pick(data[1], {0, 1, 5, 60, 1439, 1440, 1441, UINT64_MAX});
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  const uint64_t cutoff = detail::minutes_before(now, kHistoryMinutes);
  detail::ParsedHistory parsed = detail::parse_history(text, cutoff, now);
  if (parsed.buckets.size() > parsed.lines) base::fatal("stats_history_fuzz: more buckets than lines");
  for (const MinuteBucket& b : parsed.buckets)
    if (b.minute < cutoff || b.minute > now) base::fatal("stats_history_fuzz: a minute outside the day kept");
  if (detail::parse_history(csv_line(parsed.buckets), cutoff, now).buckets != parsed.buckets)
    base::fatal("stats_history_fuzz: the written history reads back otherwise");

  StatsHistory history;
  history.buckets = parsed.buckets;
  const auto cpu = detail::cpu_history_at(history, span, now);
  if (cpu.size() > std::min<uint64_t>(span, kHistoryMinutes) + 1) base::fatal("stats_history_fuzz: too many values");
  for (float v : cpu)
    if (!std::isfinite(v) || v < 0) base::fatal("stats_history_fuzz: a value that is no percentage");
  if (auto s = detail::summary_at(history, span, now)) {
    if (!std::isfinite(s->cpu) || s->cpu < 0 || (s->power && (!std::isfinite(*s->power) || *s->power < 0)))
      base::fatal("stats_history_fuzz: an average that is no number");
  }

  // From disk: only UTF-8 text is taken; a long file is compacted to the lines it keeps.
  std::ofstream(file(), std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  const StatsHistory loaded = detail::load_history(file(), now);
  const auto expected = base::utf8_is_valid(text) ? parsed.buckets : std::deque<MinuteBucket>{};
  if (loaded.buckets != expected) base::fatal("stats_history_fuzz: the file loads otherwise than its text reads");
  if (detail::load_history(file(), now).buckets != expected) base::fatal("stats_history_fuzz: compaction lost minutes");
  return 0;
}
