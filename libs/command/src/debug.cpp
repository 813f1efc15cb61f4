/*
 * Renders flags, commands and errors as one-line text. The debug_string overloads build on shared
 * helpers: quoted for single texts, list for strings and list_of for nested values. A command tree
 * prints recursively, since list_of calls back into debug_string for each subcommand. The stream
 * operators only forward to debug_string, so both forms agree.
 */
#include "command/debug.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace command {
namespace {

// A quoted text with quote, backslash and control characters escaped, so a debug line stays
// one line whatever a name holds.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and pass
    // the c < 0x20 test. With it, UTF-8 text goes through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string bool_text(bool b) { return b ? "true" : "false"; }

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before each item but the first, so an empty list gives [].
    if (i) out += ", ";
    out += quoted(items[i]);
  }
  return out + "]";
}

// The overload of debug_string is picked by T, which lets one template serve both subcommands and
// flags.
template <class T>
std::string list_of(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += debug_string(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string debug_string(const FlagMeta& f) {
  return "FlagMeta { name: " + quoted(f.name) + ", short_name: " + quoted(f.short_name) +
         ", description: " + quoted(f.description) + ", required: " + bool_text(f.required) +
         ", is_bool: " + bool_text(f.is_bool) + ", multiple: " + bool_text(f.multiple) +
         ", type_hint: " + quoted(f.type_hint) + " }";
}

// A parent shows its whole subtree. A handler shows its flags and the number of required
// positional arguments, while its run function, which has no printable form, appears as a fixed
// placeholder.
std::string debug_string(const Command& cmd) {
  if (const Command::Parent* p = cmd.as_parent()) {
    return "Command::Parent { name: " + quoted(p->name) + ", description: " + quoted(p->description) +
           ", subcommands: " + list_of(p->subcommands) + " }";
  }
  return "Command::Handler { name: " + quoted(cmd.name()) + ", description: " +
         quoted(cmd.description()) + ", flags: " + list_of(cmd.flags()) +
         ", num_positional_args: " + std::to_string(cmd.num_positional_args()) +
         ", run: <handler> }";
}

std::string debug_string(const CommandError& error) {
  // std::visit needs an overload for each alternative of CommandError, so a new error type fails
  // to compile until it is added here.
  struct Visitor {
    std::string operator()(const UnknownFlag& e) const {
      return "UnknownFlag(" + quoted(e.flag) + ", " + quoted(e.command) + ", " + list(e.known) + ")";
    }
    std::string operator()(const MissingSubcommand& e) const {
      return "MissingSubcommand(" + quoted(e.command) + ", " + list(e.available) + ")";
    }
    std::string operator()(const UnknownSubcommand& e) const {
      return "UnknownSubcommand(" + quoted(e.given) + ", " + quoted(e.command) + ", " +
             list(e.available) + ")";
    }
    std::string operator()(const WrongArgumentCount& e) const {
      return "WrongArgumentCount(" + quoted(e.command) + ", " + std::to_string(e.expected) + ", " +
             std::to_string(e.found) + ")";
    }
    std::string operator()(const InvalidFlag& e) const {
      return "InvalidFlag(" + quoted(e.argument) + ", " + quoted(e.message) + ")";
    }
    std::string operator()(const MissingRequiredFlag& e) const {
      return "MissingRequiredFlag(" + quoted(e.name) + ", " + quoted(e.short_name) + ", " +
             quoted(e.description) + ", " + quoted(e.command) + ")";
    }
    std::string operator()(const HandlerFailed& e) const {
      return "HandlerFailed(" + quoted(e.message) + ")";
    }
    std::string operator()(const HelpShown&) const { return "HelpShown"; }
  };
  return std::visit(Visitor{}, error);
}

std::ostream& operator<<(std::ostream& os, const Command& cmd) { return os << debug_string(cmd); }
std::ostream& operator<<(std::ostream& os, const FlagMeta& flag) { return os << debug_string(flag); }
std::ostream& operator<<(std::ostream& os, const CommandError& error) {
  return os << debug_string(error);
}

}  // namespace command
