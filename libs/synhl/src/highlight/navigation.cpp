// Questions about the syntax tree at a byte position or selection: growing, shrinking and
// moving selections, text objects, enclosing statements and definitions, matching brackets,
// strings and comments, indentation levels and multi-line top-level nodes.

#include <algorithm>

#include "loglib/log.h"
#include "navigation.h"

namespace synhl::highlight {

LOGLIB_MODULE("synhl::highlight");

namespace {

using std::string_view;

// Scans of sibling tokens for a bracket stop after this many steps.
constexpr int kBracketScan = 16;

// Tree-sitter signals "no such node" with a null node. Turning that into an empty optional lets
// the callers loop with while (n) and chain lookups without testing for null each time.
std::optional<TSNode> present(TSNode n) {
  if (ts_node_is_null(n)) return std::nullopt;
  return n;
}

ByteRange range_of(TSNode n) { return ByteRange{ts_node_start_byte(n), ts_node_end_byte(n)}; }

// A node can span no bytes, for instance a token the parser supplied for missing input. Such a
// node gives no result, so a range returned through here holds at least one byte.
std::optional<ByteRange> non_empty(TSNode n) {
  const ByteRange r = range_of(n);
  if (r.start >= r.end) return std::nullopt;
  return r;
}

// Tree-sitter takes 32-bit offsets. A larger value saturates at UINT32_MAX instead of wrapping
// round to a small offset elsewhere in the text.
std::uint32_t u32(std::size_t v) { return static_cast<std::uint32_t>(std::min<std::size_t>(v, UINT32_MAX)); }

// The state must hold a tree: the callers of this and of any_at test tree() first. Equal a and b
// ask for the smallest named node at that point.
std::optional<TSNode> named_at(const SyntaxState& s, std::size_t a, std::size_t b) {
  return present(ts_node_named_descendant_for_byte_range(ts_tree_root_node(s.tree()), u32(a), u32(b)));
}

std::optional<TSNode> any_at(const SyntaxState& s, std::size_t a, std::size_t b) {
  return present(ts_node_descendant_for_byte_range(ts_tree_root_node(s.tree()), u32(a), u32(b)));
}

// The named node at a cursor, or at the byte before it when the cursor is at the end.
std::optional<TSNode> named_at_cursor(const SyntaxState& s, std::size_t position) {
  std::optional<TSNode> n;
  // Position 0 is let through even when the text is empty, so the root can still answer. At the
  // end of a 10-byte text, position 10 skips this lookup and the next line asks about byte 9.
  if (position < s.text().size() || position == 0) n = named_at(s, position, position);
  if (!n && position > 0) n = named_at(s, position - 1, position - 1);
  return n;
}

// The root has no parent, so climbing with this ends in an empty optional after the root.
std::optional<TSNode> parent(TSNode n) { return present(ts_node_parent(n)); }

bool ends_with(string_view s, string_view suffix) { return s.size() >= suffix.size() && s.ends_with(suffix); }

// The pairs are tried in list order, so the first one listed wins if two share a closing
// character.
const BracketPair* pair_closing(const std::vector<BracketPair>& pairs, char32_t c) {
  for (const BracketPair& p : pairs) {
    if (p.close == c) return &p;
  }
  return nullptr;
}
const BracketPair* pair_opening(const std::vector<BracketPair>& pairs, char32_t c) {
  for (const BracketPair& p : pairs) {
    if (p.open == c) return &p;
  }
  return nullptr;
}

// From n, scans up to 16 single-character siblings (backward or forward) for `want` at depth 0.
std::optional<std::size_t> scan_tokens(TSNode n, std::string_view text, char32_t want, char32_t same, bool backward) {
  // Counts the nested pairs still open on the way; n itself is not counted, as the cursor moves
  // before it looks. Backward from the last bracket of (()), the inner ")" raises depth to 1, the
  // inner "(" lowers it to 0, and the outer "(" is the answer.
  int depth = 0;
  TSNode cur = n;
  for (int i = 0; i < kBracketScan; ++i) {
    cur = backward ? ts_node_prev_sibling(cur) : ts_node_next_sibling(cur);
    if (ts_node_is_null(cur)) return std::nullopt;
    const auto tok = single_char_token(cur, text);
    // A sibling that is not exactly one byte ends the whole scan, not just this step. A pair
    // around longer nodes is therefore left to the first and last child test in matching_bracket.
    if (!tok) return std::nullopt;
    if (tok->second == want) {
      if (depth == 0) return tok->first;
      --depth;
    } else if (tok->second == same) {
      ++depth;
    }
  }
  return std::nullopt;
}

}  // namespace

// Classes are told from parts of the grammar's node type name, so one rule serves many grammars.
// They overlap: "class_declaration" is a Statement by its ending and a Definition by "class", and
// "return_expression" is both an Argument and a Statement. A caller asks about one class at a
// time.
bool node_class_matches(std::string_view kind, NodeClass cls) {
  auto has = [&](string_view part) { return kind.find(part) != string_view::npos; };
  switch (cls) {
    case NodeClass::Argument:
      return has("expression") || kind == "call" || kind == "arguments" || kind == "argument_list";
    case NodeClass::Statement:
      return has("statement") || kind == "const_item" || kind == "declaration" || kind == "static_item" ||
             kind == "let_declaration" || kind == "break_expression" || kind == "return_expression" ||
             kind == "continue_expression" || ends_with(kind, "_declaration");
    case NodeClass::Definition:
      return has("function") || has("method") || has("class") || has("struct") || has("enum") || has("trait") ||
             has("impl") || kind == "type_declaration";
  }
  return false;
}

std::optional<TSNode> covering_named_node(const SyntaxState& state, std::size_t start, std::size_t end) {
  if (!state.tree()) return std::nullopt;
  // The lookup takes the last byte rather than the exclusive end: [3, 8) asks for 3 to 7. For an
  // empty range at 5, max(5, 4) keeps the bounds from being reversed, and end == 0 is tested first
  // because end - 1 would wrap. The climb below then goes on until the node really reaches both
  // ends.
  std::optional<TSNode> n = named_at(state, start, std::max(start, end > 0 ? end - 1 : 0));
  while (n && !(ts_node_start_byte(*n) <= start && ts_node_end_byte(*n) >= end)) n = parent(*n);
  return n;
}

std::optional<std::pair<std::size_t, char32_t>> single_char_token(TSNode node, std::string_view text) {
  const std::size_t start = ts_node_start_byte(node);
  if (ts_node_end_byte(node) != start + 1 || start >= text.size()) return std::nullopt;
  // The cast through unsigned char matters for bytes from 0x80 up: a signed char would be widened
  // as a negative number and become a huge character value.
  return std::pair{start, static_cast<char32_t>(static_cast<unsigned char>(text[start]))};
}

// Picks the smallest non-empty node around position whose capture name is in names. With captures
// [10, 50) and [20, 30) and position 25, the second wins with 10 bytes against 40.
std::optional<ByteRange> SyntaxState::textobject_range(std::string_view source, std::size_t position,
                                                       const std::vector<std::string>& names) const {
  const std::optional<Query>& q = query(grammar::QueryKind::Textobjects);
  if (!tree() || !q || names.empty()) return std::nullopt;
  QueryCursor cursor;
  cursor.exec(*q, ts_tree_root_node(tree()), source);
  std::optional<ByteRange> best;
  TSQueryMatch m;
  while (cursor.next_match(m)) {
    for (std::uint16_t i = 0; i < m.capture_count; ++i) {
      const string_view name = q->capture_name(m.captures[i].index);
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      const ByteRange r = range_of(m.captures[i].node);
      // A position equal to r.end still counts as inside, so a cursor just behind an object finds
      // it.
      if (r.start > position || position > r.end || r.start >= r.end) continue;
      // The strict comparison keeps the first of several equally long ranges, in the order the
      // query yields them.
      if (!best || r.end - r.start < best->end - best->start) best = r;
    }
  }
  return best;
}

// Grows the selection to the nearest named ancestor whose range differs. A wrapper often spans the
// same bytes as its only child, so stopping at the first parent could return the selection
// unchanged. When only the root's own range is left, there is no result.
std::optional<ByteRange> SyntaxState::expand_selection(std::size_t start, std::size_t end) const {
  std::optional<TSNode> n = covering_named_node(*this, start, end);
  while (n && range_of(*n) == ByteRange{start, end}) n = parent(*n);
  if (!n) return std::nullopt;
  return non_empty(*n);
}

// Shrinks the selection to a named child of its covering node: the first child touching cursor,
// else the last one that ends before it. A cursor ahead of all the children gives nothing.
std::optional<ByteRange> SyntaxState::select_child_at(std::size_t start, std::size_t end, std::size_t cursor) const {
  const std::optional<TSNode> n = covering_named_node(*this, start, end);
  if (!n) return std::nullopt;
  std::optional<TSNode> before;
  const std::uint32_t count = ts_node_named_child_count(*n);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TSNode c = ts_node_named_child(*n, i);
    const ByteRange r = range_of(c);
    // Children sticking out of the selection are passed over, so the result never reaches beyond
    // [start, end).
    if (r.start < start || r.end > end) continue;
    // Both ends are inclusive. With children [0, 3) and [3, 5) and cursor 3, the first is taken
    // because the loop meets it first.
    if (r.start <= cursor && cursor <= r.end) return non_empty(c);
    if (r.end <= cursor) before = c;
  }
  if (!before) return std::nullopt;
  return non_empty(*before);
}

std::optional<ByteRange> SyntaxState::select_sibling(std::size_t start, std::size_t end, bool forward) const {
  std::optional<TSNode> n = covering_named_node(*this, start, end);
  if (!n) return std::nullopt;
  if (forward) {
    // Going forward, a node without a next sibling hands over to its parent, so the last argument
    // of a call leads on to what follows an enclosing node.
    while (n) {
      if (std::optional<TSNode> next = present(ts_node_next_named_sibling(*n))) return non_empty(*next);
      n = parent(*n);
    }
    return std::nullopt;
  }
  if (std::optional<TSNode> prev = present(ts_node_prev_named_sibling(*n))) return non_empty(*prev);
  // Going backward, the climb does not look for siblings of the ancestors: a first child selects
  // the nearest ancestor with a different range. Ancestors with the same range are passed over
  // because selecting them would change nothing.
  std::optional<TSNode> p = parent(*n);
  while (p && range_of(*p) == range_of(*n)) p = parent(*p);
  if (!p) return std::nullopt;
  return non_empty(*p);
}

std::optional<ByteRange> SyntaxState::enclosing_node_of_class(std::size_t position, NodeClass cls) const {
  if (!tree()) return std::nullopt;
  // The climb starts with the node at the cursor itself, so the innermost match wins, and that may
  // be the starting node.
  for (std::optional<TSNode> n = named_at_cursor(*this, position); n; n = parent(*n)) {
    if (node_class_matches(ts_node_type(*n), cls)) return non_empty(*n);
  }
  return std::nullopt;
}

std::optional<std::pair<ByteRange, ByteRange>> SyntaxState::element_and_neighbour(std::size_t start, std::size_t end,
                                                                                 bool forward) const {
  if (!tree()) return std::nullopt;
  std::optional<TSNode> element;
  // A real selection names its element directly. A bare cursor has to find one by climbing to the
  // first node that has a named sibling and is of an item-like kind.
  if (start < end) {
    element = covering_named_node(*this, start, end);
  } else {
    std::optional<TSNode> fallback;
    for (std::optional<TSNode> x = named_at_cursor(*this, start); x; x = parent(*x)) {
      // The root is never chosen, as it has no siblings. Since fallback is overwritten at each
      // step with a sibling, it now holds the outermost such node, or nothing if there was none.
      if (!parent(*x)) {
        element = fallback;
        break;
      }
      const bool has_sibling = !ts_node_is_null(ts_node_next_named_sibling(*x)) ||
                               !ts_node_is_null(ts_node_prev_named_sibling(*x));
      // A node alone under its parent has nothing to be paired with, so the climb goes on whatever
      // its kind.
      if (!has_sibling) continue;
      fallback = x;
      const string_view kind = ts_node_type(*x);
      static constexpr string_view kItems[] = {"call",         "pair",          "arguments",        "match_arm",
                                               "pair_pattern", "argument_list", "field_definition", "field_declaration"};
      if (node_class_matches(kind, NodeClass::Statement) || node_class_matches(kind, NodeClass::Definition) ||
          kind.find("expression") != string_view::npos ||
          std::find(std::begin(kItems), std::end(kItems), kind) != std::end(kItems)) {
        element = x;
        break;
      }
    }
  }
  if (!element) return std::nullopt;
  const std::optional<TSNode> neighbour =
      present(forward ? ts_node_next_named_sibling(*element) : ts_node_prev_named_sibling(*element));
  // The element may have a sibling only on the other side, as the last argument does when forward
  // is set; then there is no pair to return.
  if (!neighbour) return std::nullopt;
  const std::optional<ByteRange> a = non_empty(*element), b = non_empty(*neighbour);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

std::optional<std::size_t> SyntaxState::matching_bracket(std::size_t position, const std::vector<BracketPair>& pairs,
                                                         bool forward) const {
  if (!tree()) return std::nullopt;
  const string_view text = this->text();
  // Starts from any node, not just named ones, because brackets are usually anonymous tokens. Each
  // level runs the numbered checks in order, and a failed check falls through to the next one or
  // to the parent.
  for (std::optional<TSNode> n = any_at(*this, position, position); n; n = parent(*n)) {
    const bool named = ts_node_is_named(*n);
    // 1. A node enclosed by a listed pair of single-character tokens.
    if (named && ts_node_child_count(*n) >= 2) {
      const auto first = single_char_token(ts_node_child(*n, 0), text);
      const auto last = single_char_token(ts_node_child(*n, ts_node_child_count(*n) - 1), text);
      if (first && last) {
        const BracketPair* p = pair_opening(pairs, first->second);
        // In f(a) the argument list runs from "(" at 1 to ")" at 3. Position 3 gives 1 and
        // position 1 gives 3, while position 2, between them, gives 3 only when forward is set.
        if (p && p->close == last->second && first->first <= position && position <= last->first) {
          if (position == last->first) return first->first;
          if (forward || position == first->first) return last->first;
        }
      }
    }
    const auto tok = single_char_token(*n, text);
    // 2. A closing token: its opening among the previous siblings.
    if (tok) {
      if (const BracketPair* p = pair_closing(pairs, tok->second)) {
        if (auto found = scan_tokens(*n, text, p->open, p->close, true)) return found;
      }
      // 3. An opening token: its closing among the next siblings.
      if (const BracketPair* p = pair_opening(pairs, tok->second)) {
        if (auto found = scan_tokens(*n, text, p->close, p->open, false)) return found;
      }
    }
    // 4. Forward: the next closing token whose opening is before the position.
    if (forward) {
      TSNode cur = *n;
      for (int i = 0; i < kBracketScan; ++i) {
        cur = ts_node_next_sibling(cur);
        if (ts_node_is_null(cur)) break;
        const auto t = single_char_token(cur, text);
        // Longer siblings are stepped over here, unlike in scan_tokens, so a closing token beyond
        // a long name can still be reached within the step limit.
        if (!t) continue;
        const BracketPair* p = pair_closing(pairs, t->second);
        if (p && scan_tokens(cur, text, p->open, p->close, true)) return t->first;
      }
    } else if (named) {
      // Without forward the search ends at the first named node. From ")" in (ab), check 2 stops
      // at the two-byte sibling, the token is unnamed, and the parent then answers through check
      // 1.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool SyntaxState::in_string_or_comment(std::size_t position) const {
  if (!tree()) return false;
  // The end is clipped to the text so that a position at the very end does not ask beyond it.
  // Every ancestor is tested, so an escape or an embedded expression inside a string counts as
  // string too.
  for (std::optional<TSNode> n = any_at(*this, position, std::min(text().size(), position + 1)); n; n = parent(*n)) {
    std::string kind = ts_node_type(*n);
    // Grammars differ in how they capitalise node types, so ASCII letters are lowered first and
    // "LineComment" matches "comment".
    for (char& c : kind) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (string_view part : {"string", "comment", "char_literal", "character_literal"}) {
      if (kind.find(part) != std::string::npos) return true;
    }
  }
  return false;
}

std::optional<std::size_t> SyntaxState::indent_level(std::size_t position) const {
  const std::optional<Query>& q = query(grammar::QueryKind::Indents);
  if (!tree() || !q) return std::nullopt;
  // Empty text is level 0, a known answer. An empty optional means that the level can't be told:
  // no tree, no query, or a query without an "indent" capture.
  if (text().empty()) return 0;
  const std::optional<std::uint32_t> indent = q->capture_id("indent");
  if (!indent) return std::nullopt;
  const std::size_t p = std::min(position, text().size());
  QueryCursor cursor;
  cursor.set_byte_range(u32(p), u32(p + 1));
  cursor.exec(*q, ts_tree_root_node(tree()), text());
  std::size_t count = 0;
  TSQueryMatch m;
  while (cursor.next_match(m)) {
    for (std::uint16_t i = 0; i < m.capture_count; ++i) {
      if (m.captures[i].index != *indent) continue;
      const ByteRange r = range_of(m.captures[i].node);
      // The byte range only limits which matches come back, so each captured node is still tested
      // against p. With nodes [0, 40) and [10, 30), p = 12 gives 2 and p = 30 gives 1, as the end
      // is exclusive.
      if (r.start <= p && p < r.end) ++count;
    }
  }
  return count;
}

std::vector<std::pair<std::size_t, std::size_t>> top_level_node_line_ranges(const SyntaxState& state,
                                                                            std::string_view kind) {
  LOGLIB_PERF_SPAN(span, loglib::LogLevel::Trace, "top_level_node_line_ranges");
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (!state.tree()) return out;
  const TSNode root = ts_tree_root_node(state.tree());
  const std::uint32_t count = ts_node_child_count(root);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TSNode c = ts_node_child(root, i);
    if (ts_node_type(c) != kind) continue;
    // Rows count from zero and the end point lies just after the last byte. A node that includes
    // its final line feed thus reports the following row as its last.
    const std::size_t r0 = ts_node_start_point(c).row, r1 = ts_node_end_point(c).row;
    if (r0 < r1) out.emplace_back(r0, r1);
  }
  return out;
}

}  // namespace synhl::highlight
