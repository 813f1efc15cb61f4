#pragma once
// The command tree: groups of subcommands (Parent) and runnable commands (Handler).
//
//   Command::parent(name, description, subcommands)   a group; runs nothing
//   Command::handler(name, description, run_fn)        a runnable command
//   cmd.flag(meta) / cmd.with_args(n) / cmd.subcommand(sub)   builders; return the new command
//   cmd.key()            first White_Space-separated word of the name; stops the program when
//                        the name has no word (a programming error)
//   cmd.find_flag(text)  first flag whose long or short name equals text
//
// Commands are values; a Handler shares its CommandHandler. Parsing lives in command/parse.h,
// the help printer in command/help.h.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/result.h"

namespace command {

// One declared flag.
struct FlagMeta {
  std::string name;         // long name, matched without dashes
  std::string short_name;   // may be empty: then the flag has no short form
  std::string description;
  bool required = false;
  bool is_bool = false;     // takes no value
  bool multiple = false;    // takes every following value (switches the whole command's parsing mode)
  std::string type_hint;    // shown in the help's value column; may be empty

  bool operator==(const FlagMeta&) const = default;
};

// One positional argument, as the help printer shows it.
struct PositionalMeta {
  std::string name;
  std::string description;

  bool operator==(const PositionalMeta&) const = default;
};

// Flag as typed (without dashes) -> the values that came with it (empty for a bare flag).
using FlagMap = std::unordered_map<std::string, std::vector<std::string>>;
using Args = std::vector<std::string>;

// What a runnable command supplies.
class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  virtual std::vector<FlagMeta> flags() const = 0;
  virtual std::vector<PositionalMeta> positional_args() const = 0;  // for help only
  virtual std::size_t num_positional_args() const = 0;              // required count
  virtual std::size_t num_optional_args() const = 0;                // allowed after the required ones
  // True: no upper bound on positional arguments, and (simple mode) an undeclared dash
  // argument is kept as a positional argument.
  virtual bool allows_extra_args() const = 0;
  virtual base::Status run(const FlagMap& flags, const Args& positional) const = 0;
};

using RunFn = std::function<base::Status(const FlagMap&, const Args&)>;

// The library's own handler: plain fields behind the interface.
class FnHandler : public CommandHandler {
 public:
  std::vector<FlagMeta> flag_list;
  std::vector<PositionalMeta> positional;
  std::shared_ptr<const RunFn> run_fn;  // never null once built by the factories below
  std::size_t required = 0;
  std::size_t optional = 0;

  // No flags, no descriptors, both counts 0, a run that does nothing and succeeds.
  static FnHandler default_handler();
  // A handler that runs fn; no flags, no descriptors, both counts 0.
  static FnHandler from_fn(RunFn fn);
  // A snapshot of another handler's flags, descriptors and counts whose run forwards to it.
  static FnHandler from_handler(std::shared_ptr<const CommandHandler> handler);

  std::vector<FlagMeta> flags() const override { return flag_list; }
  std::vector<PositionalMeta> positional_args() const override { return positional; }
  std::size_t num_positional_args() const override { return required; }
  std::size_t num_optional_args() const override { return optional; }
  bool allows_extra_args() const override { return false; }
  base::Status run(const FlagMap& flags, const Args& positional_values) const override;
};

class Command {
 public:
  struct Parent {
    std::string name;
    std::string description;
    std::vector<Command> subcommands;
  };
  struct Handler {
    std::string name;
    std::string description;
    std::shared_ptr<const CommandHandler> handler;  // never null
  };

  static Command parent(std::string name, std::string description,
                        std::vector<Command> subcommands = {});
  // A null handler is replaced by FnHandler::default_handler().
  static Command handler(std::string name, std::string description,
                         std::shared_ptr<const CommandHandler> handler);
  static Command handler(std::string name, std::string description, RunFn run);

  bool is_parent() const { return std::holds_alternative<Parent>(v_); }
  const Parent* as_parent() const { return std::get_if<Parent>(&v_); }
  const Handler* as_handler() const { return std::get_if<Handler>(&v_); }

  const std::string& name() const;
  const std::string& description() const;

  // Builders: each returns the new command and leaves this one as it was.
  // A Parent gets sub appended; a Handler becomes a Parent (same name and description, its
  // handler dropped) whose only subcommand is sub.
  Command subcommand(Command sub) const;
  // A Handler gets the flag appended (through a FnHandler snapshot); a Parent is unchanged.
  Command flag(FlagMeta meta) const;
  Command with_args(std::size_t required) const;
  // Sets both counts and resizes the descriptors to required + optional: existing ones kept
  // in order, missing ones named "arg{n}" by position. A Parent is unchanged.
  Command with_optional_args(std::size_t required, std::size_t optional) const;

  // Queries. A Parent answers as a command without flags, descriptors or positional arguments.
  std::string_view key() const;
  std::vector<FlagMeta> flags() const;
  std::vector<PositionalMeta> positional_args() const;
  std::size_t num_positional_args() const;
  std::size_t num_optional_args() const;
  bool allows_extra_args() const;
  // First flag whose long name, or non-empty short name, equals name; none when no flag does.
  std::optional<FlagMeta> find_flag(std::string_view name) const;
  bool has_flag(std::string_view name) const;
  std::vector<std::string> flag_names() const;
  // First subcommand whose key equals text byte for byte; nullptr when none (always for a Handler).
  const Command* find_subcommand(std::string_view text) const;
  std::vector<std::string> subcommand_names() const;
  // Required flags, in declaration order, given neither under their long nor short name.
  std::vector<FlagMeta> missing_required_flags(const FlagMap& flags) const;

  // A Handler runs its handler; a Parent gives "Cannot run a parent command directly".
  base::Status run(const FlagMap& flags, const Args& positional) const;

  void print_help() const;  // same as command::print_help(*this)

 private:
  explicit Command(Parent p) : v_(std::move(p)) {}
  explicit Command(Handler h) : v_(std::move(h)) {}
  Command with_handler(std::shared_ptr<const CommandHandler> h) const;
  std::variant<Parent, Handler> v_;
};

// The first declared flag matching name by long name, or by short name when that is not empty.
// Returns nullptr when none.
const FlagMeta* find_flag(const std::vector<FlagMeta>& flags, std::string_view name);

// The result of command::parse.
struct ParsedCommand {
  std::vector<std::string> path;  // the arguments that selected subcommands, without the root
  std::vector<std::string> positional;
  FlagMap flags;

  // A copy without the first path element. The path must not be empty: calling it on an
  // empty path is a programming error and stops the program.
  ParsedCommand strip_first() const;

  bool operator==(const ParsedCommand&) const = default;
};

}  // namespace command
