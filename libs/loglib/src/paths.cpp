/*
 * Builds and recognises the names of log files and computes the retention cutoff.
 * current_log_path() makes prefix-logs-date.jsonl, rotated_log_path() adds a time and if needed a
 * number, and is_own_log_name() tests for these same shapes, so a change to one must be carried
 * into the others. The clock and the prefix come from a WriterContext, which lets a caller supply
 * its own.
 */
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/utf8.h"
#include "local_time.h"
#include "loglib/writer.h"

namespace loglib {

namespace detail {

std::string format_local(std::chrono::system_clock::time_point t, const char* format) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  if (!localtime_r(&secs, &tm)) return "0000-00-00";
  char buf[64];
  // strftime returns the length without the terminator, or 0 when the text does not fit, which
  // gives an empty string.
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace detail

LogConfig LogConfig::with_dir(std::string d) const {
  LogConfig c = *this;
  c.dir = std::move(d);
  // writer_loop() tests file before dir, so a file left set here would win over the new directory.
  c.file.reset();
  return c;
}

LogConfig LogConfig::with_file(std::string f) const {
  LogConfig c = *this;
  c.file = std::move(f);
  c.dir.reset();
  return c;
}

std::string program_stem() {
  // The kernel separates the arguments with NUL bytes, so reading up to the first one gives the
  // program as it was invoked; "/usr/bin/app.bin" then yields "app".
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first, '\0') || first.empty()) return "unknown";
  const std::string stem = std::filesystem::path(first).stem().string();
  if (stem.empty() || !base::utf8_is_valid(stem)) return "unknown";
  return stem;
}

WriterContext default_writer_context() {
  return WriterContext{[] { return std::chrono::system_clock::now(); }, program_stem()};
}

std::string current_log_path(const LogConfig& config) {
  return current_log_path(config, default_writer_context());
}

// Creates the directory as a side effect. A failure is ignored here and shows up when the file is
// opened.
std::string current_log_path(const LogConfig& config, const WriterContext& ctx) {
  const std::string dir = config.dir.value_or("");
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir + "/" + ctx.prefix + "-logs-" + detail::local_date(ctx.now()) + ".jsonl";
}

std::string rotated_log_path(const std::string& path, std::chrono::system_clock::time_point now) {
  std::string base = path;
  constexpr std::string_view ext = ".jsonl";
  // The extension is taken off so the time can go before it: a.jsonl at 13:04:05 becomes
  // a-T13-04-05.jsonl, or a-T13-04-05-1.jsonl if that name is taken.
  if (base.size() >= ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0) {
    base.resize(base.size() - ext.size());
  }
  base += detail::format_local(now, "-T%H-%M-%S");
  // Two rotations within one second would otherwise give the same name, and the rename would
  // silently replace the earlier rotated file.
  std::string candidate = base + ".jsonl";
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  for (unsigned n = 1; ::lstat(candidate.c_str(), &st) == 0; ++n) {
    candidate = base + "-" + std::to_string(n) + ".jsonl";
  }
  return candidate;
}

namespace {

bool digits(std::string_view s, std::size_t pos, std::size_t n) {
  // A string that is too short gives false, not a read past its end.
  if (pos + n > s.size()) return false;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

}  // namespace

bool is_own_log_name(std::string_view name, std::string_view prefix) {
  const std::string head = std::string(prefix) + "-logs-";
  if (name.substr(0, head.size()) != head) return false;
  std::string_view rest = name.substr(head.size());
  // YYYY-MM-DD
  if (!digits(rest, 0, 4) || rest.size() < 10 || rest[4] != '-' || !digits(rest, 5, 2) ||
      rest[7] != '-' || !digits(rest, 8, 2)) {
    return false;
  }
  rest.remove_prefix(10);
  // optional -THH-MM-SS and then an optional -N
  if (rest.substr(0, 2) == "-T") {
    // "-T13-04-05" is ten characters long, with its digits at 2, 5 and 8.
    if (!digits(rest, 2, 2) || rest.size() < 10 || rest[4] != '-' || !digits(rest, 5, 2) ||
        rest[7] != '-' || !digits(rest, 8, 2)) {
      return false;
    }
    rest.remove_prefix(10);
    if (!rest.empty() && rest[0] == '-') {
      std::size_t n = 1;
      while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n]))) ++n;
      // n still at 1 means that no digit followed the hyphen, so "-T13-04-05-.jsonl" is refused.
      if (n == 1) return false;
      rest.remove_prefix(n);
    }
  }
  return rest == ".jsonl";
}

std::chrono::system_clock::time_point retention_cutoff(std::chrono::system_clock::time_point now,
                                                       std::uint64_t days) {
  using namespace std::chrono;
  using Tp = system_clock::time_point;
  using Rep = system_clock::rep;
  // Unsigned tick arithmetic: the distance from the earliest time point to now always fits,
  // even where the signed difference would overflow.
  const std::uint64_t span = static_cast<std::uint64_t>(now.time_since_epoch().count()) -
                             static_cast<std::uint64_t>(Tp::min().time_since_epoch().count());
  const std::uint64_t ticks_per_day =
      static_cast<std::uint64_t>(duration_cast<system_clock::duration>(hours(24)).count());
  // Dividing avoids the product days * ticks_per_day, which could wrap for a huge setting. The
  // result stops at the earliest time point, before which no file can be dated.
  if (days > span / ticks_per_day) return Tp::min();
  const std::uint64_t back = days * ticks_per_day;
  // The unsigned subtraction wraps modulo 2^64, and the cast back gives the right signed count
  // even for times before the epoch.
  const auto ticks = static_cast<Rep>(static_cast<std::uint64_t>(now.time_since_epoch().count()) - back);
  return Tp(system_clock::duration(ticks));
}

}  // namespace loglib
