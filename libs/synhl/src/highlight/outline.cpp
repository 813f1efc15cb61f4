// Local definitions and references from the locals query, and the document outline from the
// symbols query or, without one, from line rules (Rust items, Markdown headings, a few
// generic keywords).

#include <unicode/uchar.h>

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "synhl/grammar/registry.h"
#include "outline.h"

namespace synhl::highlight {

namespace {

using lang::LanguageId;
using std::string_view;

// Matching captures have this prefix cut off and the rest becomes the kind:
// "local.definition.variable.parameter" yields "variable.parameter".
constexpr string_view kDefinition = "local.definition.";
// Has no final dot, unlike the other two, so a bare "local.reference" matches as well and leaves
// an empty kind. A longer name keeps its dot in the kind.
constexpr string_view kReference = "local.reference";
constexpr string_view kSymbol = "symbol.";

// Document lines split at line feeds, a carriage return before a line feed dropped.
std::vector<string_view> split_lines(string_view text) {
  // The views point into text, which must outlive them. Text ending in a line feed gives a last
  // empty line, and empty text gives one empty line, so indexes agree with tree-sitter's rows.
  std::vector<string_view> lines;
  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    string_view line = text.substr(pos, nl == string_view::npos ? string_view::npos : nl - pos);
    if (nl != string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// Characters of line before byte column (at most the whole line).
std::size_t char_column(string_view line, std::size_t byte_column) {
  // Tree-sitter columns count bytes while the results count characters: in "éx", the x is at byte
  // column 2 and character column 1.
  return base::utf8_count(line.substr(0, std::min(byte_column, line.size())));
}

// A row outside count or the list gives column 0 instead of reading past the end. It is a template
// because callers hold lines either as views or as strings.
template <class Lines>
std::size_t column_in(const Lines& lines, std::size_t count, TSPoint point) {
  if (point.row >= count || point.row >= lines.size()) return 0;
  return char_column(lines[point.row], point.column);
}

// The line rules use this as a symbol's column: two spaces before "fn" give 2.
std::size_t leading_space_bytes(string_view line) { return line.size() - base::trim_white_space_start(line).size(); }

// Runs f on the captures in the order the matches arrive. The state must hold a tree. A node hit
// by several patterns is passed several times, which is why the callers remove duplicates.
template <class F>
void for_each_capture(const SyntaxState& state, const Query& query, string_view source, F&& f) {
  QueryCursor cursor;
  cursor.exec(query, ts_tree_root_node(state.tree()), source);
  TSQueryMatch match;
  while (cursor.next_match(match)) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) f(query.capture_name(match.captures[i].index), match.captures[i].node);
  }
}

// Only neighbours are compared, and the first of a run is kept. When one node is captured under
// two kinds in a row, the kind that came first survives.
template <class T>
void drop_consecutive_same_position(std::vector<T>& records) {
  records.erase(std::unique(records.begin(), records.end(),
                            [](const T& a, const T& b) { return a.line == b.line && a.column == b.column; }),
                records.end());
}

// Digits are accepted in any place, the first included, so leading_identifier takes "3d" whole.
// The three number categories go beyond ASCII digits and include characters such as "²".
bool is_identifier_char(char32_t c) {
  if (c == '_') return true;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  const int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Turns "## Title ##" into the title "Title" of kind "h2". One to six hashes are allowed, with
// white space required after them, so "#tag" is no heading.
std::optional<OutlineSymbol> atx_heading(string_view line, std::size_t index) {
  const string_view t = base::trim_white_space_start(line);
  std::size_t hashes = 0;
  while (hashes < t.size() && t[hashes] == '#') ++hashes;
  if (hashes < 1 || hashes > 6 || hashes >= t.size()) return std::nullopt;
  const base::Utf8Step next = base::utf8_next(t, hashes);
  if (!next.valid || !base::is_white_space(next.scalar)) return std::nullopt;
  string_view title = base::trim_white_space(t.substr(hashes));
  while (!title.empty() && title.back() == '#') title.remove_suffix(1);
  title = base::trim_white_space(title);
  if (title.empty()) return std::nullopt;
  return OutlineSymbol{std::string(title), std::string("h") + std::to_string(hashes), index, leading_space_bytes(line)};
}

std::vector<OutlineSymbol> markdown_headings(const std::vector<std::string>& lines, std::size_t count) {
  std::vector<OutlineSymbol> out;
  bool in_fence = false;
  for (std::size_t i = 0; i < count; ++i) {
    const string_view line = lines[i];
    const string_view t = base::trim_white_space_start(line);
    // Either marker flips the state, so lines starting with "#" inside a code block are not taken
    // for headings. A fence left open hides the rest of the document.
    if (t.starts_with("```") || t.starts_with("~~~")) {
      in_fence = !in_fence;
      continue;
    }
    if (in_fence) continue;
    if (std::optional<OutlineSymbol> h = atx_heading(line, i)) {
      out.push_back(std::move(*h));
      continue;
    }
    // From here on the line is tried as an underline for the heading text above it, which the
    // first line doesn't have.
    if (i == 0) continue;
    const string_view prev = base::trim_white_space(lines[i - 1]);
    const string_view under = base::trim_white_space(line);
    // The length test also keeps out blank lines, which would otherwise pass both searches below,
    // as they hold no character other than "=" or "-".
    if (prev.empty() || under.size() < 3) continue;
    const bool h1 = under.find_first_not_of('=') == string_view::npos;
    const bool h2 = under.find_first_not_of('-') == string_view::npos;
    if (h1 || h2) out.push_back(OutlineSymbol{std::string(prev), h1 ? "h1" : "h2", i - 1, leading_space_bytes(lines[i - 1])});
  }
  return out;
}

}  // namespace

std::string_view leading_identifier(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const base::Utf8Step step = base::utf8_next(text, pos);
    // Malformed UTF-8 ends the identifier just as a foreign character does, so the prefix returned
    // is well formed. It is a view into text and may be empty.
    if (!step.valid || !is_identifier_char(step.scalar)) break;
    pos += step.length;
  }
  return text.substr(0, pos);
}

std::vector<LocalDefinition> collect_local_definitions(const SyntaxState& state) {
  std::vector<LocalDefinition> out;
  const std::optional<Query>& locals = state.query(grammar::QueryKind::Locals);
  if (!state.tree() || !locals || state.text().empty()) return out;
  const std::vector<string_view> lines = split_lines(state.text());
  for_each_capture(state, *locals, state.text(), [&](string_view name, TSNode node) {
    // Imports are left out by their exact capture name, so definitions_of and find_definition
    // don't see them either.
    if (!name.starts_with(kDefinition) || name == "local.definition.import") return;
    const string_view text = node_text(node, state.text());
    // Names that are not valid UTF-8 are dropped rather than repaired.
    if (text.empty() || !base::utf8_is_valid(text)) return;
    const TSPoint p = ts_node_start_point(node);
    out.push_back(LocalDefinition{std::string(text), std::string(name.substr(kDefinition.size())), p.row,
                                  column_in(lines, lines.size(), p)});
  });
  drop_consecutive_same_position(out);
  return out;
}

std::vector<LocalDefinition> SyntaxState::local_definitions() const { return collect_local_definitions(*this); }

std::vector<DefinitionSite> SyntaxState::definitions_of(std::string_view name) const {
  std::vector<DefinitionSite> out;
  // The temporary list lives until the loop ends and belongs to nobody else, so the kind strings
  // can be moved out of it.
  for (LocalDefinition& d : collect_local_definitions(*this)) {
    if (d.name == name) out.push_back(DefinitionSite{std::move(d.kind), d.line, d.column});
  }
  return out;
}

// Finds the last variable definition at or before the given place; only positions decide, not
// scopes. With definitions at (2, 4) and (7, 4), a use at (9, 1) gets the second and one at (5, 0)
// the first.
std::optional<DefinitionSite> SyntaxState::find_definition(std::string_view name, std::size_t line,
                                                           std::size_t column) const {
  std::optional<DefinitionSite> best;
  for (DefinitionSite& d : definitions_of(name)) {
    if (d.kind != "variable" && !d.kind.starts_with("variable.")) continue;
    // Pairs compare the line first and the column only on equal lines, so (3, 20) comes before (4,
    // 2). The column is in characters, as in the definitions.
    if (std::pair(d.line, d.column) > std::pair(line, column)) continue;
    // With >= the later entry wins when two definitions share a position.
    if (!best || std::pair(d.line, d.column) >= std::pair(best->line, best->column)) best = std::move(d);
  }
  return best;
}

std::vector<LocalReference> SyntaxState::local_references(std::string_view name) const {
  std::vector<LocalReference> out;
  const std::optional<Query>& locals = query(grammar::QueryKind::Locals);
  if (!tree() || !locals || text().empty()) return out;
  const std::vector<string_view> lines = split_lines(text());
  for_each_capture(*this, *locals, text(), [&](string_view capture, TSNode node) {
    if (!capture.starts_with(kReference)) return;
    const string_view t = node_text(node, text());
    if (!base::utf8_is_valid(t) || t != name) return;
    const TSPoint p = ts_node_start_point(node);
    out.push_back(LocalReference{std::string(capture.substr(kReference.size())), p.row, column_in(lines, lines.size(), p)});
  });
  drop_consecutive_same_position(out);
  return out;
}

// The symbols query is tried first. The line rules take over when there is no tree, no query, or
// the query yields nothing usable.
std::vector<OutlineSymbol> SyntaxState::symbols(const std::vector<std::string>& lines, std::size_t count) const {
  count = std::min(count, lines.size());
  const std::optional<Query>& symbol_query = query(grammar::QueryKind::Symbols);
  if (tree() && symbol_query) {
    std::string joined;
    if (text().empty()) {
      // Without stored text the source is rebuilt from the lines. All of them are joined, not just
      // the first count, because node offsets run over the whole document.
      for (std::size_t i = 0; i < lines.size(); ++i) joined.append(i ? "\n" : "").append(lines[i]);
    }
    // This is a view into joined or into the state's text, so joined has to stay alive until the
    // captures are done.
    const string_view source = text().empty() ? string_view(joined) : string_view(text());
    std::vector<OutlineSymbol> out;
    for_each_capture(*this, *symbol_query, source, [&](string_view capture, TSNode node) {
      if (!capture.starts_with(kSymbol)) return;
      string_view t = node_text(node, source);
      if (!base::utf8_is_valid(t)) return;
      // The order of these steps matters: "Title ##" with a final line feed is trimmed, loses its
      // hashes, then the space before them. Only afterwards is the first line taken, so "foo" CR
      // LF "bar" is cut to "foo" CR and then to "foo".
      t = base::trim_white_space(t);
      while (!t.empty() && t.back() == '#') t.remove_suffix(1);
      t = base::trim_white_space(t);
      t = t.substr(0, t.find('\n'));
      if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
      t = base::trim_white_space(t);
      if (t.empty()) return;
      // The row is kept even when it lies at or beyond count; only the column then falls back to
      // 0.
      OutlineSymbol s{std::string(t), std::string(capture.substr(kSymbol.size())), ts_node_start_point(node).row,
                      column_in(lines, count, ts_node_start_point(node))};
      // Checked against the whole list, unlike the neighbour test for locals, so a repeat that
      // arrives later is dropped too.
      if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
    });
    if (!out.empty()) return out;
  }
  return outline_symbols(mode(), lines, count);
}

std::vector<OutlineSymbol> outline_symbols(LanguageId mode, const std::vector<std::string>& lines, std::size_t count) {
  count = std::min(count, lines.size());
  std::vector<OutlineSymbol> out;
  if (mode == LanguageId::Rust) {
    for (std::size_t i = 0; i < count; ++i) {
      if (std::optional<OutlineSymbol> s = rust_symbol_line(lines[i], i)) out.push_back(std::move(*s));
    }
    return out;
  }
  if (mode == LanguageId::Markdown) return markdown_headings(lines, count);
  // The generic rules serve only languages without a loaded grammar; otherwise the outline stays
  // empty. The Rust and Markdown rules above run in either case.
  if (grammar::is_loaded(mode)) return out;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::optional<OutlineSymbol> s = generic_symbol_line(lines[i], i)) out.push_back(std::move(*s));
  }
  return out;
}

// Peels modifiers off the front in whatever order they come, then matches one item keyword. In
// "pub(crate) async fn run()", the first round removes "pub(crate)", the second "async", and "fn"
// gives the name "run".
std::optional<OutlineSymbol> rust_symbol_line(std::string_view line, std::size_t index) {
  string_view t = base::trim_white_space_start(line);
  while (true) {
    if (t.starts_with("pub ")) {
      t = base::trim_white_space_start(t.substr(4));
    } else if (t.starts_with("pub(")) {
      const std::size_t close = t.find(')');
      // A visibility such as "pub(crate)" must be closed on the same line and followed by a space,
      // or the line gives no symbol.
      if (close == string_view::npos || close + 1 >= t.size() || t[close + 1] != ' ') return std::nullopt;
      t = base::trim_white_space_start(t.substr(close + 1));
    } else if (t.starts_with("async ")) {
      t = base::trim_white_space_start(t.substr(6));
    } else if (t.starts_with("unsafe ")) {
      t = base::trim_white_space_start(t.substr(7));
    } else if (t.starts_with("extern ")) {
      t = base::trim_white_space_start(t.substr(7));
      // The ABI string is optional: extern "C" fn loses both words here, and the loop then ends at
      // "fn".
      if (t.starts_with('"')) {
        const std::size_t close = t.find('"', 1);
        if (close != string_view::npos) t = base::trim_white_space_start(t.substr(close + 1));
      }
    } else if (t.starts_with("const ") && base::trim_white_space_start(t.substr(6)).starts_with("fn ")) {
      t = base::trim_white_space_start(t.substr(6));
    } else {
      break;
    }
  }
  // The space after each keyword keeps longer words such as "structure" from matching.
  static constexpr std::pair<string_view, string_view> kKeywords[] = {
      {"fn ", "fn"},         {"struct ", "struct"}, {"enum ", "enum"},     {"trait ", "trait"},
      {"impl ", "impl"},     {"type ", "type"},     {"const ", "const"},   {"static ", "static"},
      {"mod ", "mod"},       {"macro_rules! ", "macro"},
  };
  for (const auto& [keyword, kind] : kKeywords) {
    if (!t.starts_with(keyword)) continue;
    // Only the first identifier is kept, so "impl Display for Point" is listed as "Display".
    const string_view name = leading_identifier(base::trim_white_space_start(t.substr(keyword.size())));
    if (name.empty()) return std::nullopt;
    // The column comes from the untouched line, so it points at the first modifier and not at the
    // keyword or name.
    return OutlineSymbol{std::string(name), std::string(kind), index, leading_space_bytes(line)};
  }
  return std::nullopt;
}

// Unlike the Rust rule, this strips no modifiers: the keyword must be the first word, so "export
// function f" gives nothing. Both "fn" and "function" report the kind "fn".
std::optional<OutlineSymbol> generic_symbol_line(std::string_view line, std::size_t index) {
  const string_view t = base::trim_white_space_start(line);
  if (t.size() < 3) return std::nullopt;
  static constexpr std::pair<string_view, string_view> kKeywords[] = {
      {"fn ", "fn"}, {"function ", "fn"}, {"class ", "class"}, {"struct ", "struct"}};
  for (const auto& [keyword, kind] : kKeywords) {
    if (!t.starts_with(keyword)) continue;
    // The text after the keyword is not trimmed, so the name must follow after exactly one space.
    const string_view name = leading_identifier(t.substr(keyword.size()));
    if (name.empty()) return std::nullopt;
    return OutlineSymbol{std::string(name), std::string(kind), index, leading_space_bytes(line)};
  }
  return std::nullopt;
}

}  // namespace synhl::highlight
