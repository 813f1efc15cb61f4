/*
 * Splits the arguments after the command path into flags and positional arguments. parse_flags
 * picks one of two modes: parse_simple reads left to right with at most one value per flag, while
 * parse_multi first reserves trailing arguments as positional and lets flags take several values
 * before them. An undeclared flag is not an error here; it can end up in the result, where
 * validate_flags reports it.
 */
#include <algorithm>
#include <utility>

#include "command/parse.h"

namespace command {
namespace {

bool begins_with_dash(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

// The flag's name: the argument without all its leading dashes ("---v" names v, "--" names "").
std::string flag_name(const std::string& arg) {
  const std::size_t first = arg.find_first_not_of('-');
  return first == std::string::npos ? std::string() : arg.substr(first);
}

Outcome<FlagsAndArgs> parse_simple(const Command& cmd, std::span<const std::string> args) {
  FlagsAndArgs out;
  const std::vector<FlagMeta> declared = cmd.flags();
  const bool extra = cmd.allows_extra_args();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!begins_with_dash(arg)) {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      out.positional.insert(out.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            args.end());
      break;
    }
    std::string name = flag_name(arg);
    const FlagMeta* f = find_flag(declared, name);
    // Kept whole, dashes included, so a handler that accepts extra arguments sees it as typed. A
    // value after it then becomes positional as well.
    if (!f && extra) {
      out.positional.push_back(arg);
      continue;
    }
    // Declared value flags and unknown flags (reported by validation later) both take the
    // next argument as their value when it is not itself a flag.
    std::vector<std::string> values;
    const bool takes_value = !(f && f->is_bool);
    if (takes_value && i + 1 < args.size() && !begins_with_dash(args[i + 1])) {
      values.push_back(args[i + 1]);
      ++i;
    }
    // Assignment replaces an earlier entry, so the last use of a spelling wins; -n and --number
    // stay separate keys here.
    out.flags[std::move(name)] = std::move(values);
  }
  return out;
}

Outcome<FlagsAndArgs> parse_multi(const Command& cmd, std::span<const std::string> args) {
  const std::vector<FlagMeta> declared = cmd.flags();
  const std::size_t required = cmd.num_positional_args();
  const std::size_t optional = cmd.num_optional_args();
  const std::size_t remaining = args.size();

  // Positional arguments come last here: work out how many trailing arguments are reserved.
  std::size_t available = remaining;
  std::size_t reserve = required;
  // With --tags a b and one optional argument, tail is 2, the flag keeps a, available is 1 and b
  // is reserved. Without optional arguments, the last required ones are reserved even if they
  // begin with a dash.
  if (optional != 0) {
    std::size_t tail = 0;
    while (tail < remaining && !begins_with_dash(args[remaining - 1 - tail])) ++tail;
    available = tail;
    if (tail < remaining) {
      // args[remaining - 1 - tail] is the last flag argument; a value flag keeps one value.
      const FlagMeta* last = find_flag(declared, flag_name(args[remaining - 1 - tail]));
      if (last && !last->is_bool) available = tail == 0 ? 0 : tail - 1;
    }
    // Saturates instead of wrapping, since a small wrapped sum would reserve too few arguments.
    const std::size_t wanted = required > SIZE_MAX - optional ? SIZE_MAX : required + optional;
    reserve = std::min(wanted, available);
  }
  // Past this test reserve is no larger than remaining, so flags_end cannot wrap.
  if (remaining < required || available < required) {
    return WrongArgumentCount{cmd.name(), required, std::min(available, remaining)};
  }

  FlagsAndArgs out;
  const std::size_t flags_end = remaining - reserve;
  out.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(flags_end), args.end());

  std::size_t i = 0;
  while (i < flags_end) {
    const std::string& arg = args[i];
    // Flags that take values consume what follows them, so this catches an argument before the
    // first flag or after a bool flag.
    if (!begins_with_dash(arg)) return InvalidFlag{arg, kInvalidFlagMessage};
    std::string name = flag_name(arg);
    const FlagMeta* f = find_flag(declared, name);
    ++i;
    std::vector<std::string> values;
    if (!(f && f->is_bool)) {
      while (i < flags_end && !begins_with_dash(args[i])) values.push_back(args[i++]);
    }
    out.flags[std::move(name)] = std::move(values);
  }
  return out;
}

}  // namespace

Outcome<FlagsAndArgs> parse_flags(const Command& cmd, std::span<const std::string> args) {
  const std::vector<FlagMeta> declared = cmd.flags();
  const bool multi = std::any_of(declared.begin(), declared.end(),
                                 [](const FlagMeta& f) { return f.multiple; });
  return multi ? parse_multi(cmd, args) : parse_simple(cmd, args);
}

}  // namespace command
