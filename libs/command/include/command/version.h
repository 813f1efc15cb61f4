#pragma once

#include <span>
#include <string>
#include <string_view>

namespace command {

// When args (without the program path) is exactly one of "--version", "-V" or "-v", writes
// "{program} {version}\n" on standard output and returns true; otherwise writes nothing and
// returns false. Case matters and nothing is trimmed.
bool print_version_if_asked(std::span<const std::string> args, std::string_view program,
                            std::string_view version);

}  // namespace command
