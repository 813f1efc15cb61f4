/*
 * Lays out the help page of a command as aligned text and prints it. help_text goes over each
 * table twice, first measuring the widest entry and then padding the rest to it with pad_to.
 * Widths count bytes, not screen columns.
 */
#include "command/help.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace command {
namespace {

// Does nothing when used reaches width, which also keeps the unsigned subtraction from wrapping.
void pad_to(std::string& out, std::size_t used, std::size_t width) {
  if (width > used) out.append(width - used, ' ');
}

// A declared type hint wins even for a bool flag; otherwise angle brackets mark a required flag
// and square ones an optional one.
std::string value_hint(const FlagMeta& f) {
  if (!f.type_hint.empty()) return f.type_hint;
  if (f.is_bool) return "";
  return f.required ? "<value>" : "[value]";
}

}  // namespace

std::string underline(std::string_view text) {
  std::string out = "\x1b[4m";
  out.append(text);
  out += "\x1b[0m";
  return out;
}

std::string help_text(const Command& cmd) {
  std::string out;
  out += underline(cmd.name()) + ": " + cmd.description() + "\n";

  const std::vector<PositionalMeta> positional = cmd.positional_args();
  if (positional.empty()) {
    out += underline("Positional Arguments") + ": " + std::to_string(cmd.num_positional_args()) + "\n";
  } else {
    out += underline("Positional Arguments") + ":\n";
    std::size_t width = 0;
    // The 2 covers the angle brackets: with arg1 and arg10 the column is 7 wide and <arg1> gets
    // one space of padding.
    for (const PositionalMeta& p : positional) width = std::max(width, p.name.size() + 2);
    for (const PositionalMeta& p : positional) {
      out += "  <" + p.name + ">";
      pad_to(out, p.name.size() + 2, width);
      out += "  " + p.description + "\n";
    }
  }

  const std::vector<FlagMeta> flags = cmd.flags();
  out += underline("Arguments") + ":\n";
  if (flags.empty()) {
    out += "  No flags available\n";
  } else {
    std::size_t names_width = 0;
    std::size_t hint_width = 0;
    for (const FlagMeta& f : flags) {
      // The dashes and the space between the names take the same room on each row, so only the
      // names are measured: limit with l gives 6.
      names_width = std::max(names_width, f.name.size() + f.short_name.size());
      hint_width = std::max(hint_width, value_hint(f).size());
    }
    for (const FlagMeta& f : flags) {
      const std::string hint = value_hint(f);
      out += "-" + f.short_name + " --" + f.name;
      pad_to(out, f.name.size() + f.short_name.size(), names_width);
      out += "  " + hint;
      pad_to(out, hint.size(), hint_width);
      out += "  " + f.description + "\n";
    }
  }

  out += underline("Subcommands") + ":\n";
  const Command::Parent* group = cmd.as_parent();
  if (!group || group->subcommands.empty()) {
    out += "  No subcommands available\n";
  } else {
    std::size_t width = 0;
    for (const Command& sub : group->subcommands) width = std::max(width, sub.name().size());
    for (const Command& sub : group->subcommands) {
      out += sub.name();
      pad_to(out, sub.name().size(), width);
      out += ": " + sub.description() + "\n";
    }
  }
  return out;
}

void print_help(const Command& cmd) {
  const std::string text = help_text(cmd);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace command
