#pragma once

#include <string_view>

namespace loglib::detail {

// Writes text to standard error in one piece, holding a process-wide lock, so lines of
// concurrent threads never interleave.
void print_stderr(std::string_view text);
// The same for line and a line feed, without copying the line.
void print_stderr_line(std::string_view line);

}  // namespace loglib::detail
