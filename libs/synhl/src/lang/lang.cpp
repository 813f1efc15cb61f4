/*
 * Holds the table of known languages and answers questions about it: by id, by name and by file
 * path. Lookups by id go through kIndex, built at compile time from kSpecs, while lookups by name
 * or path scan the table in order and take the first match. Some ids, such as JsonLines and Csv,
 * have no record, so name, grammar_name and from_path deal with them by hand. Asking spec for such
 * an id is a fatal error, not an empty answer. All data is constant, so the returned views and
 * references stay valid throughout the program.
 */
#include "synhl/lang.h"

#include <array>

#include "base/fatal.h"
#include "base/utf8.h"

namespace synhl::lang {
namespace {

using SV = std::string_view;
constexpr std::span<const SV> kNone{};

// The records keep spans into these arrays rather than copies, so the arrays need static storage.
constexpr std::array<SV, 1> kRs{"rs"}, kPy{"py"}, kZig{"zig"}, kJs{"js"}, kTs{"ts"}, kJson{"json"},
    kToml{"toml"}, kCss{"css"}, kHtml{"html"}, kLua{"lua"}, kSql{"sql"}, kGo{"go"},
    kJust{"just"}, kWyx{"wyx"};
constexpr std::array<SV, 2> kMd{"md", "markdown"}, kXml{"svg", "xml"}, kSh{"sh", "bash"},
    kNuAll{"nu", "nuon"}, kC{"c", "h"}, kHcl{"tf", "hcl"}, kYaml{"yml", "yaml"},
    kDiff{"diff", "patch"}, kDockerNames{"Dockerfile", "dockerfile"};
constexpr std::array<SV, 4> kJustNames{"justfile", "Justfile", ".justfile", ".Justfile"};

constexpr CommentPair kSlashStar{"/*", "*/"};
constexpr CommentPair kHtmlComment{"<!--", "-->"};

// The name and the grammar are separate: "shell" uses the grammar "bash", "nushell" uses "nu", and
// TypeScript uses the "javascript" one. A record with neither extensions nor file names, such as
// "markdown_inline", cannot be found by path, only by name or id. An extension listed twice would
// go to the earlier record.
constexpr std::array<LanguageSpec, 25> kSpecs{{
    {"rust", kRs, kNone, "rust", "//", kSlashStar, LanguageId::Rust},
    {"python", kPy, kNone, "python", "#", std::nullopt, LanguageId::Python},
    {"zig", kZig, kNone, "zig", "//", std::nullopt, LanguageId::Zig},
    {"javascript", kJs, kNone, "javascript", "//", kSlashStar, LanguageId::JavaScript},
    {"typescript", kTs, kNone, "javascript", "//", kSlashStar, LanguageId::TypeScript},
    {"json", kJson, kNone, "json", std::nullopt, std::nullopt, LanguageId::Json},
    {"toml", kToml, kNone, "toml", "#", std::nullopt, LanguageId::Toml},
    {"markdown", kMd, kNone, "markdown", std::nullopt, kHtmlComment, LanguageId::Markdown},
    {"markdown_inline", kNone, kNone, "markdown_inline", std::nullopt, kHtmlComment,
     LanguageId::MarkdownInline},
    {"css", kCss, kNone, "css", std::nullopt, kSlashStar, LanguageId::Css},
    {"html", kHtml, kNone, "html", std::nullopt, kHtmlComment, LanguageId::Html},
    {"xml", kXml, kNone, "xml", std::nullopt, kHtmlComment, LanguageId::Xml},
    {"shell", kSh, kNone, "bash", "#", std::nullopt, LanguageId::Shell},
    {"nushell", kNuAll, kNone, "nu", "#", std::nullopt, LanguageId::Nushell},
    {"c", kC, kNone, "c", "//", kSlashStar, LanguageId::C},
    {"lua", kLua, kNone, "lua", "--", CommentPair{"--[[", "]]"}, LanguageId::Lua},
    {"sql", kSql, kNone, "sql", "--", kSlashStar, LanguageId::Sql},
    {"hcl", kHcl, kNone, "hcl", "#", kSlashStar, LanguageId::Hcl},
    {"go", kGo, kNone, "go", "//", kSlashStar, LanguageId::Go},
    {"yaml", kYaml, kNone, "yaml", "#", std::nullopt, LanguageId::Yaml},
    {"dockerfile", kNone, kDockerNames, "dockerfile", "#", std::nullopt, LanguageId::Dockerfile},
    {"just", kJust, kJustNames, "just", "#", std::nullopt, LanguageId::Just},
    {"diff", kDiff, kNone, "diff", std::nullopt, std::nullopt, LanguageId::Diff},
    {"wyx", kWyx, kNone, "wyx", "#", std::nullopt, LanguageId::Wyx},
    {"rust_format_args", kNone, kNone, "rust_format_args", std::nullopt, std::nullopt,
     LanguageId::RustFormatArgs},
}};

// Indexed by the value of LanguageId, so the order must follow the enum, including the ids that
// have no record in kSpecs.
constexpr std::array<SV, kLanguageCount> kDebugNames{
    "Rust", "Python", "Zig", "JavaScript", "TypeScript", "Json", "JsonLines", "Csv", "Tsv", "Log", "Toml",
    "Markdown", "MarkdownInline", "Wit", "Css", "Html", "Xml", "Shell", "Nushell", "C", "Lua", "Sql",
    "Hcl", "Go", "Yaml", "Dockerfile", "Just", "Diff", "Wyx", "RustFormatArgs", "Plain"};

// Index into kSpecs per LanguageId value; -1 for the values without a record.
constexpr std::array<int, kLanguageCount> make_index() {
  std::array<int, kLanguageCount> index{};
  for (int& i : index) i = -1;
  // Each record is placed by its own id, so the order of kSpecs need not follow the enum.
  for (int i = 0; i < static_cast<int>(kSpecs.size()); ++i) index[static_cast<int>(kSpecs[i].id)] = i;
  return index;
}
constexpr std::array<int, kLanguageCount> kIndex = make_index();

const LanguageSpec* find_spec(LanguageId id) {
  const int i = kIndex[static_cast<int>(id)];
  return i < 0 ? nullptr : &kSpecs[i];
}

// The final component the way the platform's path syntax sees it: empty and "." components
// are skipped (so "dir/" and "dir/." name "dir"), and ".." or no component at all gives none.
std::optional<SV> file_name(SV path) {
  std::optional<SV> last;
  std::size_t pos = 0;
  // The loop also runs when pos equals the size, which gives the empty part after a trailing
  // slash. For "src/./main.rs/" the parts are "src", ".", "main.rs" and "", and "main.rs" remains.
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == SV::npos) end = path.size();
    const SV part = path.substr(pos, end - pos);
    if (!part.empty() && part != ".") last = part;
    else if (part == "." && pos == 0) last = part;  // a leading "." is a component of its own
    pos = end + 1;
  }
  // "a/.." ends in a parent reference and "." names no file, so both give none.
  if (!last || *last == ".." || *last == ".") return std::nullopt;
  return last;
}

// The text after the last "."; none when there is no dot or the only dot is the first character.
std::optional<SV> extension(SV name) {
  const std::size_t dot = name.rfind('.');
  // "a.tar.gz" gives "gz", and ".rs" gives none because it is a hidden file's name. "name." gives
  // an empty text, which from_path turns away.
  if (dot == SV::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

std::span<const LanguageSpec> all_specs() { return kSpecs; }

// Plain and the ids marked -1 in kIndex end in base::fatal, so callers have to rule them out
// beforehand.
const LanguageSpec& spec(LanguageId id) {
  if (id == LanguageId::Plain) base::fatal("plain text has no language spec");
  const LanguageSpec* s = find_spec(id);
  if (!s) base::fatal("all language ids must have specs");
  return *s;
}

// The ids listed here have no record and must be answered before the default, where spec would be
// fatal.
std::string_view name(LanguageId id) {
  switch (id) {
    case LanguageId::JsonLines: return "jsonl";
    case LanguageId::Csv: return "csv";
    case LanguageId::Tsv: return "tsv";
    case LanguageId::Log: return "log";
    case LanguageId::Plain: return "plain";
    default: return spec(id).name;
  }
}

// Unlike name, this has no answer for the listed ids: asking for their grammar is a caller's error
// and fatal.
std::string_view grammar_name(LanguageId id) {
  switch (id) {
    case LanguageId::JsonLines: base::fatal("jsonl has no tree-sitter grammar");
    case LanguageId::Csv: base::fatal("csv has no tree-sitter grammar");
    case LanguageId::Tsv: base::fatal("tsv has no tree-sitter grammar");
    case LanguageId::Log: base::fatal("log has no tree-sitter grammar");
    case LanguageId::Plain: base::fatal("plain has no tree-sitter grammar");
    default: return spec(id).grammar;
  }
}

std::optional<std::string_view> line_comment(LanguageId id) {
  if (is_plain(id)) return std::nullopt;
  return spec(id).line_comment;
}

std::optional<CommentPair> block_comment(LanguageId id) {
  if (is_plain(id)) return std::nullopt;
  return spec(id).block_comment;
}

// Compares grammar names, not ids: JavaScript and TypeScript give true, while a plain id gives
// false even when compared with itself.
bool shares_grammar(LanguageId a, LanguageId b) {
  if (is_plain(a) || is_plain(b)) return false;
  return spec(a).grammar == spec(b).grammar;
}

// A path of no known language gives false. For example, "a.ts" shares its grammar with JavaScript.
bool path_shares_grammar(std::string_view path, LanguageId id) {
  const std::optional<LanguageId> found = from_path(path);
  if (!found || is_plain(*found) || is_plain(id)) return false;
  return shares_grammar(*found, id);
}

// Matches the record's name exactly, with case: "shell" is found but "bash" and "Rust" are not. It
// does not undo name for every id, since "jsonl", "csv" and "plain" have no record and give none.
std::optional<LanguageId> from_name(std::string_view text) {
  for (const LanguageSpec& s : kSpecs) {
    if (s.name == text) return s.id;
  }
  return std::nullopt;
}

// Whole file names are tried before extensions. This matters for ".justfile", which has no
// extension by the rule above and is found by name alone. Both comparisons respect case, so
// "MAIN.RS" gives none.
std::optional<LanguageId> from_path(std::string_view path) {
  const std::optional<SV> name = file_name(path);
  if (!name) return std::nullopt;
  // An invalid name skips the file name table but does not end the search: the extension is
  // checked on its own, so a name with a broken byte before ".rs" is still Rust.
  if (base::utf8_is_valid(*name)) {
    for (const LanguageSpec& s : kSpecs) {
      for (SV f : s.file_names) {
        if (f == *name) return s.id;
      }
    }
  }
  const std::optional<SV> ext = extension(*name);
  if (!ext || ext->empty() || !base::utf8_is_valid(*ext)) return std::nullopt;
  for (const LanguageSpec& s : kSpecs) {
    for (SV e : s.extensions) {
      if (e == *ext) return s.id;
    }
  }
  // These formats have no record to hold their extensions, so they are matched here; "ndjson" is a
  // second spelling for JsonLines.
  if (*ext == "jsonl" || *ext == "ndjson") return LanguageId::JsonLines;
  if (*ext == "csv") return LanguageId::Csv;
  if (*ext == "tsv") return LanguageId::Tsv;
  if (*ext == "log") return LanguageId::Log;
  return std::nullopt;
}

// Works for ids without a record too, and gives "?" for a value outside the table instead of
// failing, which suits log and debug text.
std::string_view debug_name(LanguageId id) {
  const auto i = static_cast<std::size_t>(id);
  return i < kDebugNames.size() ? kDebugNames[i] : SV("?");
}

}  // namespace synhl::lang
