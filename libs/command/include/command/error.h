#pragma once
// CommandError: why parsing or running a command line stopped. The library shows none of these
// to the user itself; the caller decides how to word them.
//
// Outcome<T>: a T or a CommandError (Outcome<void>: nothing or a CommandError).

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/fatal.h"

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

template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}        // NOLINT: implicit
  Outcome(CommandError e) : v_(std::in_place_index<1>, std::move(e)) {}     // NOLINT
  template <class E>
    requires(std::is_constructible_v<CommandError, E &&> &&
             !std::is_same_v<std::decay_t<E>, CommandError> && !std::is_same_v<std::decay_t<E>, T>)
  Outcome(E&& e) : v_(std::in_place_index<1>, CommandError(std::forward<E>(e))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& {
    if (!ok()) base::fatal("command::Outcome::value on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    if (!ok()) base::fatal("command::Outcome::value on an error");
    return std::get<0>(std::move(v_));
  }
  const CommandError& error() const {
    if (ok()) base::fatal("command::Outcome::error on a value");
    return std::get<1>(v_);
  }

 private:
  std::variant<T, CommandError> v_;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(CommandError e) : err_(std::move(e)), failed_(true) {}  // NOLINT
  template <class E>
    requires(std::is_constructible_v<CommandError, E &&> &&
             !std::is_same_v<std::decay_t<E>, CommandError>)
  Outcome(E&& e) : err_(CommandError(std::forward<E>(e))), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const CommandError& error() const {
    if (ok()) base::fatal("command::Outcome::error on a value");
    return err_;
  }

 private:
  CommandError err_;
  bool failed_ = false;
};

}  // namespace command
