#include <string>
#include <vector>

#include "command/version.h"

namespace {
constexpr const char* kProgram = "quarndesk";
constexpr const char* kVersion = "0.3.0";
}  // namespace

int main(int argc, char** argv) {
  // The version switch comes before anything touches HOME, the accounts file or a display.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (command::print_version_if_asked(args, kProgram, kVersion)) return 0;
  // The window, the application state and the sign-in are not wired up yet.
  return 0;
}
