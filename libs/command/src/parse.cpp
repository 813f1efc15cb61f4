/*
 * Turns raw arguments into a chosen command with checked input, and runs it. prepare drives the
 * steps: walk the tree, answer a help request, read the flags, validate them, count the positional
 * arguments and mirror flag names. parse returns what these steps produced, while run goes on to
 * call the handler. The resolved command is a pointer into root, so root must outlive it.
 */
#include "command/parse.h"

#include <utility>

#include "base/try.h"
#include "command/help.h"

namespace command {
namespace {

bool begins_with_dash(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

}  // namespace

// Walks down one subcommand per argument and stops at a flag or at a command without subcommands,
// leaving the rest for parse_flags. An argument that names no subcommand of a group is an error,
// and so is an empty one, since keys are never empty.
Outcome<ResolvedPath> resolve_path(std::span<const std::string> args, const Command& root) {
  ResolvedPath out;
  out.command = &root;
  while (out.consumed < args.size() && !begins_with_dash(args[out.consumed])) {
    const Command::Parent* group = out.command->as_parent();
    if (!group || group->subcommands.empty()) break;
    const std::string& arg = args[out.consumed];
    const Command* next = out.command->find_subcommand(arg);
    if (!next) return UnknownSubcommand{arg, group->name, out.command->subcommand_names()};
    out.command = next;
    out.path.push_back(arg);
    ++out.consumed;
  }
  return out;
}

Outcome<void> require_subcommand(const Command& cmd) {
  const Command::Parent* group = cmd.as_parent();
  if (group && !group->subcommands.empty()) {
    return MissingSubcommand{group->name, cmd.subcommand_names()};
  }
  return {};
}

// Unknown flags are reported before missing ones. Only the first missing flag, in declaration
// order, goes into the error, and the help is printed before returning it.
Outcome<void> validate_flags(const Command& cmd, const FlagMap& flags) {
  const std::vector<FlagMeta> declared = cmd.flags();
  for (const auto& [key, values] : flags) {
    if (!find_flag(declared, key)) return UnknownFlag{key, cmd.name(), cmd.flag_names()};
  }
  const std::vector<FlagMeta> missing = cmd.missing_required_flags(flags);
  if (!missing.empty()) {
    print_help(cmd);
    const FlagMeta& f = missing.front();
    return MissingRequiredFlag{f.name, f.short_name, f.description, cmd.name()};
  }
  return {};
}

Outcome<void> check_positional_count(const Command& cmd, std::size_t given) {
  const std::size_t required = cmd.num_positional_args();
  const std::size_t optional = cmd.num_optional_args();
  bool fits;
  if (cmd.is_parent()) {
    fits = given == 0;
  } else if (cmd.allows_extra_args()) {
    fits = given >= required;
  } else {
    // Written as two comparisons so huge declared counts cannot wrap around.
    fits = given >= required && given - required <= optional;
  }
  if (!fits) return WrongArgumentCount{cmd.name(), required, given};
  return {};
}

// For a flag number with short name n, input -n 3 leaves {"3"} under both keys. If both spellings
// were given, the short one's values replace the long one's.
void mirror_flag_aliases(const Command& cmd, FlagMap& flags) {
  for (const FlagMeta& f : cmd.flags()) {
    if (auto it = flags.find(f.short_name); it != flags.end()) {
      std::vector<std::string> values = it->second;
      flags[f.name] = std::move(values);
    }
    if (auto it = flags.find(f.name); it != flags.end()) {
      std::vector<std::string> values = it->second;
      flags[f.short_name] = std::move(values);
    }
  }
}

namespace {

// Steps shared by parse and run; on success the chosen command and what was read for it.
struct Prepared {
  const Command* command = nullptr;
  ParsedCommand parsed;
};

Outcome<Prepared> prepare(std::span<const std::string> args, const Command& root) {
  const ResolvedPath at = BASE_TRY(resolve_path(args, root));
  const Command& cmd = *at.command;
  const std::span<const std::string> rest = args.subspan(at.consumed);

  // Tested before require_subcommand so that a group can show its help without a subcommand. Only
  // the argument right after the path counts; a later --help is left to parse_flags.
  if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
    print_help(cmd);
    return HelpShown{};
  }
  BASE_TRY(require_subcommand(cmd));

  FlagsAndArgs got = BASE_TRY(parse_flags(cmd, rest));

  BASE_TRY(validate_flags(cmd, got.flags));
  BASE_TRY(check_positional_count(cmd, got.positional.size()));
  mirror_flag_aliases(cmd, got.flags);

  return Prepared{&cmd, ParsedCommand{at.path, std::move(got.positional), std::move(got.flags)}};
}

}  // namespace

Outcome<ParsedCommand> parse(std::span<const std::string> args, const Command& root) {
  return prepare(args, root).transform(&Prepared::parsed);
}

Outcome<void> run(std::span<const std::string> args, const Command& root) {
  Outcome<Prepared> p = prepare(args, root);
  if (!p) {
    // parse hands HelpShown to its caller as an error, but here showing the help is a successful
    // run.
    if (std::holds_alternative<HelpShown>(p.error())) return {};
    return p.error();
  }
  const Prepared& ready = p.value();
  base::Status status = ready.command->run(ready.parsed.flags, ready.parsed.positional);
  if (!status) return HandlerFailed{status.error()};
  return {};
}

Outcome<void> execute(std::span<const std::string> args, const Command& root) {
  return run(args, root);
}

}  // namespace command
