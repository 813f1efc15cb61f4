#pragma once
// Runs a program with an argument vector (never through a shell) and captures its output.
//
// The child gets standard input from /dev/null, no other inherited descriptors, and an
// environment without the variables that make git act on another repository (GIT_DIR,
// GIT_WORK_TREE, ...) and with GIT_TERMINAL_PROMPT=0, so a fetch that would ask for a
// password fails instead of waiting for an answer nobody gives. Both pipes are drained together,
// so a chatty child never blocks on a full pipe. A child still running at the time limit is
// killed and reported as failed.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace synhl::grammar {

struct ProcessOutput {
  int exit_code = -1;  // -1 when killed by a signal or the time limit
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Error (the reason, e.g. "No such file or directory") only when the program could not be
// started; a program that ran and failed gives its output and exit code.
base::Result<ProcessOutput> run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                        std::chrono::milliseconds time_limit);

// Standard error of a failed run for an error text: invalid UTF-8 replaced, white space
// trimmed, cut to 8 KiB (these texts travel into logs and events).
std::string failure_text(const ProcessOutput& out);

}  // namespace synhl::grammar
