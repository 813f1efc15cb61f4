#pragma once
// The grammar registry: the process-wide store of loaded grammars and the face of the grammar
// manager.
//
//   auto [tx, rx] = make_event_channel();
//   init(std::move(tx));             // once; seeds the grammar home
//   request_load(LanguageId::Json);  // no wait: a loader thread builds and loads it
//   ... rx.try_recv() -> Loaded(Json) or Failed("json", "compile failed: ...")
//   auto g = get(LanguageId::Json);  // language and query texts; make_parser/compile_query
//
// A grammar whose load failed is not tried again on the next request (offline, every request
// would start a thread and a git process): it waits for a backoff that doubles from 5 s up to
// 5 min, or for a change of grammars.toml; a repeated failure with the same text is logged once.
// Two builds of one grammar never run at once, in this process or in another one using the
// same home. Libraries whose languages were handed out are never closed.

#include <tree_sitter/api.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "synhl/grammar/build.h"
#include "synhl/lang.h"
#include "synhl/query.h"

namespace synhl::grammar {

struct GrammarEvent {
  enum class Kind : std::uint8_t { Loaded, Failed };
  Kind kind = Kind::Loaded;
  lang::LanguageId id = lang::LanguageId::Plain;  // Loaded
  std::string grammar;                            // Failed
  std::string error;                              // Failed: the display text of the load error
};

// An unbounded channel of events: sending never waits, and fails once the receiver is gone.
class EventSender;
class EventReceiver {
 public:
  std::optional<GrammarEvent> try_recv();
  std::optional<GrammarEvent> recv_for(std::chrono::milliseconds timeout);
  ~EventReceiver();
  EventReceiver(EventReceiver&&) = default;
  struct State;

 private:
  friend std::pair<EventSender, EventReceiver> make_event_channel();
  explicit EventReceiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};
class EventSender {
 public:
  bool send(GrammarEvent event) const;

 private:
  friend std::pair<EventSender, EventReceiver> make_event_channel();
  explicit EventSender(std::shared_ptr<EventReceiver::State> s) : state_(std::move(s)) {}
  std::shared_ptr<EventReceiver::State> state_;
};
std::pair<EventSender, EventReceiver> make_event_channel();

struct GrammarHandle {
  const TSLanguage* language = nullptr;
  QueryTexts queries;
};

void init(EventSender sender);
void request_load(lang::LanguageId id);
bool is_loaded(lang::LanguageId id);
std::optional<GrammarHandle> get(lang::LanguageId id);
// Logs "failed to initialize tree-sitter parser" / "invalid syntax query" and gives none.
std::optional<Parser> make_parser(std::string_view name, const TSLanguage* language);
std::optional<Query> compile_query(std::string_view name, const TSLanguage* language, std::string_view text);
// Loads on the calling thread without events and without consulting the pending set.
BuildStatus load(std::string_view name);
// Loads on the calling thread, waiting for a loader thread of the same grammar first.
bool finish_blocking_load(lang::LanguageId id);

// Records the phase of a build under way (replacing an earlier one).
void set_phase(std::string_view name, BuildPhase phase);
// The phases of the builds under way at this moment.
std::vector<std::pair<std::string, BuildPhase>> build_phases();

std::mutex& registry_mutex();

// Tests: the first retry delay after a failure (default 5 s).
void set_retry_backoff(std::chrono::milliseconds first);

}  // namespace synhl::grammar
