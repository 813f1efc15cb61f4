#pragma once
// One log record as one compact JSON line:
//   {"timestamp":1765640527000,"level":"info","thread":"main#1","module":"synhl::grammar",
//    "function":"make_parser","message":"grammar loaded","payload":{...}}
// Keys always in this order; no line feed at the end (the writer adds it).

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.h"
#include "loglib/level.h"

namespace loglib {

// The payload key of a logged expression: "&error.message()" -> "error.message",
// "a + b" -> "a_b", "x[0]" -> "x_0", "__init__" -> "init".
std::string payload_key(std::string_view expression);

// Milliseconds since the Unix epoch, UTC.
std::int64_t now_ms();

std::string format_record(LogLevel level, std::string_view thread, std::string_view module,
                          std::string_view function, std::string_view message, const json::Value& payload);
// The same with a given timestamp.
std::string format_record_at(std::int64_t timestamp_ms, LogLevel level, std::string_view thread,
                             std::string_view module, std::string_view function, std::string_view message,
                             const json::Value& payload);
// The line that stands in for a record whose payload could not be converted.
std::string serialization_failure_line(std::string_view message);

}  // namespace loglib
