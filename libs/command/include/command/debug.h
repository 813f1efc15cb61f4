#pragma once
// Debug forms, for logs and test failure messages:
//   Command::Parent { name: "x", description: "y", subcommands: [...] }
//   Command::Handler { name: "x", description: "y", flags: [...], num_positional_args: 0, run: <handler> }
//   FlagMeta { name: "verbose", short_name: "v", ... }

#include <iosfwd>
#include <string>

#include "command/command.h"
#include "command/error.h"

namespace command {

std::string debug_string(const Command& cmd);
std::string debug_string(const FlagMeta& flag);
std::string debug_string(const CommandError& error);

std::ostream& operator<<(std::ostream& os, const Command& cmd);
std::ostream& operator<<(std::ostream& os, const FlagMeta& flag);
std::ostream& operator<<(std::ostream& os, const CommandError& error);

}  // namespace command
