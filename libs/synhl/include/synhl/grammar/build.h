#pragma once
// Building and loading one grammar: find grammars/<name>.so in the grammar home, or fetch the
// sources with git and compile them with the C compiler, open the library, check its ABI and
// validate the grammar's queries against it (rebuilding once when it is stale, fails to load
// or rejects its queries). Everything runs on the calling thread and blocks it.
//
// Loading a library runs code that was downloaded. So only a full 40-digit commit is ever
// fetched (git verifies the objects against it), a checkout fetched for another URL or commit
// is fetched again, and a library is loaded only when its SHA-256 equals the record written
// when this program compiled it (grammars/<name>.so.sha256); a library without a matching
// record is rebuilt. Each load opens a private copy of the file, so a rebuilt library is
// really loaded even while the process still holds the old one.

#include <tree_sitter/api.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/result.h"
#include "synhl/grammar/home.h"
#include "synhl/grammar/library.h"

namespace synhl::grammar {

inline constexpr std::uint32_t kMinAbi = 13;
inline constexpr std::uint32_t kMaxAbi = 15;

struct GrammarLoadError {
  // Git is what failed while fetching a git source (or was refused before it); Manifest is a
  // grammars.toml that cannot be read or parsed, whatever source the grammar has.
  enum class Kind : std::uint8_t {
    NotBuilt, Dlopen, MissingSymbol, Abi, NoManifestEntry, Git, NoParserSource, Compile, ParserInit, InvalidQuery,
    Manifest,
  };
  Kind kind = Kind::NotBuilt;
  // The payload text of Dlopen, MissingSymbol, Git, Compile, ParserInit, InvalidQuery, Manifest.
  std::string text;
  std::string query_kind;  // InvalidQuery: "highlights", ...
  std::uint32_t abi = 0;   // Abi

  // The display text: "not built", "dlopen failed: {}", "grammar ABI 16 outside supported 13..=15",
  // "cannot read manifest: {}", ...
  std::string to_string() const;
};
GrammarLoadError load_error(GrammarLoadError::Kind kind, std::string text = {});
// "invalid {kind}.scm: {text}".
GrammarLoadError invalid_query(QueryKind kind, std::string text);

template <class T>
using LoadResult = base::Result<T, GrammarLoadError>;
// Success (none) or the error.
using BuildStatus = std::optional<GrammarLoadError>;

struct GitSource {
  std::string git;
  std::optional<std::string> rev;
  std::optional<std::string> subpath;
};
struct PathSource {
  std::filesystem::path path;  // a relative path is taken from the grammar home
  std::optional<std::string> subpath;
};
using GrammarSource = std::variant<GitSource, PathSource>;

enum class BuildPhase : std::uint8_t { Fetching = 0, Compiling = 1, Loading = 2 };

struct LoadedLibrary {
  LibraryHandle library;
  const TSLanguage* language = nullptr;
};

struct LoadedGrammar {
  LibraryHandle library;
  const TSLanguage* language = nullptr;
  QueryTexts queries;
};

LoadResult<GrammarSource> read_manifest(std::string_view name);
// The source of grammar `name` in a manifest's text.
LoadResult<GrammarSource> manifest_source(std::string_view manifest, std::string_view name);
LoadResult<LoadedGrammar> load_or_build(std::string_view name);
BuildStatus build(std::string_view name);
// What build refuses before touching anything: a git source without a 40-digit revision, with
// an option-shaped URL, or with a subpath that is absolute or has a ".." component.
BuildStatus check_source(const GrammarSource& source);
BuildStatus run_git(const std::filesystem::path& dir, const std::vector<std::string>& args);
std::filesystem::path library_path(std::string_view name);
LoadResult<LoadedLibrary> load_library(std::string_view name, const std::filesystem::path& path);
BuildStatus check_parser_init(const TSLanguage* language);
BuildStatus validate_queries(const TSLanguage* language, const QueryTexts& queries);

// True for exactly 40 hexadecimal digits: the only revisions that reach git.
bool is_pinned_revision(std::string_view rev);

}  // namespace synhl::grammar
