/*
 * Wraps run functions, or existing handlers, as FnHandler values whose flags and argument counts
 * can then be edited. An absent function or handler is replaced by one that does nothing and
 * succeeds.
 */
#include <memory>
#include <utility>

#include "command/command.h"

namespace command {

FnHandler FnHandler::default_handler() {
  return from_fn([](const FlagMap&, const Args&) { return base::Status(); });
}

FnHandler FnHandler::from_fn(RunFn fn) {
  FnHandler h;
  if (!fn) fn = [](const FlagMap&, const Args&) { return base::Status(); };
  h.run_fn = std::make_shared<const RunFn>(std::move(fn));
  return h;
}

// The lambda holds a shared reference, keeping the wrapped handler alive; the metadata is a copy
// taken now.
FnHandler FnHandler::from_handler(std::shared_ptr<const CommandHandler> handler) {
  if (!handler) return default_handler();
  FnHandler h = from_fn([handler](const FlagMap& flags, const Args& positional) {
    return handler->run(flags, positional);
  });
  h.flag_list = handler->flags();
  h.positional = handler->positional_args();
  h.required = handler->num_positional_args();
  h.optional = handler->num_optional_args();
  return h;
}

base::Status FnHandler::run(const FlagMap& flags, const Args& positional_values) const {
  if (!run_fn || !*run_fn) return base::Status();
  return (*run_fn)(flags, positional_values);
}

}  // namespace command
