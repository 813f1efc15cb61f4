#pragma once
// CommandError: why parsing or running a command line stopped. The library shows none of these
// to the user itself; the caller decides how to word them.
//
// Outcome<T>: a T or a CommandError (Outcome<void>: nothing or a CommandError).

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace command {

struct UnknownFlag {
  std::string flag;                 // as typed, without dashes
  std::string command;              // the command's name
  std::vector<std::string> known;   // long names of the command's flags, in declaration order
  bool operator==(const UnknownFlag&) const = default;
};
struct MissingSubcommand {
  std::string command;
  std::vector<std::string> available;  // keys of the group's subcommands
  bool operator==(const MissingSubcommand&) const = default;
};
struct UnknownSubcommand {
  std::string given;
  std::string command;
  std::vector<std::string> available;
  bool operator==(const UnknownSubcommand&) const = default;
};
struct WrongArgumentCount {
  std::string command;
  std::size_t expected = 0;  // the required count
  std::size_t found = 0;
  bool operator==(const WrongArgumentCount&) const = default;
};
struct InvalidFlag {
  std::string argument;
  std::string message;  // "Flags must start with '-' or '--'"
  bool operator==(const InvalidFlag&) const = default;
};
struct MissingRequiredFlag {
  std::string name;
  std::string short_name;
  std::string description;
  std::string command;
  bool operator==(const MissingRequiredFlag&) const = default;
};
struct HandlerFailed {
  std::string message;
  bool operator==(const HandlerFailed&) const = default;
};
struct HelpShown {
  bool operator==(const HelpShown&) const = default;
};

using CommandError = std::variant<UnknownFlag, MissingSubcommand, UnknownSubcommand,
                                  WrongArgumentCount, InvalidFlag, MissingRequiredFlag,
                                  HandlerFailed, HelpShown>;

inline constexpr const char* kInvalidFlagMessage = "Flags must start with '-' or '--'";
inline constexpr const char* kParentRunMessage = "Cannot run a parent command directly";

// Any of the errors above converts into an Outcome by itself (return UnknownFlag{...}).
template <class T>
using Outcome = base::Result<T, CommandError>;

}  // namespace command
