#pragma once

#include <chrono>
#include <string>

namespace loglib::detail {

// t in the local time zone, written with a strftime format.
std::string format_local(std::chrono::system_clock::time_point t, const char* format);
// "%Y-%m-%d" of t.
inline std::string local_date(std::chrono::system_clock::time_point t) { return format_local(t, "%Y-%m-%d"); }

}  // namespace loglib::detail
