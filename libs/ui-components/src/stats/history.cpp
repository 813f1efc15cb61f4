// The minute history: the file's text format, loading and compacting it, appending finished
// minutes, and the queries over the queue.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

#include "base/file.h"
#include "base/numtext.h"
#include "base/utf8.h"
#include "stats_internal.h"

namespace ui_components::stats {
namespace detail {
namespace {

std::optional<MinuteBucket> parse_line(std::string_view line) {
  uint64_t v[5];
  size_t field = 0, start = 0;
  while (field < 5) {
    const size_t comma = line.find(',', start);
    const std::string_view text = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
    const auto n = base::parse_int<uint64_t>(text);  // "+" allowed; "-", spaces, empty and > u64 rejected
    if (!n) return std::nullopt;
    v[field++] = *n;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (field < 5) return std::nullopt;
  // Counts keep their low 32 bits, as they are stored.
  return MinuteBucket{v[0], v[1], v[2], static_cast<uint32_t>(v[3]), static_cast<uint32_t>(v[4])};
}

void append_bucket(std::string& out, const MinuteBucket& b) {
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, "%llu,%llu,%llu,%u,%u\n", static_cast<unsigned long long>(b.minute),
                              static_cast<unsigned long long>(b.cpu_sum), static_cast<unsigned long long>(b.power_sum),
                              static_cast<unsigned>(b.cpu_count), static_cast<unsigned>(b.power_count));
  out.append(buf, static_cast<size_t>(n));
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t w = ::write(fd, text.data(), text.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    text.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

float average(uint64_t sum, uint64_t count) {
  return static_cast<float>(sum) / static_cast<float>(count) / 1000.0f;
}

}  // namespace

uint64_t minutes_before(uint64_t now, uint64_t span) { return now > span ? now - span : 0; }

ParsedHistory parse_history(std::string_view text, uint64_t cutoff, uint64_t now_minute) {
  ParsedHistory out;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++out.lines;
    const auto bucket = parse_line(line);
    // A minute after now can only be a damaged or foreign line; kept, it would sit at the back
    // of the queue and stretch every gap up to it.
    if (bucket && bucket->minute >= cutoff && bucket->minute <= now_minute) out.buckets.push_back(*bucket);
  }
  return out;
}

std::optional<HistoryText> read_history_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  // A file left to grow for years is read from its tail only; the lines in front of it are
  // older than a day anyway, and compaction then shrinks the file.
  const bool capped = size > kMaxHistoryRead;
  if (capped) in.seekg(static_cast<std::streamoff>(size - kMaxHistoryRead));
  std::string text(capped ? kMaxHistoryRead : size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  if (capped) {  // drop the line the cut went through
    const size_t lf = text.find('\n');
    text.erase(0, lf == std::string::npos ? text.size() : lf + 1);
  }
  if (!base::utf8_is_valid(text)) return std::nullopt;
  return HistoryText{std::move(text), capped};
}

StatsHistory load_history(const std::filesystem::path& path, uint64_t now_minute) {
  StatsHistory history;
  history.path = path;
  const auto text = read_history_text(path);
  if (!text) return history;
  ParsedHistory parsed = parse_history(text->text, minutes_before(now_minute, kHistoryMinutes), now_minute);
  if (parsed.lines >= kCompactLines || text->capped) (void)replace_text(path, csv_line(parsed.buckets));
  history.buckets = std::move(parsed.buckets);
  history.last_is_in_file = !history.buckets.empty();
  return history;
}

bool append_text(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, text);
  ::close(fd);
  return ok;
}

bool replace_text(const std::filesystem::path& path, std::string_view text) {
  // A crash or a full disk halfway through leaves the old file whole.
  return base::replace_file(path.string(), text) == 0;
}

std::vector<float> cpu_history_at(const StatsHistory& history, uint64_t minutes, uint64_t now_minute) {
  const uint64_t cutoff = minutes_before(now_minute, minutes);
  // Values cover at most the window's minutes (and the queue never holds more than a day), so
  // odd minutes in the queue can never make the list grow without bound.
  const size_t limit = static_cast<size_t>(std::min(minutes, kHistoryMinutes)) + 1;
  std::vector<float> out;
  std::optional<uint64_t> previous;
  for (const MinuteBucket& b : history.buckets) {
    if (b.minute < cutoff || b.minute > now_minute) continue;
    if (previous && b.minute > *previous + 1) {
      for (uint64_t m = *previous + 1; m < b.minute && out.size() < limit; ++m) out.push_back(0.0f);
    }
    if (out.size() >= limit) break;
    out.push_back(b.cpu_count == 0 ? 0.0f : average(b.cpu_sum, b.cpu_count));
    previous = b.minute;
  }
  return out;
}

std::optional<StatsSummary> summary_at(const StatsHistory& history, uint64_t minutes, uint64_t now_minute) {
  const uint64_t cutoff = minutes_before(now_minute, minutes);
  // Sums saturate: values read from a file may lie anywhere in 64 bits.
  uint64_t cpu_sum = 0, cpu_count = 0, power_sum = 0, power_count = 0;
  for (const MinuteBucket& b : history.buckets) {
    if (b.minute < cutoff || b.minute > now_minute) continue;
    cpu_sum = saturating_add(cpu_sum, b.cpu_sum);
    cpu_count = saturating_add(cpu_count, b.cpu_count);
    power_sum = saturating_add(power_sum, b.power_sum);
    power_count = saturating_add(power_count, b.power_count);
  }
  if (cpu_count == 0) return std::nullopt;
  StatsSummary s;
  s.cpu = average(cpu_sum, cpu_count);
  if (power_count != 0) s.power = average(power_sum, power_count);
  return s;
}

}  // namespace detail

std::string csv_line(const std::deque<MinuteBucket>& buckets) {
  std::string out;
  for (const MinuteBucket& b : buckets) detail::append_bucket(out, b);
  return out;
}

std::vector<float> cpu_history(const Stats& stats, uint64_t minutes) {
  const uint64_t now = detail::current_minute();
  std::lock_guard lock(stats.history->mutex);
  return detail::cpu_history_at(stats.history->history, minutes, now);
}

std::optional<StatsSummary> summary(const Stats& stats, uint64_t minutes) {
  const uint64_t now = detail::current_minute();
  std::lock_guard lock(stats.history->mutex);
  return detail::summary_at(stats.history->history, minutes, now);
}

}  // namespace ui_components::stats
