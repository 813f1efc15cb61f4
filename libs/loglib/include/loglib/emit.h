#pragma once

#include <string_view>

namespace loglib {

// Hands one serialised record line on: to the installed log file writer, or, without one,
// to standard error as "{line}\n". When the writer has ended the line is reported on standard
// error as "failed to send log message: sending on a closed channel, Original log: {line}".
void emit_line(std::string_view line);

}  // namespace loglib
