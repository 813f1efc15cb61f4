#pragma once
// The help printer. Widths are counted in bytes; titles are underlined with ANSI sequences.

#include <string>
#include <string_view>

#include "command/command.h"

namespace command {

// ESC "[4m" text ESC "[0m".
std::string underline(std::string_view text);
// The help of cmd, each line ending with a line feed.
std::string help_text(const Command& cmd);
// help_text(cmd) on standard output.
void print_help(const Command& cmd);

}  // namespace command
