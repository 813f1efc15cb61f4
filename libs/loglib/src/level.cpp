/*
 * Converts log levels to and from their names and fixes the process's threshold from the LOG_LEVEL
 * environment variable. max_level() reads the variable on its first call through parse_level(),
 * which compares with level_name(), so both directions share one spelling.
 */
#include "loglib/level.h"

#include <cstdlib>
#include <string>

#include "base/utf8.h"

namespace loglib {

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Trace: return "trace";
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "info";
}

std::optional<LogLevel> parse_level(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string lower(text);
  for (char& c : lower) {
    // Folds ASCII letters only, so "WARN" matches "warn" whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (LogLevel l : {LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
    if (lower == level_name(l)) return l;
  }
  return std::nullopt;
}

namespace {

LogLevel read_threshold() {
  const char* env = std::getenv("LOG_LEVEL");
  if (!env || !base::utf8_is_valid(env)) return LogLevel::Info;
  return parse_level(env).value_or(LogLevel::Info);
}

}  // namespace

LogLevel max_level() {
  // A function-local static: initialised exactly once even when threads race to the first call.
  static const LogLevel threshold = read_threshold();
  return threshold;
}

}  // namespace loglib
