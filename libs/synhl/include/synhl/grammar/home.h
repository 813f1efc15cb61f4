#pragma once
// The grammar home (~/.scrivo): its manifest, query files and seed digests.
//
//   scrivo_home()            $HOME/.scrivo (".scrivo" when HOME is unset or empty); recomputed
//                            on every call
//   set_home_dir_name(name)  replaces ".scrivo" for the rest of the process; only the first
//                            accepted call counts, and only one plain relative component
//                            ("[A-Za-z0-9_.-]+", not "." or "..") is accepted
//   seed()                   creates grammars/ and queries/, writes or extends the manifest,
//                            writes the shipped query files that the user has not edited
//   query_sources(grammar)   the six resolved query texts, "; inherits:" lines expanded
//
// Names that become path components (grammar names, inherited names) are accepted only when
// they match [A-Za-z0-9_]+ (is_valid_grammar_name); anything else is treated as absent.
//
// The seed never deletes a file and never overwrites a query file the user changed: a file is
// written only when its digest equals its record, the shipped text's digest, or a digest of
// an earlier shipped text. Every write goes through a temporary file and a rename.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace synhl::grammar {

enum class QueryKind : std::uint8_t { Highlights = 0, Textobjects, Symbols, Locals, Injections, Indents };
inline constexpr std::array<QueryKind, 6> kQueryKinds{QueryKind::Highlights, QueryKind::Textobjects,
                                                      QueryKind::Symbols,    QueryKind::Locals,
                                                      QueryKind::Injections, QueryKind::Indents};
// "highlights", "textobjects", "symbols", "locals", "injections", "indents".
std::string_view kind_name(QueryKind kind);

// The six query texts of a grammar in QueryKind order; none where the grammar has no file.
using QueryTexts = std::array<std::optional<std::string>, 6>;

// One shipped query file: its path under queries/ ("ecma/highlights.scm") and its text.
struct SeedFile {
  std::string_view path;
  std::string_view text;
};
// The shipped seed manifest, written verbatim when no manifest exists.
std::string_view seed_manifest();
// The 57 shipped query files, in seeding order.
std::span<const SeedFile> seed_files();
// A digest of an earlier shipped text of path that still counts as unedited; none for most.
std::optional<std::string_view> superseded_digest(std::string_view path);

bool is_valid_grammar_name(std::string_view name);

std::filesystem::path scrivo_home();
bool set_home_dir_name(std::string_view name);

base::Status seed();

// The seed digest: 64-bit FNV-1a of the bytes as 16 lowercase hexadecimal digits.
std::string seed_digest(std::string_view text);
// The seed manifest's entries as blocks "[[grammar]]\n...", header comments dropped.
std::vector<std::string> split_seed_blocks(std::string_view manifest);
// The manifest text with the blocks whose names are missing appended; none when nothing is
// missing. existing are the names the document already defines.
std::optional<std::string> merged_manifest(std::string_view old_text, std::span<const std::string> existing,
                                           std::string_view seed_text);

// "; inherits:" chains are followed at most kMaxInheritDepth files deep (the file itself
// counts as one), and one resolution takes at most kMaxInheritedGrammars distinct inherited
// names (a name without a file counts; one seen before costs nothing). Past either, the
// resolution fails naming the file whose inherits line went too far:
//   "{path}: inherits chain deeper than 64 files"
//   "{path}: query inherits more than 256 grammars"
// A grammar already visited contributes nothing, so cycles and repeated names end quietly.
inline constexpr std::size_t kMaxInheritDepth = 64;
inline constexpr std::size_t kMaxInheritedGrammars = 256;

// One resolved query text; none when the grammar has no such file. An error names the query
// file (or an inherited one) that could not be read, or the one past a limit above.
base::Result<std::optional<std::string>> query_source(std::string_view grammar, QueryKind kind);
struct QueryReadError {
  QueryKind kind = QueryKind::Highlights;
  std::string text;  // "{path}: not a regular file", ...
};
base::Result<QueryTexts, QueryReadError> query_sources(std::string_view grammar);
base::Result<std::optional<std::string>> resolve_query(const std::filesystem::path& queries_dir,
                                                       std::string_view grammar, QueryKind kind,
                                                       std::vector<std::string>& visited);
std::filesystem::path seed_hash_path(const std::filesystem::path& queries_dir, std::string_view relative_path);
base::Status write_seed_hash(const std::filesystem::path& queries_dir, std::string_view relative_path,
                             std::string_view seed_text);

}  // namespace synhl::grammar
