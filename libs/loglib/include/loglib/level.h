#pragma once
// Log levels and the process-wide threshold.
//
//   max_level()        the threshold: read once from LOG_LEVEL on first use (default info)
//   parse_level(text)  "trace".."error", ASCII case ignored, nothing trimmed; none otherwise
//   level_name(level)  the name written in records

#include <cstdint>
#include <optional>
#include <string_view>

namespace loglib {

enum class LogLevel : std::uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

std::string_view level_name(LogLevel level);
std::optional<LogLevel> parse_level(std::string_view text);
// Initialised once, thread-safely, on the first call; later changes of LOG_LEVEL have no effect.
LogLevel max_level();
// The threshold test of a record: level at or above max_level().
inline bool level_enabled(LogLevel level) { return level >= max_level(); }

}  // namespace loglib
