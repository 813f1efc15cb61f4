// command-demo: a two-level command tree.
//
//   command-demo --help                  the root's help
//   command-demo remote add origin URL   runs a handler
//   command-demo remote --help           a group's help
//   command-demo --version
//
// Errors are worded here, by the caller: the library only reports what went wrong.

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "command/command.h"
#include "command/parse.h"
#include "command/version.h"

namespace {

// The separator goes in front of an item once there is already output, so {"add", "remove"}
// becomes "add, remove" and an empty list gives an empty string.
std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// std::visit picks the overload for the alternative held. It needs a callable for every
// alternative, so a new error kind with no matching overload fails to compile here instead of
// going unreported.
std::string describe(const command::CommandError& error) {
  struct Visitor {
    std::string operator()(const command::UnknownFlag& e) const {
      return "unknown flag '" + e.flag + "' for " + e.command + " (known: " + join(e.known) + ")";
    }
    std::string operator()(const command::MissingSubcommand& e) const {
      return e.command + " needs a subcommand: " + join(e.available);
    }
    std::string operator()(const command::UnknownSubcommand& e) const {
      return "unknown subcommand '" + e.given + "' for " + e.command + " (one of: " + join(e.available) + ")";
    }
    std::string operator()(const command::WrongArgumentCount& e) const {
      return e.command + " expects " + std::to_string(e.expected) + " argument(s), got " +
             std::to_string(e.found);
    }
    std::string operator()(const command::InvalidFlag& e) const { return e.argument + ": " + e.message; }
    std::string operator()(const command::MissingRequiredFlag& e) const {
      return "missing required flag --" + e.name + " for " + e.command;
    }
    std::string operator()(const command::HandlerFailed& e) const { return e.message; }
    std::string operator()(const command::HelpShown&) const { return ""; }
  };
  return std::visit(Visitor{}, error);
}

// Leaves are built first and then nested: `add` and `remove` go under the remote group, while
// `status` sits directly under the root. The handlers capture nothing and work only from the flags
// and arguments passed to them.
command::Command build_tree() {
  using command::Command;
  using command::FlagMeta;

  // The handler reads args[0] and args[1] without checking the size, so it depends on the count
  // given to with_args below. Change the two together.
  Command add = Command::handler(
                    "add", "Add a remote",
                    [](const command::FlagMap& flags, const command::Args& args) -> base::Status {
                      // Only the presence of the key matters; whatever values are stored under it
                      // are ignored.
                      const bool fetch = flags.contains("fetch");
                      std::printf("added %s -> %s%s\n", args[0].c_str(), args[1].c_str(),
                                  fetch ? " (fetched)" : "");
                      return {};
                    })
                    .flag(FlagMeta{"fetch", "f", "Fetch right away", false, true, false, ""})
                    .with_args(2);
  Command remove = Command::handler("remove", "Remove a remote",
                                    [](const command::FlagMap&, const command::Args& args) -> base::Status {
                                      // The refusal is returned as a failed Status before the
                                      // printf, so "removed origin" is never printed.
                                      if (args[0] == "origin") return base::Err("origin cannot be removed");
                                      std::printf("removed %s\n", args[0].c_str());
                                      return {};
                                    })
                       .with_args(1);
  Command status = Command::handler("status", "Show the state",
                                    [](const command::FlagMap& flags, const command::Args&) -> base::Status {
                                      // The flag may be absent or present with an empty value
                                      // list. Both are ruled out before the first value is read,
                                      // and both fall back to "text". The value is printed as
                                      // given, without being compared with the formats named in
                                      // the flag's hint.
                                      auto it = flags.find("format");
                                      std::printf("all clean (%s)\n",
                                                  it != flags.end() && !it->second.empty()
                                                      ? it->second[0].c_str()
                                                      : "text");
                                      return {};
                                    })
                       .flag(FlagMeta{"format", "o", "Output format", false, false, false, "<text|json>"});
  return Command::parent("command-demo", "A demonstration of the command library",
                         {Command::parent("remote", "Manage remotes", {add, remove}), status});
}

}  // namespace

int main(int argc, char** argv) {
  // Starts after the program name, so "command-demo remote add" yields {"remote", "add"}.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A version request is answered before the tree is built and ends with status 0.
  if (command::print_version_if_asked(args, "command-demo", "0.3.0")) return 0;
  const command::Command root = build_tree();
  command::Outcome<void> result = command::run(args, root);
  // error() is read only in this branch, where the outcome holds one. The text goes to standard
  // error, apart from what the handlers print on standard output, and each failure that reaches
  // this point exits with status 2, whatever its kind.
  if (!result) {
    std::fprintf(stderr, "error: %s\n", describe(result.error()).c_str());
    return 2;
  }
  return 0;
}
