#pragma once
// Perf spans: the time between start and finish, as one record with the message "perf span".
//
//   LOGLIB_PERF_SPAN(span, loglib::LogLevel::Debug, "load grammar");   // finishes at scope end
//
// Whether the span writes anything is decided when it starts (the threshold is not read again).

#include <chrono>
#include <cstdint>
#include <string_view>

#include "loglib/level.h"

namespace loglib {

struct PerfSpan {
  bool enabled = false;
  LogLevel level = LogLevel::Info;
  // Borrowed from the call site: string literals and __FILE__, which live as long as the program.
  std::string_view name;
  std::string_view module;
  std::string_view function;
  std::string_view file;
  std::uint32_t line = 0;
  std::chrono::steady_clock::time_point start;
};

PerfSpan perf_span_start(LogLevel level, std::string_view name, std::string_view module,
                         std::string_view function, std::string_view file, std::uint32_t line);
// Emits the span's record when it is enabled.
void perf_span_finish(const PerfSpan& span);
// The record line of a span that took elapsed, with a given timestamp and thread label.
std::string format_perf_record_at(std::int64_t timestamp_ms, std::string_view thread, const PerfSpan& span,
                                  std::chrono::nanoseconds elapsed);

// Finishes its span when it goes out of scope.
class ScopedPerfSpan {
 public:
  explicit ScopedPerfSpan(PerfSpan span) : span_(span) {}
  ScopedPerfSpan(const ScopedPerfSpan&) = delete;
  ScopedPerfSpan& operator=(const ScopedPerfSpan&) = delete;
  ~ScopedPerfSpan() { perf_span_finish(span_); }

 private:
  PerfSpan span_;
};

}  // namespace loglib
