/*
 * Loads grammars on a detached thread (request_load) or on the caller's (load,
 * finish_blocking_load), keeps them in one process-wide registry and reports outcomes through an
 * event channel. The loads meet in locked_load_or_build, which takes the build locks and hands the
 * result to a callback that stores it under registry_mutex. That mutex is taken inside the build
 * locks, so it must not be held when a load starts. init has to install a sender before
 * request_load does anything.
 */
#include "synhl/grammar/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <shared_mutex>
#include <thread>

#include "files.h"
#include "loglib/log.h"
#include "registry_state.h"

namespace synhl::grammar {

LOGLIB_MODULE("synhl::grammar");

namespace fs = std::filesystem;
using detail::Registry;
using lang::LanguageId;

// ---- event channel ----------------------------------------------------------------------

struct EventReceiver::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<GrammarEvent> queue;
  // Set when the receiver is destroyed; from then on send returns false instead of queueing events
  // nobody will take.
  bool receiver_gone = false;
};

std::pair<EventSender, EventReceiver> make_event_channel() {
  auto state = std::make_shared<EventReceiver::State>();
  return {EventSender(state), EventReceiver(state)};
}

EventReceiver::~EventReceiver() {
  if (!state_) return;
  // Senders share the state and can keep it alive after the receiver, so the queued events are
  // freed here.
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
  state_->queue.clear();
}

std::optional<GrammarEvent> EventReceiver::try_recv() { return recv_for(std::chrono::milliseconds(0)); }

std::optional<GrammarEvent> EventReceiver::recv_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // The predicate absorbs spurious wakeups and is tested before waiting, so a zero timeout, as in
  // try_recv, just polls the queue.
  state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty(); });
  if (state_->queue.empty()) return std::nullopt;
  GrammarEvent e = std::move(state_->queue.front());
  state_->queue.pop_front();
  return e;
}

bool EventSender::send(GrammarEvent event) const {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_gone) return false;
    state_->queue.push_back(std::move(event));
  }
  // Notified after the unlock, so the woken receiver does not run straight into a held mutex.
  state_->ready.notify_one();
  return true;
}

// ---- registry ---------------------------------------------------------------------------

namespace {

// First retry delay in milliseconds. Atomic because set_retry_backoff writes it without taking
// registry_mutex.
std::atomic<long long> g_backoff_ms{5000};
constexpr std::chrono::minutes kMaxBackoff{5};

// Used with registry_mutex and signalled once a name has left pending, which is what
// finish_blocking_load waits for. Not destroyed at exit, as a detached loader may still notify it.
std::condition_variable& condvar() {
  static auto* cv = new std::condition_variable();
  return *cv;
}

// None when the time cannot be read. Two such results compare equal, so a manifest that stays
// missing does not lift a hold, while one that appears does.
std::optional<fs::file_time_type> manifest_time() {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(scrivo_home() / "grammars.toml", ec);
  if (ec) return std::nullopt;
  return t;
}

// Several languages can share a grammar, so one event goes out for each spec that names it.
void send_loaded(const EventSender& sender, std::string_view grammar) {
  for (const lang::LanguageSpec& s : lang::all_specs()) {
    if (s.grammar == grammar) sender.send(GrammarEvent{GrammarEvent::Kind::Loaded, s.id, {}, {}});
  }
}

// Remembers a failure; true when it should be logged (not the same text as last time).
bool note_failure(Registry& r, const std::string& name, const std::string& error) {
  detail::Failure& f = r.failures[name];
  f.attempts = std::min(f.attempts + 1, 30);
  // Doubles with each attempt up to kMaxBackoff: from 5 s, attempt 2 waits 10 s, attempt 3 waits
  // 20 s, and attempt 7 would give 320 s and is cut to 300 s. The bound on the shift keeps the
  // product small before that cut.
  auto delay = std::chrono::milliseconds(g_backoff_ms.load()) * (1LL << std::min(f.attempts - 1, 20));
  delay = std::min<std::chrono::milliseconds>(delay, kMaxBackoff);
  f.retry_at = std::chrono::steady_clock::now() + delay;
  f.manifest_time = manifest_time();
  // The retry time is already renewed at this point; only the log line is suppressed. A successful
  // load erases the record, so the same error is logged afresh after it.
  if (f.logged == error) return false;
  f.logged = error;
  return true;
}

// Whether an earlier failure still holds the grammar back.
bool held_back(const Registry& r, std::string_view name) {
  auto it = r.failures.find(name);
  if (it == r.failures.end()) return false;
  if (std::chrono::steady_clock::now() >= it->second.retry_at) return false;
  // Before the retry time, the hold lasts only while the manifest's modification time is the one
  // seen at the failure, so editing grammars.toml allows a new try at once.
  return manifest_time() == it->second.manifest_time;
}

void log_load_failure(std::string_view function, const std::string& grammar, const std::string& error) {
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, function, "grammar load failed",
                            {"grammar", "error"}, grammar, error);
}

void loader_thread(EventSender sender, std::string name) {
  const BuildStatus result = load(name);
  bool log = false;
  {
    // Leaving pending and recording the failure happen under one lock, so a request_load in
    // between cannot find the name neither pending nor held back and start another thread.
    std::lock_guard lock(registry_mutex());
    Registry& r = detail::registry();
    r.pending.erase(name);
    if (result) log = note_failure(r, name, result->to_string());
    else r.failures.erase(name);
  }
  condvar().notify_all();
  if (!result) {
    send_loaded(sender, name);
    return;
  }
  const std::string error = result->to_string();
  if (log) log_load_failure("{{closure}}", name, error);
  // A failure belongs to the grammar rather than to one language, so the event carries Plain and
  // the grammar's name.
  sender.send(GrammarEvent{GrammarEvent::Kind::Failed, LanguageId::Plain, name, error});
}

std::mutex& build_locks_mutex() {
  static auto* m = new std::mutex();
  return *m;
}

std::shared_ptr<std::mutex> build_lock(std::string_view name) {
  static auto* locks = new std::map<std::string, std::shared_ptr<std::mutex>, std::less<>>();
  // Held for the lookup only, so builds of different grammars do not wait for each other. Entries
  // stay in the map, and each name therefore keeps one mutex for the whole process.
  std::lock_guard lock(build_locks_mutex());
  auto it = locks->find(name);
  if (it == locks->end()) it = locks->emplace(std::string(name), std::make_shared<std::mutex>()).first;
  return it->second;
}

// A lock on "{home}/locks/{file}" (outside grammars/ and build/, which a full rebuild deletes);
// none when the file cannot be made, as then no build can write anyway.
int lock_file(const std::string& file, int operation) {
  const fs::path dir = scrivo_home() / "locks";
  if (!files::create_dirs(dir)) return -1;
  // Closed on exec, since a spawned compiler or git that inherited the descriptor would keep the
  // lock after this process closed its own. The caller owns the result.
  const int fd = ::open((dir / file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
  }
  return fd;
}

// Closing the descriptor releases the flock; the file itself stays. With fd -1 the load goes on
// without a lock between processes.
struct FileLock {
  int fd;
  explicit FileLock(std::string_view name) : fd(lock_file(std::string(name) + ".lock", LOCK_EX)) {}
  ~FileLock() {
    if (fd >= 0) ::close(fd);
  }
};

std::shared_mutex& rebuild_mutex() {
  static auto* m = new std::shared_mutex();
  return *m;
}

}  // namespace

namespace detail {

Registry& registry() {
  static auto* r = new Registry();  // lives until the process ends; loader threads may outlive main
  return *r;
}

void store_loaded(Registry& r, const std::string& name, LoadedGrammar grammar) {
  auto it = r.loaded.find(name);
  // The old entry is kept in retired rather than destroyed, since handles given out by get may
  // still point at its language, whose code would go away with the library. Callers hold
  // registry_mutex.
  if (it != r.loaded.end()) r.retired.push_back(std::move(it->second));
  r.loaded.insert_or_assign(name, LoadedEntry{std::move(grammar.library), grammar.language});
  r.queries.insert_or_assign(name, std::move(grammar.queries));
}

// Threads are ordered by the shared mutex and processes by the file lock, taken in that order and
// released in reverse. The leading dot keeps the file apart from a grammar named "rebuild", whose
// lock is "rebuild.lock", as valid grammar names contain no dot.
RebuildLock::RebuildLock(bool exclusive) : exclusive_(exclusive) {
  if (exclusive_) rebuild_mutex().lock();
  else rebuild_mutex().lock_shared();
  fd_ = lock_file(".rebuild.lock", exclusive_ ? LOCK_EX : LOCK_SH);
}

RebuildLock::~RebuildLock() {
  if (fd_ >= 0) ::close(fd_);
  if (exclusive_) rebuild_mutex().unlock();
  else rebuild_mutex().unlock_shared();
}

void locked_load_or_build(std::string_view name, const std::function<void(LoadResult<LoadedGrammar>)>& finish) {
  // Checked before any lock because the name becomes part of a lock file's path. The callback
  // still runs, with an error, so callers can clear their pending mark.
  if (!is_valid_grammar_name(name)) return finish(base::Fail{load_error(GrammarLoadError::Kind::NoManifestEntry)});
  // Lock order is rebuild, then the name's mutex, then its file. Sharing the first lets different
  // grammars build side by side while an exclusive holder keeps them all out.
  RebuildLock rebuild(false);
  std::shared_ptr<std::mutex> in_process = build_lock(name);
  std::lock_guard lock(*in_process);
  FileLock across_processes(name);
  // The callback runs with the build locks still held, so the result is stored before the next
  // load of this name begins.
  finish(load_or_build(name));
}

}  // namespace detail

std::mutex& registry_mutex() {
  static auto* m = new std::mutex();
  return *m;
}

// Takes effect at the next failure; retry times already set stay as they are.
void set_retry_backoff(std::chrono::milliseconds first) { g_backoff_ms.store(first.count()); }

void init(EventSender sender) {
  {
    std::lock_guard lock(registry_mutex());
    detail::registry().sender = std::move(sender);
  }
  // Seeding does file work, so it runs after registry_mutex is released. Its failure is only
  // logged, and the sender stays installed.
  if (base::Status s = seed(); !s) LOGLIB_WARN_VALUE("failed to seed ~/.scrivo", s.error());
}

void request_load(LanguageId id) {
  if (lang::is_plain(id)) return;
  const std::string name(lang::grammar_name(id));
  std::optional<EventSender> sender;
  {
    std::lock_guard lock(registry_mutex());
    Registry& r = detail::registry();
    if (!r.sender) return;
    // Tested under the same lock that inserts into pending below, so two callers asking at once
    // start one thread.
    if (r.loaded.contains(name) || r.pending.contains(name) || held_back(r, name)) return;
    sender = r.sender;
    r.pending.insert(name);
  }
  try {
    std::thread(loader_thread, std::move(*sender), name).detach();
  } catch (const std::system_error& e) {
    // No thread for the load: report it like a failed load instead of ending the program.
    const std::string error = std::string("failed to spawn thread: ") + e.what();
    {
      std::lock_guard lock(registry_mutex());
      // A name left in pending would block later requests and make finish_blocking_load wait
      // without end.
      detail::registry().pending.erase(name);
      note_failure(detail::registry(), name, error);
    }
    condvar().notify_all();
    log_load_failure("request_load", name, error);
    sender->send(GrammarEvent{GrammarEvent::Kind::Failed, LanguageId::Plain, name, error});
  }
}

bool is_loaded(LanguageId id) {
  if (lang::is_plain(id)) return false;
  const std::string_view name = lang::grammar_name(id);
  std::lock_guard lock(registry_mutex());
  return detail::registry().loaded.contains(name);
}

// Only looks up what is already stored and starts no load. Language and queries are read under one
// lock, so they come from the same store_loaded call.
std::optional<GrammarHandle> get(LanguageId id) {
  if (lang::is_plain(id)) return std::nullopt;
  const std::string_view name = lang::grammar_name(id);
  std::lock_guard lock(registry_mutex());
  const Registry& r = detail::registry();
  auto it = r.loaded.find(name);
  if (it == r.loaded.end()) return std::nullopt;
  GrammarHandle h;
  h.language = it->second.language;
  if (auto q = r.queries.find(name); q != r.queries.end()) h.queries = q->second;
  return h;
}

std::optional<Parser> make_parser(std::string_view name, const TSLanguage* language) {
  base::Result<Parser> parser = new_parser(language);
  if (parser) return std::move(parser).value();
  const std::string& error = parser.error();
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__,
                            "failed to initialize tree-sitter parser", {"name", "error.to_string"}, name, error);
  return std::nullopt;
}

std::optional<Query> compile_query(std::string_view name, const TSLanguage* language, std::string_view text) {
  base::Result<Query> query = Query::compile(language, text);
  if (query) return std::move(query).value();
  const std::string& error = query.error();
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__, "invalid syntax query",
                            {"name", "error.to_string"}, name, error);
  return std::nullopt;
}

// None means success, including a grammar that was loaded before. Failures are returned without
// being recorded for backoff; loader_thread does that for its own loads.
BuildStatus load(std::string_view name) {
  {
    std::lock_guard lock(registry_mutex());
    if (detail::registry().loaded.contains(name)) return std::nullopt;
  }
  BuildStatus status;
  // The callback has run by the time this returns, so it can fill status by reference.
  detail::locked_load_or_build(name, [&](LoadResult<LoadedGrammar> built) {
    std::lock_guard lock(registry_mutex());
    Registry& r = detail::registry();
    if (auto it = r.phases.find(name); it != r.phases.end()) r.phases.erase(it);
    if (!built) {
      status = built.error();
      return;
    }
    detail::store_loaded(r, std::string(name), std::move(built).value());
  });
  return status;
}

bool finish_blocking_load(LanguageId id) {
  if (lang::is_plain(id)) return false;
  const std::string name(lang::grammar_name(id));
  std::unique_lock lock(registry_mutex());
  Registry& r = detail::registry();
  // Waits out a load running elsewhere and looks again. If that one failed, the name is neither
  // loaded nor pending, and this caller makes its own attempt without regard to the backoff.
  while (true) {
    if (r.loaded.contains(name)) return true;
    if (!r.pending.contains(name)) break;
    condvar().wait(lock);
  }
  // Marks the load as its own before unlocking, so request_load starts no second one and other
  // blocking callers wait for this result.
  r.pending.insert(name);
  lock.unlock();
  std::optional<std::string> error;
  detail::locked_load_or_build(name, [&](LoadResult<LoadedGrammar> built) {
    // Clearing pending and storing the grammar share one lock, so a waiter does not see the name
    // gone from both.
    std::lock_guard relock(registry_mutex());
    r.phases.erase(name);
    r.pending.erase(name);
    if (built) {
      r.failures.erase(name);
      detail::store_loaded(r, name, std::move(built).value());
    } else {
      error = built.error().to_string();
      note_failure(r, name, *error);
    }
  });
  condvar().notify_all();
  if (error) {
    const std::string& grammar = name;
    loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__, "grammar load failed",
                              {"grammar.to_string", "error.to_string"}, grammar, *error);
    return false;
  }
  // Taken again because the sender is registry state that init may replace.
  lock.lock();
  if (r.sender) send_loaded(*r.sender, name);
  return true;
}

// The entry lasts until the load's callback erases it, whether the build succeeded or failed.
void set_phase(std::string_view name, BuildPhase phase) {
  std::lock_guard lock(registry_mutex());
  detail::registry().phases.insert_or_assign(std::string(name), phase);
}

std::vector<std::pair<std::string, BuildPhase>> build_phases() {
  std::lock_guard lock(registry_mutex());
  const Registry& r = detail::registry();
  // Copied under the lock, so the caller gets a snapshot that later phase changes do not touch.
  return {r.phases.begin(), r.phases.end()};
}

}  // namespace synhl::grammar
