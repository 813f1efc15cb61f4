#pragma once
// Stop for broken internal invariants. The message is a fixed text (never formatted), so a
// report can be searched for. Not for bad input: bad input gets a Result error.

namespace base {

// Prints the message and a line feed to standard error, then aborts.
[[noreturn]] void fatal(const char* message);

}  // namespace base
