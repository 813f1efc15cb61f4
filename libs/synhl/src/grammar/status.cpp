/*
 * Covers the operations that run over the whole grammar table: a status report, a bulk load, a
 * full rebuild, and a load check for tests. Query files are seeded before a grammar is inspected
 * or loaded. The report opens libraries for itself and stores nothing in the registry, while the
 * other operations go through load(). The rebuild retires the loaded entries, deletes the files on
 * disk, and then hands over to the bulk load.
 */
#include "synhl/grammar/status.h"

#include <algorithm>

#include "loglib/log.h"
#include "registry_state.h"

namespace synhl::grammar {

LOGLIB_MODULE("synhl::grammar");

namespace fs = std::filesystem;

std::vector<std::string> table_grammars() {
  std::vector<std::string> names;
  // Keeps the order of first appearance in the table; a grammar shared by several specs is listed
  // once.
  for (const lang::LanguageSpec& s : lang::all_specs()) {
    if (std::find(names.begin(), names.end(), s.grammar) == names.end()) names.emplace_back(s.grammar);
  }
  return names;
}

std::vector<GrammarStatus> status_report() {
  (void)seed();
  std::vector<GrammarStatus> out;
  for (const std::string& name : table_grammars()) {
    GrammarStatus st;
    st.name = name;
    const TSLanguage* language = nullptr;
    LibraryHandle opened;  // a library opened here only; closed when the entry is done
    {
      // Held for the lookup only. The language pointer stays usable after the unlock because a
      // replaced library is retired, never closed.
      std::lock_guard lock(registry_mutex());
      const detail::Registry& r = detail::registry();
      if (auto it = r.loaded.find(name); it != r.loaded.end()) language = it->second.language;
    }
    if (language) {
      st.library = ts_language_version(language);
    } else {
      std::error_code ec;
      (void)fs::status(library_path(name), ec);
      if (ec || !fs::exists(library_path(name), ec)) {
        st.library = load_error(GrammarLoadError::Kind::NotBuilt).to_string();
      } else if (LoadResult<LoadedLibrary> lib = load_library(name, library_path(name))) {
        // Holds the library until the end of this iteration, since the queries below are compiled
        // against a language that lives in it.
        opened = lib->library;
        language = lib->language;
        st.library = ts_language_version(language);
      } else {
        st.library = lib.error().to_string();
      }
    }
    if (language) {
      for (std::size_t i = 0; i < kQueryKinds.size(); ++i) {
        const base::Result<std::optional<std::string>> text = query_source(name, kQueryKinds[i]);
        // A kind without a query text keeps its default entry; a text that cannot be read is
        // reported as Invalid, like one that does not compile.
        if (text && !*text) continue;
        base::Result<Query> q = text ? Query::compile(language, **text) : base::Err(text.error());
        st.queries[i] = q ? QueryStatus{QueryStatus::Kind::Valid, q->pattern_count()}
                          : QueryStatus{QueryStatus::Kind::Invalid, 0};
      }
    }
    out.push_back(std::move(st));
  }
  return out;
}

PreloadReport preload_all() {
  (void)seed();
  PreloadReport report;
  for (const std::string& name : table_grammars()) {
    // A BuildStatus that tests true carries an error, so this branch is the failure.
    if (BuildStatus e = load(name)) report.failed.emplace_back(name, e->to_string());
    else report.loaded.push_back(name);
  }
  return report;
}

PreloadReport rebuild_all() {
  {
    // No build runs while the libraries and checkouts are deleted, and none stores a grammar
    // built before the deletion after the loaded ones were retired.
    detail::RebuildLock exclusive(true);
    {
      std::lock_guard lock(registry_mutex());
      detail::Registry& r = detail::registry();
      // Moving the entries keeps their libraries open for holders of the old language pointers.
      for (auto& [name, entry] : r.loaded) r.retired.push_back(std::move(entry));
      r.loaded.clear();
      r.queries.clear();
      r.failures.clear();
    }
    const fs::path home = scrivo_home();
    for (const char* dir : {"grammars", "build"}) {
      // remove_all does not follow a symlink: a linked folder is unlinked, its target kept.
      std::error_code ec;
      fs::remove_all(home / dir, ec);
    }
  }
  (void)seed();
  // Must stay outside the block above: builds take the rebuild lock shared, and would wait on the
  // exclusive hold.
  return preload_all();
}

bool ensure_for_test(lang::LanguageId id) {
  if (lang::is_plain(id)) return false;
  (void)seed();
  const std::string name(lang::grammar_name(id));
  const BuildStatus e = load(name);
  if (!e) return true;
  const std::string error = e->to_string();
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, __func__, "grammar load failed (test)",
                            {"id.grammar_name", "error.to_string"}, name, error);
  return false;
}

}  // namespace synhl::grammar
