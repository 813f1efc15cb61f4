#pragma once
// Command trees shared by the parse tests.

#include <memory>
#include <string>
#include <vector>

#include "command/command.h"

namespace command::testing {

inline FlagMeta value_flag(std::string name, std::string short_name, bool required = false) {
  return FlagMeta{std::move(name), std::move(short_name), "", required, false, false, ""};
}
inline FlagMeta bool_flag(std::string name, std::string short_name) {
  return FlagMeta{std::move(name), std::move(short_name), "", false, true, false, ""};
}
inline FlagMeta multi_flag(std::string name, std::string short_name) {
  return FlagMeta{std::move(name), std::move(short_name), "", false, false, true, ""};
}

// app
//   deploy to production  <target> [-t --target value] [-f --force]
//   remote
//     add <a> <b>
//     list
//   empty                  (a group without subcommands)
inline Command group_tree() {
  Command deploy = Command::handler("deploy to production", "Deploy the build", RunFn{})
                       .flag(value_flag("target", "t"))
                       .flag(bool_flag("force", "f"))
                       .with_args(1);
  Command remote = Command::parent("remote", "Remotes")
                       .subcommand(Command::handler("add", "Add one", RunFn{}).with_args(2))
                       .subcommand(Command::handler("list", "List them", RunFn{}));
  return Command::parent("app", "The app", {deploy, remote, Command::parent("empty", "Nothing")});
}

// tool [-n --number value] [-v --verbose] [--output value] [arg1] [arg2]
inline Command simple_tool() {
  return Command::handler("tool", "A tool", RunFn{})
      .flag(value_flag("number", "n"))
      .flag(bool_flag("verbose", "v"))
      .flag(value_flag("output", ""))
      .with_optional_args(0, 2);
}

// tags [-t --tags values...] [-a --all] with the given positional counts.
inline Command multi_tool(std::size_t required, std::size_t optional) {
  return Command::handler("tags", "Tagging", RunFn{})
      .flag(multi_flag("tags", "t"))
      .flag(bool_flag("all", "a"))
      .with_optional_args(required, optional);
}

// A handler that keeps undeclared dash arguments as positional ones.
class ExtraArgsHandler : public CommandHandler {
 public:
  std::vector<FlagMeta> flags() const override { return {value_flag("level", "l")}; }
  std::vector<PositionalMeta> positional_args() const override { return {}; }
  std::size_t num_positional_args() const override { return 1; }
  std::size_t num_optional_args() const override { return 0; }
  bool allows_extra_args() const override { return true; }
  base::Status run(const FlagMap&, const Args&) const override { return {}; }
};

inline Command extra_tool() {
  return Command::handler("passthru", "Passes arguments on", std::make_shared<ExtraArgsHandler>());
}

}  // namespace command::testing
