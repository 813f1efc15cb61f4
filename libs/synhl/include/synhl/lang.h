#pragma once
// The language table: every text mode the library knows, and one static record per language
// that has a tree-sitter grammar.
//
//   spec(id)                       the static record (fatal for a plain mode and for Wit)
//   name(id) / grammar_name(id)    identifying name / tree-sitter grammar name
//   line_comment / block_comment   comment tokens; none for a plain mode
//   shares_grammar(a, b)           both have records naming the same grammar
//   from_name(text)                exact record name; none otherwise
//   from_path(path)                whole file name first, then the extension (case-sensitive)
//   path_shares_grammar(path, id)  from_path(path) shares a grammar with id
//
// Everything here is constant data and pure functions: no allocation, no locks.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace synhl::lang {

enum class LanguageId : std::uint8_t {
  Rust = 0, Python, Zig, JavaScript, TypeScript, Json, JsonLines, Csv, Tsv, Log, Toml,
  Markdown, MarkdownInline, Wit, Css, Html, Xml, Shell, Nushell, C, Lua, Sql, Hcl, Go,
  Yaml, Dockerfile, Just, Diff, Wyx, RustFormatArgs, Plain,
};
inline constexpr int kLanguageCount = 31;

using CommentPair = std::pair<std::string_view, std::string_view>;

struct LanguageSpec {
  std::string_view name;
  std::span<const std::string_view> extensions;
  std::span<const std::string_view> file_names;
  std::string_view grammar;
  std::optional<std::string_view> line_comment;
  std::optional<CommentPair> block_comment;
  LanguageId id;
};

// The 25 records in table order (the order the registry walks them in).
std::span<const LanguageSpec> all_specs();

// JsonLines, Csv, Tsv, Log and Plain: no record, no grammar, highlighted as plain text.
constexpr bool is_plain(LanguageId id) {
  return id == LanguageId::JsonLines || id == LanguageId::Csv || id == LanguageId::Tsv ||
         id == LanguageId::Log || id == LanguageId::Plain;
}

const LanguageSpec& spec(LanguageId id);
std::string_view name(LanguageId id);
std::string_view grammar_name(LanguageId id);
std::optional<std::string_view> line_comment(LanguageId id);
std::optional<CommentPair> block_comment(LanguageId id);
bool shares_grammar(LanguageId a, LanguageId b);
bool path_shares_grammar(std::string_view path, LanguageId id);
std::optional<LanguageId> from_name(std::string_view text);
std::optional<LanguageId> from_path(std::string_view path);

// The enumerator's own name ("Rust", "MarkdownInline"), as a debug rendering prints it.
std::string_view debug_name(LanguageId id);

}  // namespace synhl::lang
