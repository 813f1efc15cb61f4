// Any argument list, against commands whose flags and counts the input also picks, parses to a
// command line or to an error, never a crash: running gives the same outcome as parsing and
// hands the handler exactly what parsing read; what was read keeps the command's rules (path
// of subcommand keys, declared flags only, a positional count the command allows). The first
// byte picks the flags, the second the positional counts; the rest is the arguments, split at
// NUL bytes (at most 64 of them, so each input stays cheap).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "command/command.h"
#include "command/help.h"
#include "command/parse.h"

namespace {

using namespace command;

constexpr size_t kMaxArgs = 64;

// A handler whose counts and extra-argument rule the input picks, which records what it got.
class Probe : public CommandHandler {
 public:
  std::vector<FlagMeta> flag_list;
  size_t required = 0, optional = 0;
  bool extra = false;
  mutable std::optional<std::pair<FlagMap, Args>> got;

  std::vector<FlagMeta> flags() const override { return flag_list; }
  std::vector<PositionalMeta> positional_args() const override { return {}; }
  size_t num_positional_args() const override { return required; }
  size_t num_optional_args() const override { return optional; }
  bool allows_extra_args() const override { return extra; }
  base::Status run(const FlagMap& flags, const Args& positional) const override {
    got.emplace(flags, positional);
    return {};
  }
};

// Four flags; two bits each pick is_bool, required, multiple or no short name.
std::vector<FlagMeta> pick_flags(uint8_t bits) {
  std::vector<FlagMeta> out = {
      {"verbose", "v", "talk more", false, false, false, ""},
      {"level", "l", "how much", false, false, false, "int"},
      {"tags", "t", "labels", false, false, false, ""},
      {"v", "", "a long name that is another's short one", false, false, false, ""},
  };
  for (size_t i = 0; i < out.size(); ++i) {
    switch ((bits >> (2 * i)) & 3) {
      case 0: out[i].is_bool = true; break;
      case 1: out[i].required = true; break;
      case 2: out[i].multiple = true; break;
      default: out[i].short_name.clear(); break;
    }
  }
  return out;
}

bool declared(const Command& cmd, const std::string& key) {
  if (cmd.find_flag(key)) return true;
  // Mirroring gives a flag without a short name an entry under the empty text.
  if (key.empty())
    for (const FlagMeta& f : cmd.flags())
      if (f.short_name.empty()) return true;
  return false;
}

// The command the path selects.
const Command& check_read(const Command& root, const ParsedCommand& p) {
  const Command* at = &root;
  for (const std::string& step : p.path) {
    at = at->find_subcommand(step);
    if (!at) base::fatal("command_fuzz: a path step that is no subcommand's key");
  }
  for (const auto& [key, values] : p.flags)
    if (!declared(*at, key)) base::fatal("command_fuzz: an undeclared flag accepted");
  const size_t n = p.positional.size();
  const size_t required = at->num_positional_args(), optional = at->num_optional_args();
  const bool fits = at->allows_extra_args() ? n >= required : n >= required && n - required <= optional;
  if (!fits) base::fatal("command_fuzz: a positional count the command does not allow");
  return *at;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Help goes to standard output; the fuzzer's own report goes to standard error.
  if (!std::freopen("/dev/null", "w", stdout)) base::fatal("command_fuzz: no /dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto probe = std::make_shared<Probe>();
  probe->flag_list = pick_flags(data[0]);
  probe->required = data[1] & 3;
  probe->optional = (data[1] >> 2 & 3) == 3 ? SIZE_MAX : data[1] >> 2 & 3;
  probe->extra = (data[1] & 0x10) != 0;

  const Command root = Command::parent(
      "app", "the root",
      {Command::handler("run task", "runs the probe", probe),
       Command::parent("remote", "a group", {Command::handler("add", "adds", RunFn([](auto&, auto&) {
                                                                  return base::Status{};
                                                                })).with_args(1),
                                             Command::handler("rm\u2003now", "removes", std::shared_ptr<const CommandHandler>{})}),
       Command::parent("empty", "a group without subcommands")});

  std::vector<std::string> args(1);
  for (size_t i = 2; i < size && args.size() <= kMaxArgs; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back().push_back(static_cast<char>(data[i]));
  }
  if (args.size() > kMaxArgs) args.pop_back();

  const auto parsed = parse(args, root);
  const auto parsed_again = parse(args, root);
  if (static_cast<bool>(parsed) != static_cast<bool>(parsed_again) ||
      (parsed ? !(*parsed == *parsed_again) : !(parsed.error() == parsed_again.error())))
    base::fatal("command_fuzz: the same arguments parsed twice differently");

  probe->got.reset();
  const auto ran = run(args, root);
  if (parsed) {
    const Command& chosen = check_read(root, *parsed);
    // Only a group without subcommands parses and then cannot run.
    if (!ran && !(chosen.is_parent() && ran.error() == CommandError(HandlerFailed{kParentRunMessage})))
      base::fatal("command_fuzz: parsed, but running failed");
    const bool probe_chosen = parsed->path == std::vector<std::string>{"run"};
    if (probe_chosen && (!probe->got || probe->got->first != parsed->flags || probe->got->second != parsed->positional))
      base::fatal("command_fuzz: the handler got other than what was parsed");
    if (!probe->got && probe_chosen) base::fatal("command_fuzz: the chosen handler did not run");
  } else if (std::holds_alternative<HelpShown>(parsed.error())) {
    if (!ran) base::fatal("command_fuzz: help shown, but running failed");
  } else if (ran || !(ran.error() == parsed.error())) {
    base::fatal("command_fuzz: running and parsing disagree");
  }
  (void)help_text(root);
  return 0;
}
