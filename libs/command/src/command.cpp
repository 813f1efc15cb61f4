/*
 * Builds command trees and answers questions about them. A node is either a Parent, which holds
 * its subcommands by value, or a Handler, which shares a CommandHandler. The builder methods are
 * const and return a changed copy, so the caller must keep the last result of a chain. The queries
 * go through as_handler or as_parent and give an empty or zero answer for the other kind, and run
 * passes parsed input to the shared handler.
 */
#include "command/command.h"

#include <string>
#include <utility>

#include "base/fatal.h"
#include "command/error.h"
#include "command/help.h"
#include "white_space.h"

namespace command {

// The result points into flags, so it lasts only while that vector lives unchanged. When names
// collide, the first match in declaration order wins.
const FlagMeta* find_flag(const std::vector<FlagMeta>& flags, std::string_view name) {
  for (const FlagMeta& f : flags) {
    // An empty short name means "no short form": it must not make a lone "-" (which names the
    // empty text) read as this flag.
    if (f.name == name || (!f.short_name.empty() && f.short_name == name)) return &f;
  }
  return nullptr;
}

Command Command::parent(std::string name, std::string description, std::vector<Command> subcommands) {
  return Command(Parent{std::move(name), std::move(description), std::move(subcommands)});
}

Command Command::handler(std::string name, std::string description,
                         std::shared_ptr<const CommandHandler> handler) {
  // A null handler is replaced by one that does nothing and succeeds, so the queries below can
  // dereference h->handler without a test.
  if (!handler) handler = std::make_shared<const FnHandler>(FnHandler::default_handler());
  return Command(Handler{std::move(name), std::move(description), std::move(handler)});
}

Command Command::handler(std::string name, std::string description, RunFn run) {
  return handler(std::move(name), std::move(description),
                 std::make_shared<const FnHandler>(FnHandler::from_fn(std::move(run))));
}

const std::string& Command::name() const {
  return std::visit([](const auto& c) -> const std::string& { return c.name; }, v_);
}

const std::string& Command::description() const {
  return std::visit([](const auto& c) -> const std::string& { return c.description; }, v_);
}

// A parent's copy gains sub at the end. A handler turns into a parent that keeps only the name and
// description; its flags, argument counts and run function are dropped.
Command Command::subcommand(Command sub) const {
  if (const Parent* p = as_parent()) {
    Parent copy = *p;
    copy.subcommands.push_back(std::move(sub));
    return Command(std::move(copy));
  }
  const Handler& h = std::get<Handler>(v_);
  std::vector<Command> subs;
  subs.push_back(std::move(sub));
  return Command(Parent{h.name, h.description, std::move(subs)});
}

Command Command::with_handler(std::shared_ptr<const CommandHandler> h) const {
  // std::get throws on a parent, so callers test as_handler first, as flag and with_optional_args
  // do.
  const Handler& cur = std::get<Handler>(v_);
  return Command(Handler{cur.name, cur.description, std::move(h)});
}

Command Command::flag(FlagMeta meta) const {
  const Handler* h = as_handler();
  if (!h) return *this;
  FnHandler next = FnHandler::from_handler(h->handler);
  next.flag_list.push_back(std::move(meta));
  return with_handler(std::make_shared<const FnHandler>(std::move(next)));
}

Command Command::with_args(std::size_t required) const { return with_optional_args(required, 0); }

// Sets the counts and makes the positional descriptors match their sum: surplus ones are cut and
// missing ones get generated names numbered from 1. With one descriptor present, (2, 1) adds arg2
// and arg3.
Command Command::with_optional_args(std::size_t required, std::size_t optional) const {
  const Handler* h = as_handler();
  if (!h) return *this;
  FnHandler next = FnHandler::from_handler(h->handler);
  next.required = required;
  next.optional = optional;
  // Resizing is bounded by the counts the program itself declares, not by outside input.
  const std::size_t want = required + optional;
  if (next.positional.size() > want) next.positional.resize(want);
  for (std::size_t i = next.positional.size(); i < want; ++i) {
    next.positional.push_back(PositionalMeta{"arg" + std::to_string(i + 1), ""});
  }
  return with_handler(std::make_shared<const FnHandler>(std::move(next)));
}

// The word that selects this command among its siblings: "deploy to production" gives "deploy".
// The view points into name(), so it must not outlive the command. A name without a word ends in
// base::fatal, and the dereference after it relies on that call not returning.
std::string_view Command::key() const {
  const std::optional<std::string_view> word = detail::first_word(name());
  if (!word) {
    const std::string message = "Invalid command name: " + name();
    base::fatal(message.c_str());
  }
  return *word;
}

std::vector<FlagMeta> Command::flags() const {
  const Handler* h = as_handler();
  return h ? h->handler->flags() : std::vector<FlagMeta>{};
}

std::vector<PositionalMeta> Command::positional_args() const {
  const Handler* h = as_handler();
  return h ? h->handler->positional_args() : std::vector<PositionalMeta>{};
}

std::size_t Command::num_positional_args() const {
  const Handler* h = as_handler();
  return h ? h->handler->num_positional_args() : 0;
}

std::size_t Command::num_optional_args() const {
  const Handler* h = as_handler();
  return h ? h->handler->num_optional_args() : 0;
}

bool Command::allows_extra_args() const {
  const Handler* h = as_handler();
  return h ? h->handler->allows_extra_args() : false;
}

std::optional<FlagMeta> Command::find_flag(std::string_view name) const {
  const std::vector<FlagMeta> all = flags();
  // The match points into the local copy made above, so it is returned by value rather than as a
  // pointer.
  const FlagMeta* f = command::find_flag(all, name);
  if (!f) return std::nullopt;
  return *f;
}

bool Command::has_flag(std::string_view name) const { return find_flag(name).has_value(); }

std::vector<std::string> Command::flag_names() const {
  std::vector<std::string> out;
  for (const FlagMeta& f : flags()) out.push_back(f.name);
  return out;
}

const Command* Command::find_subcommand(std::string_view text) const {
  const Parent* p = as_parent();
  if (!p) return nullptr;
  // When two subcommands share a first word, the earlier one is found.
  for (const Command& sub : p->subcommands) {
    if (sub.key() == text) return &sub;
  }
  return nullptr;
}

std::vector<std::string> Command::subcommand_names() const {
  std::vector<std::string> out;
  if (const Parent* p = as_parent()) {
    for (const Command& sub : p->subcommands) out.emplace_back(sub.key());
  }
  return out;
}

// Presence of the key is what counts: a required flag given without a value is not missing. Either
// spelling satisfies it.
std::vector<FlagMeta> Command::missing_required_flags(const FlagMap& given) const {
  std::vector<FlagMeta> out;
  for (const FlagMeta& f : flags()) {
    if (!f.required) continue;
    const bool by_long = given.contains(f.name);
    const bool by_short = !f.short_name.empty() && given.contains(f.short_name);
    if (!by_long && !by_short) out.push_back(f);
  }
  return out;
}

base::Status Command::run(const FlagMap& flags, const Args& positional) const {
  const Handler* h = as_handler();
  if (!h) return base::Err(kParentRunMessage);
  return h->handler->run(flags, positional);
}

void Command::print_help() const { command::print_help(*this); }

ParsedCommand ParsedCommand::strip_first() const {
  if (path.empty()) base::fatal("ParsedCommand::strip_first on an empty path");
  ParsedCommand out = *this;
  out.path.erase(out.path.begin());
  return out;
}

}  // namespace command
