/*
 * Turns a grammar name into an opened tree-sitter language with its query texts, building the
 * shared library from source when there is none to use. load_or_build drives the path: it opens
 * the library in the home, or has build read the manifest, check and fetch the source, compile it
 * and copy query files, and then tries the language and the queries against the runtime. Errors
 * travel as values: an empty BuildStatus means success, and a LoadResult holds either its value or
 * the error. The steps meet on disk, where compile leaves a digest beside the library and
 * load_library refuses bytes that do not match it.
 */
#include "synhl/grammar/build.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "digest.h"
#include "files.h"
#include "loglib/log.h"
#include "process.h"
#include "synhl/grammar/registry.h"
#include "synhl/query.h"
#include "toml_doc.h"

namespace synhl::grammar {

LOGLIB_MODULE("synhl::grammar");

namespace fs = std::filesystem;
using Kind = GrammarLoadError::Kind;

namespace {

// Generous: a large generated parser takes minutes at -O2, and a slow network is no fault.
constexpr std::chrono::minutes kGitTimeLimit{15};
constexpr std::chrono::minutes kCompileTimeLimit{30};

// The folders of one source, from the outside in: the root of the tree, the folder subpath names
// in it, that folder's src, and the generated parser there.
struct Dirs {
  fs::path checkout, grammar, source, parser;
};

// A git source called "ocaml" with subpath "grammars/ocaml" gets the checkout build/ocaml under
// the home and the parser build/ocaml/grammars/ocaml/src/parser.c. Without a subpath, grammar and
// checkout are the same folder.
Dirs dirs_for(std::string_view name, const GrammarSource& source) {
  Dirs d;
  std::optional<std::string> subpath;
  if (const auto* g = std::get_if<GitSource>(&source)) {
    d.checkout = scrivo_home() / "build" / std::string(name);
    subpath = g->subpath;
  } else {
    const auto& p = std::get<PathSource>(source);
    // A relative path counts from the home, not from the folder the process runs in.
    d.checkout = p.path.is_absolute() ? p.path : scrivo_home() / p.path;
    subpath = p.subpath;
  }
  // The / of paths drops its left side when the right one is absolute, so build has check_source
  // refuse such a subpath of a git source before it comes here.
  d.grammar = subpath ? d.checkout / *subpath : d.checkout;
  d.source = d.grammar / "src";
  d.parser = d.source / "parser.c";
  return d;
}

// Any error, such as a folder that may not be searched, counts as absent; so does a symlink whose
// target is gone.
bool file_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Empty when the time cannot be read. load_or_build relies on that to pass over scanner files a
// grammar does not have.
std::optional<fs::file_time_type> mtime(const fs::path& p) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

// A failed removal is ignored. Where load_or_build drops a library before a rebuild, the rename at
// the end of compile replaces one that is still there.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// += extends the last file name where / would add a component: c.so becomes c.so.sha256.
fs::path record_path(const fs::path& lib) {
  fs::path p = lib;
  p += ".sha256";
  return p;
}

// Where a fetched checkout notes what it was fetched for.
fs::path fetch_record(const fs::path& checkout) { return checkout / ".git" / "scrivo-fetched"; }

// The note's text, with the URL and the commit on a line each. The digits are lowered so that the
// same commit written in capitals does not cause another fetch. rev must be set, which
// check_source has made sure of.
std::string fetch_identity(const GitSource& g) {
  std::string rev = *g.rev;
  for (char& c : rev) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return g.git + "\n" + rev + "\n";
}

// Staying in the same folder keeps a later rename within one file system. The process id separates
// processes and the counter separates calls within one: for c.so and the tag "build", process 812
// might get .c.so.build-812-0 and then .c.so.build-812-1.
fs::path unique_sibling(const fs::path& path, std::string_view tag) {
  static std::atomic<unsigned> counter{0};
  fs::path p = path.parent_path() /
               ("." + path.filename().string() + "." + std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1)));
  return p;
}

// A subpath names a folder of the pinned checkout: "../x" or "/x" would compile code the commit
// does not pin. Checked on the text before anything is fetched...
BuildStatus check_subpath_text(const std::string& subpath) {
  const fs::path p(subpath);
  // Whole components are compared, so "a..b" passes, while "a/../b" is refused although it would
  // stay inside.
  const bool up = std::any_of(p.begin(), p.end(), [](const fs::path& c) { return c == ".."; });
  if (p.is_absolute() || up) {
    return load_error(Kind::Git, "refusing subpath \"" + subpath + "\": it must be a relative path without \"..\"");
  }
  return std::nullopt;
}

// ...and on the checkout after fetching, where a symlink could still lead out of it.
BuildStatus check_subpath_inside(const GitSource& g, const Dirs& d) {
  if (!g.subpath) return std::nullopt;
  std::error_code ec;
  // Both paths are resolved, because the home itself may lie behind a symlink and the two could
  // not be compared otherwise.
  const fs::path root = fs::canonical(d.checkout, ec);
  if (ec) return load_error(Kind::Git, files::error_text(d.checkout, ec));
  const fs::path grammar = fs::canonical(d.grammar, ec);
  if (ec) return load_error(Kind::Git, files::error_text(d.grammar, ec));
  // The root must be used up component by component. With the root /h/build/c, /h/build/c/sub
  // passes and /h/build/cpp is refused, where a comparison of plain text would accept both.
  if (std::mismatch(root.begin(), root.end(), grammar.begin(), grammar.end()).first != root.end()) {
    return load_error(Kind::Git, "refusing subpath \"" + *g.subpath + "\": it resolves outside the checkout");
  }
  return std::nullopt;
}

// Leaves the pinned commit in the checkout, reusing one that is already noted as such. The note is
// written last, so a fetch that fails or is cut short leaves none and the next call starts over.
BuildStatus fetch(const GitSource& g, const Dirs& d) {
  if (file_exists(d.parser)) {
    // The note does not hold the subpath: after a change of subpath the checkout still serves if
    // parser.c is found at the new place, and is fetched again if not.
    base::Result<std::string> noted = files::read_text(fetch_record(d.checkout), files::kMaxRecordBytes);
    if (noted && *noted == fetch_identity(g)) return std::nullopt;
    // Fetched for another URL or commit (or by an older version that kept no note): what is
    // there is not the pin, so it is fetched again rather than compiled.
  }
  std::error_code ec;
  if (fs::exists(d.checkout, ec)) {
    // The whole folder goes, the old note included; git would also refuse to add a remote "origin"
    // that exists already.
    fs::remove_all(d.checkout, ec);
    if (ec) return load_error(Kind::Git, files::error_text(d.checkout, ec));
  }
  if (base::Status s = files::create_dirs(d.checkout); !s) return load_error(Kind::Git, s.error());
  if (BuildStatus e = run_git(d.checkout, {"init", "-q"})) return e;
  if (BuildStatus e = run_git(d.checkout, {"remote", "add", "origin", g.git})) return e;
  // A set status means failure. Some servers do not hand out a bare commit id, so the cheap fetch
  // of one commit gives way to a full one, and only the second error is reported.
  if (run_git(d.checkout, {"fetch", "-q", "--depth", "1", "origin", *g.rev})) {
    if (BuildStatus e = run_git(d.checkout, {"fetch", "-q", "origin"})) return e;
  }
  if (BuildStatus e = run_git(d.checkout, {"checkout", "-q", *g.rev})) return e;
  if (!file_exists(d.parser)) return load_error(Kind::NoParserSource);
  if (base::Status s = files::write_atomic(fetch_record(d.checkout), fetch_identity(g)); !s) {
    return load_error(Kind::Git, s.error());
  }
  return std::nullopt;
}

// The order is compile, digest, record, rename. A failing compiler and each failing step after it
// remove the temporary file, and the library's own name is touched only by the rename.
BuildStatus compile(std::string_view name, const Dirs& d) {
  set_phase(name, BuildPhase::Compiling);
  const fs::path lib = library_path(name);
  if (base::Status s = files::create_dirs(lib.parent_path()); !s) return load_error(Kind::Compile, s.error());
  std::string cc = "cc";
  // An unset, empty or non-UTF-8 CC leaves "cc". The value becomes a single argument, so "gcc
  // -m32" is not split into a program and an option.
  if (const char* env = std::getenv("CC"); env && *env && base::utf8_is_valid(env)) cc = env;
  // Compiled beside the library and renamed into place: a reader never opens half a file.
  const fs::path tmp = unique_sibling(lib, "build");
  std::vector<std::string> argv{cc, "-shared", "-fPIC", "-O2", "-I", d.source.string(), d.parser.string()};
  // At most one scanner is linked, the C one first. A C++ scanner needs the C++ runtime named,
  // since a C compiler driver does not link it by itself.
  if (file_exists(d.source / "scanner.c")) {
    argv.push_back((d.source / "scanner.c").string());
  } else if (file_exists(d.source / "scanner.cc")) {
    argv.push_back((d.source / "scanner.cc").string());
    argv.push_back("-lstdc++");
  }
  argv.push_back("-o");
  argv.push_back(tmp.string());
  base::Result<ProcessOutput> run = run_process(argv, fs::current_path(), kCompileTimeLimit);
  if (!run) return load_error(Kind::Compile, "failed to run compiler: " + run.error());
  if (run->exit_code != 0) {
    remove_quietly(tmp);
    return load_error(Kind::Compile, failure_text(*run));
  }
  base::Result<std::string> digest = file_sha256(tmp);
  if (!digest) {
    remove_quietly(tmp);
    return load_error(Kind::Compile, digest.error());
  }
  // The digest is taken from the temporary file, whose bytes the rename does not change. Until the
  // rename is done, an older library in place does not match this record, and load_or_build
  // answers that with a rebuild.
  if (base::Status s = files::write_atomic(record_path(lib), *digest); !s) {
    remove_quietly(tmp);
    return load_error(Kind::Compile, s.error());
  }
  std::error_code ec;
  fs::rename(tmp, lib, ec);
  if (ec) {
    remove_quietly(tmp);
    return load_error(Kind::Compile, files::error_text(lib, ec));
  }
  return std::nullopt;
}

// The grammar's own query files, for grammars without shipped ones. Only regular files are
// copied: a downloaded checkout's symlink could otherwise pull any file of the user's into the
// home (and into error texts).
void copy_queries(std::string_view name, const GrammarSource& source, const Dirs& d) {
  const fs::path dest = scrivo_home() / "queries" / std::string(name);
  // One highlights.scm stops the whole copy, so a rebuild does not overwrite a set of queries that
  // is already there.
  if (file_exists(dest / "highlights.scm")) return;
  std::vector<fs::path> candidates{d.checkout / "queries"};
  const bool has_subpath = std::visit([](const auto& s) { return s.subpath.has_value(); }, source);
  if (has_subpath) candidates.push_back(d.grammar / "queries");
  std::error_code ec;
  for (const fs::path& c : candidates) {
    // The status is that of the name itself, so a queries folder that is a symlink is passed over.
    // The first real folder ends the search, even when it holds no .scm file.
    if (!fs::is_directory(fs::symlink_status(c, ec))) continue;
    if (!files::create_dirs(dest)) return;
    for (const auto& entry : fs::directory_iterator(c, ec)) {
      // is_regular_file follows a symlink to its target, so links need the test of their own.
      if (entry.path().extension() != ".scm" || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
      fs::copy_file(entry.path(), dest / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    }
    return;
  }
}

}  // namespace

GrammarLoadError load_error(Kind kind, std::string text) {
  GrammarLoadError e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

GrammarLoadError invalid_query(QueryKind kind, std::string text) {
  GrammarLoadError e = load_error(Kind::InvalidQuery, std::move(text));
  e.query_kind = std::string(kind_name(kind));
  return e;
}

// The last return is for a value outside the enumerators; with no default case, compilers can warn
// about a kind that was not given a text. A Manifest text already says what went wrong and gets no
// prefix.
std::string GrammarLoadError::to_string() const {
  switch (kind) {
    case Kind::NotBuilt: return "not built";
    case Kind::Dlopen: return "dlopen failed: " + text;
    case Kind::MissingSymbol: return "missing language symbol: " + text;
    case Kind::Abi:
      return "grammar ABI " + std::to_string(abi) + " outside supported " + std::to_string(kMinAbi) +
             "..=" + std::to_string(kMaxAbi);
    case Kind::NoManifestEntry: return "no manifest entry";
    case Kind::Git: return "git failed: " + text;
    case Kind::NoParserSource: return "grammar source has no src/parser.c";
    case Kind::Compile: return "compile failed: " + text;
    case Kind::ParserInit: return "tree-sitter parser init failed: " + text;
    case Kind::InvalidQuery: return "invalid " + query_kind + ".scm: " + text;
    case Kind::Manifest: return text;
  }
  return text;
}

// The length refuses "main" or a shortened id such as "1a2b3c4", and the digit test refuses a
// branch whose name happens to have 40 characters.
bool is_pinned_revision(std::string_view rev) {
  if (rev.size() != 40) return false;
  for (char c : rev) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The name enters the path as it is, so build and load_or_build first put it through
// is_valid_grammar_name.
fs::path library_path(std::string_view name) { return scrivo_home() / "grammars" / (std::string(name) + ".so"); }

// The file is read again at each call, so an edit counts from the next build on. A missing
// manifest is an error here, not an empty one.
LoadResult<GrammarSource> read_manifest(std::string_view name) {
  base::Result<std::string> text = files::read_text(scrivo_home() / "grammars.toml", files::kMaxManifestBytes);
  if (!text) return base::Fail{load_error(Kind::Manifest, "cannot read manifest: " + text.error())};
  return manifest_source(*text, name);
}

// The first entry with the name decides. Entries that are not tables or have no name are skipped,
// but a matching entry without a usable source ends the search. If both path and git are given,
// path wins; a git source without rev gets through here and is refused by check_source.
LoadResult<GrammarSource> manifest_source(std::string_view manifest, std::string_view name) {
  base::Result<toml::table> doc = parse_toml(manifest);
  if (!doc) return base::Fail{load_error(Kind::Manifest, "bad manifest: " + doc.error())};
  const toml::array* entries = (*doc)["grammar"].as_array();
  if (!entries) return base::Fail{load_error(Kind::NoManifestEntry)};
  for (const toml::node& el : *entries) {
    const toml::table* t = el.as_table();
    if (!t) continue;
    const std::optional<std::string> n = (*t)["name"].value<std::string>();
    if (!n || *n != name) continue;
    const toml::table* src = (*t)["source"].as_table();
    if (!src) return base::Fail{load_error(Kind::NoManifestEntry)};
    const std::optional<std::string> subpath = (*src)["subpath"].value<std::string>();
    if (auto path = (*src)["path"].value<std::string>()) return GrammarSource(PathSource{*path, subpath});
    if (auto git = (*src)["git"].value<std::string>()) {
      return GrammarSource(GitSource{*git, (*src)["rev"].value<std::string>(), subpath});
    }
    return base::Fail{load_error(Kind::NoManifestEntry)};
  }
  return base::Fail{load_error(Kind::NoManifestEntry)};
}

BuildStatus run_git(const fs::path& dir, const std::vector<std::string>& args) {
  // An ext:: URL names a command for git to run. The option switches that transport off for this
  // call, over what the configuration files say.
  std::vector<std::string> argv{"git", "-c", "protocol.ext.allow=never"};
  argv.insert(argv.end(), args.begin(), args.end());
  base::Result<ProcessOutput> run = run_process(argv, dir, kGitTimeLimit);
  if (!run) return load_error(Kind::Git, "failed to run git: " + run.error());
  if (run->exit_code != 0) return load_error(Kind::Git, failure_text(*run));
  return std::nullopt;
}

BuildStatus check_source(const GrammarSource& source) {
  if (const auto* g = std::get_if<GitSource>(&source)) {
    // Refused before anything is touched: an option-shaped revision or URL would be read by
    // git as an option (--upload-pack=... runs a command), and a branch name unpins the code.
    if (!g->rev) return load_error(Kind::Git, "no pinned revision (rev) for a git source");
    if (!is_pinned_revision(*g->rev)) {
      return load_error(Kind::Git, "revision must be a 40-digit commit id, not \"" + *g->rev + "\"");
    }
    if (g->git.empty() || g->git.front() == '-') {
      return load_error(Kind::Git, "refusing repository URL \"" + g->git + "\"");
    }
    if (g->subpath) return check_subpath_text(*g->subpath);
  }
  return std::nullopt;
}

// The order matters: the name is checked before it becomes part of a path, the source before git
// sees it, and the fetched tree before it is compiled. Queries come last and cannot fail the
// build, as the library is in place by then.
BuildStatus build(std::string_view name) {
  if (!is_valid_grammar_name(name)) return load_error(Kind::NoManifestEntry);
  LoadResult<GrammarSource> source = read_manifest(name);
  if (!source) return source.error();
  if (BuildStatus e = check_source(*source)) return e;
  const Dirs d = dirs_for(name, *source);
  if (std::holds_alternative<PathSource>(*source)) {
    if (!file_exists(d.parser)) return load_error(Kind::Compile, "local grammar source has no " + d.parser.string());
  } else {
    set_phase(name, BuildPhase::Fetching);
    const GitSource& git = std::get<GitSource>(*source);
    if (BuildStatus e = fetch(git, d)) return e;
    // A reused checkout is checked too, since the subpath may have changed since it was fetched.
    if (BuildStatus e = check_subpath_inside(git, d)) return e;
  }
  if (BuildStatus e = compile(name, d)) return e;
  copy_queries(name, *source, d);
  return std::nullopt;
}

// The language points into the opened library's memory, so the two are returned together and must
// be kept together.
LoadResult<LoadedLibrary> load_library(std::string_view name, const fs::path& path) {
  // A private copy: dlopen of a path already open in this process hands back the old code, and
  // checking the digest of the very bytes that are opened leaves no gap for a swap.
  const fs::path copy = unique_sibling(path, "load");
  std::error_code ec;
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return base::Fail{load_error(Kind::Dlopen, files::error_text(path, ec))};
  // Removes the copy on every return from here on, success included: an opened library stays
  // mapped after its file name is gone.
  struct Cleanup {
    fs::path p;
    ~Cleanup() { remove_quietly(p); }
  } cleanup{copy};

  // A read error is the outer failure and a missing record the inner empty value; the test below
  // treats a missing record like a wrong one.
  const base::Result<std::optional<std::string>> recorded =
      files::read_if_present(record_path(path), files::kMaxRecordBytes);
  if (!recorded) return base::Fail{load_error(Kind::Dlopen, recorded.error())};
  base::Result<std::string> actual = file_sha256(copy);
  if (!actual) return base::Fail{load_error(Kind::Dlopen, actual.error())};
  if (!*recorded || std::string(base::trim_white_space(**recorded)) != *actual) {
    return base::Fail{load_error(Kind::Dlopen, path.string() + ": not the library this program built (its SHA-256 " +
                                                   "does not match " + record_path(path).filename().string() + ")")};
  }
  // RTLD_NOW makes an unresolved scanner function fail here and not in the middle of a parse.
  // RTLD_LOCAL keeps one grammar's symbols from serving another's lookups.
  void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = ::dlerror();
    return base::Fail{load_error(Kind::Dlopen, err ? err : "unknown error")};
  }
  auto library = std::make_shared<Library>(handle);
  ::dlerror();
  using LanguageFn = const TSLanguage* (*)();
  // The message was cleared just before, so that the one read on failure belongs to this lookup.
  // For "c_sharp" the symbol is tree_sitter_c_sharp.
  auto fn = reinterpret_cast<LanguageFn>(library->symbol("tree_sitter_" + std::string(name)));
  if (!fn) {
    const char* err = ::dlerror();
    return base::Fail{load_error(Kind::MissingSymbol, err ? err : "tree_sitter_" + std::string(name))};
  }
  const TSLanguage* language = fn();
  if (!language) {  // the runtime would read through it at the first use
    return base::Fail{load_error(Kind::MissingSymbol, "tree_sitter_" + std::string(name) + "() returned no language")};
  }
  const std::uint32_t abi = ts_language_version(language);
  if (abi < kMinAbi || abi > kMaxAbi) {
    GrammarLoadError e = load_error(Kind::Abi);
    e.abi = abi;
    return base::Fail{e};
  }
  return LoadedLibrary{std::move(library), language};
}

// The parser is dropped at once; it is made only to see whether the runtime accepts the language.
BuildStatus check_parser_init(const TSLanguage* language) {
  base::Result<Parser> parser = new_parser(language);
  if (!parser) return load_error(Kind::ParserInit, parser.error());
  return std::nullopt;
}

// Entry i of the texts belongs to entry i of kQueryKinds, so both must keep the same order. Absent
// queries are skipped and the first bad one ends the check.
BuildStatus validate_queries(const TSLanguage* language, const QueryTexts& queries) {
  for (std::size_t i = 0; i < queries.size(); ++i) {
    if (!queries[i]) continue;
    base::Result<Query> q = Query::compile(language, *queries[i]);
    if (!q) return invalid_query(kQueryKinds[i], q.error());
  }
  return std::nullopt;
}

// A stale source, a failed load and a failed query check can each cause one rebuild, so a call
// builds three times at most and does not loop. A language the runtime refuses is reported without
// a rebuild.
LoadResult<LoadedGrammar> load_or_build(std::string_view name) {
  if (!is_valid_grammar_name(name)) return base::Fail{load_error(Kind::NoManifestEntry)};
  const fs::path lib = library_path(name);
  const std::string grammar(name);

  // A local grammar whose sources changed since the library was built.
  if (file_exists(lib)) {
    LoadResult<GrammarSource> source = read_manifest(name);
    // An unreadable manifest only skips this comparison, so a library that is already built can
    // still be opened. Git sources are not compared by time.
    if (source && std::holds_alternative<PathSource>(*source)) {
      if (const std::optional<fs::file_time_type> built = mtime(lib)) {
        const Dirs d = dirs_for(name, *source);
        for (const char* f : {"parser.c", "scanner.c", "scanner.cc"}) {
          const std::optional<fs::file_time_type> t = mtime(d.source / f);
          // A missing file and an equal time both count as fresh: with a library from 10:00, a
          // scanner.c from 10:05 causes the rebuild and one from 10:00 does not.
          if (!t || *t <= *built) continue;
          LOGLIB_INFO_VALUE("rebuilding stale local grammar", grammar);
          remove_quietly(lib);
          if (BuildStatus e = build(name)) return base::Fail{*e};
          break;
        }
      }
    }
  }

  std::optional<LoadedLibrary> opened;
  if (!file_exists(lib)) {
    if (BuildStatus e = build(name)) return base::Fail{*e};
    set_phase(name, BuildPhase::Loading);
    opened = BASE_TRY(load_library(name, lib));
  } else {
    set_phase(name, BuildPhase::Loading);
    LoadResult<LoadedLibrary> r = load_library(name, lib);
    // Reached for a library that does not match its record, for instance, or whose ABI is outside
    // the supported range. The second failure is final.
    if (!r) {
      const GrammarLoadError error = r.error();
      LOGLIB_WARN("rebuilding grammar after load error", grammar, error.to_string());
      remove_quietly(lib);
      if (BuildStatus e = build(name)) return base::Fail{*e};
      set_phase(name, BuildPhase::Loading);
      r = load_library(name, lib);
      if (!r) return base::Fail{r.error()};
    }
    opened = std::move(r).value();
  }

  if (BuildStatus e = check_parser_init(opened->language)) return base::Fail{*e};
  base::Result<QueryTexts, QueryReadError> queries = query_sources(name);
  // A file that cannot be read is refused as it is: a rebuild cannot mend the home's files.
  if (!queries) return base::Fail{invalid_query(queries.error().kind, queries.error().text)};
  // The query files may be newer than the library and name nodes it lacks, which a fresh build can
  // cure.
  if (BuildStatus e = validate_queries(opened->language, *queries)) {
    const GrammarLoadError error = *e;
    LOGLIB_WARN("rebuilding grammar after query validation error", grammar, error.to_string());
    opened.reset();  // released before the rebuild; nothing else holds it
    remove_quietly(lib);
    if (BuildStatus b = build(name)) return base::Fail{*b};
    set_phase(name, BuildPhase::Loading);
    opened = BASE_TRY(load_library(name, lib));
    if (BuildStatus p = check_parser_init(opened->language)) return base::Fail{*p};
    // Read again, because the build may have copied query files into the home.
    queries = query_sources(name);
    if (!queries) return base::Fail{invalid_query(queries.error().kind, queries.error().text)};
    if (BuildStatus v = validate_queries(opened->language, *queries)) return base::Fail{*v};
  }
  return LoadedGrammar{std::move(opened->library), opened->language, std::move(*queries)};
}

}  // namespace synhl::grammar
