#pragma once
// The registry's fields, for the operations on all grammars (status and bulk loading).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "synhl/grammar/registry.h"

namespace synhl::grammar::detail {

struct LoadedEntry {
  LibraryHandle library;
  const TSLanguage* language = nullptr;
};

// A failed load and when it may be tried again.
struct Failure {
  int attempts = 0;
  std::chrono::steady_clock::time_point retry_at;
  std::optional<std::filesystem::file_time_type> manifest_time;
  std::string logged;  // the last error text logged
};

struct Registry {
  std::optional<EventSender> sender;
  std::vector<LoadedEntry> retired;
  std::map<std::string, LoadedEntry, std::less<>> loaded;
  std::map<std::string, QueryTexts, std::less<>> queries;
  std::set<std::string, std::less<>> pending;
  std::map<std::string, BuildPhase, std::less<>> phases;
  std::map<std::string, Failure, std::less<>> failures;
};

// Guarded by registry_mutex().
Registry& registry();

// Stores a loaded grammar, retiring (never closing) a library it replaces. Lock held.
void store_loaded(Registry& r, const std::string& name, LoadedGrammar grammar);

// load_or_build with the grammar's build lock held (one build of a grammar at a time, in this
// process and, through lock files in the home, across processes) and the rebuild lock held
// shared; finish receives the result before the locks are let go, so a full rebuild never
// retires the grammars between a build and its storing.
void locked_load_or_build(std::string_view name, const std::function<void(LoadResult<LoadedGrammar>)>& finish);

// Held exclusively by a full rebuild while it retires the loaded grammars and deletes the
// libraries and checkouts; every build holds it shared.
class RebuildLock {
 public:
  explicit RebuildLock(bool exclusive);
  ~RebuildLock();
  RebuildLock(const RebuildLock&) = delete;
  RebuildLock& operator=(const RebuildLock&) = delete;

 private:
  bool exclusive_;
  int fd_ = -1;
};

}  // namespace synhl::grammar::detail
