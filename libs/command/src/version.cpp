/*
 * Answers a lone version request. The line is built whole, written by length in a single call and
 * flushed, so it is not left in the buffer when the caller exits.
 */
#include "command/version.h"

#include <cstdio>
#include <string>

namespace command {

bool print_version_if_asked(std::span<const std::string> args, std::string_view program,
                            std::string_view version) {
  if (args.size() != 1) return false;
  const std::string& arg = args[0];
  if (arg != "--version" && arg != "-V" && arg != "-v") return false;
  std::string line;
  line.append(program);
  line += ' ';
  line.append(version);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace command
