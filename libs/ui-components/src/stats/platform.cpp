// Linux readings for the sampler: getrusage stands in for the process times, /proc/self/statm
// for the resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "stats_internal.h"

namespace ui_components::stats::detail {

std::optional<double> process_cpu_seconds() {
  struct rusage ru {};
  if (::getrusage(RUSAGE_SELF, &ru) != 0) return std::nullopt;
  auto seconds = [](const struct timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  // Both times cover all threads of the process, so busy threads on several cores can push the
  // sampler's percentage above 100.
  return seconds(ru.ru_stime) + seconds(ru.ru_utime);
}

uint64_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "re");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  // The first two fields are the total and the resident size in pages; 2560 resident pages of 4096
  // bytes give 10485760.
  const int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  const long page = ::sysconf(_SC_PAGESIZE);
  // status_text leaves the resident size out at 0, so a failed reading is not shown as a size.
  if (got != 2 || page <= 0) return 0;
  return static_cast<uint64_t>(resident) * static_cast<uint64_t>(page);
}

uint64_t current_minute() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<uint64_t>(s) / 60;
}

}  // namespace ui_components::stats::detail
