#pragma once
// Parsing and running a command line against a command tree.
//
//   run(args, root)     resolve the subcommand path, read flags and positional arguments,
//                       validate them and run the chosen handler. Success also after printing
//                       help for "--help"/"-h" right after the path.
//   execute(args, root) the same as run.
//   parse(args, root)   the same steps without running anything; HelpShown after help.
//
// args never include the program name. The steps are public so each can be used on its own;
// they run in the order declared here and the first error ends them.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "command/command.h"
#include "command/error.h"

namespace command {

Outcome<void> run(std::span<const std::string> args, const Command& root);
Outcome<void> execute(std::span<const std::string> args, const Command& root);
Outcome<ParsedCommand> parse(std::span<const std::string> args, const Command& root);

struct ResolvedPath {
  const Command* command = nullptr;  // points into the root given to resolve_path
  std::vector<std::string> path;
  std::size_t consumed = 0;          // arguments taken by the path
};
// Walks subcommands while the next argument does not begin with "-".
Outcome<ResolvedPath> resolve_path(std::span<const std::string> args, const Command& root);

// A group with subcommands cannot be the chosen command.
Outcome<void> require_subcommand(const Command& cmd);

struct FlagsAndArgs {
  FlagMap flags;
  std::vector<std::string> positional;
};
// Reads the arguments after the path: the simple mode, or the multi-value mode when any flag
// of cmd has `multiple` set.
Outcome<FlagsAndArgs> parse_flags(const Command& cmd, std::span<const std::string> args);

// Unknown flags, then missing required flags (which prints the command's help first).
Outcome<void> validate_flags(const Command& cmd, const FlagMap& flags);

Outcome<void> check_positional_count(const Command& cmd, std::size_t given);

// Copies each flag's values between its short and long name, so the handler can read a flag
// under either. When both forms were given, the short form's values win.
void mirror_flag_aliases(const Command& cmd, FlagMap& flags);

}  // namespace command
