/*
 * Cuts one line at a time into the pieces that statement readers need, keeping no state between
 * calls. A reader usually takes statement_text first, splits it at first_colon, walks the
 * declaration with a cursor and passes the rest to label_text. Functions returning string_view
 * point into the caller's text, while labels, dotted names and name lists are copies.
 */
#include "parse/statement.h"

#include "base/text.h"
#include "base/utf8.h"

namespace libdiag::parse {

// The quote flag starts afresh on each line. In "a: "#1" # top" the first '#' is kept and the
// second starts the comment; after an unclosed quote nothing is cut.
std::string_view strip_comment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '#' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/'))) return line.substr(0, i);
  }
  return line;
}

std::string_view statement_text(std::string_view line) { return base::trim_white_space(strip_comment(line)); }

std::optional<size_t> first_colon(std::string_view s) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (!quoted && s[i] == ':') return i;
  }
  return std::nullopt;
}

std::string label_text(std::string_view s) {
  const std::string_view t = base::trim_white_space(s);
  // The size test keeps a single '"' from counting as both opening and closing quote, and protects
  // front and back on empty text.
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::string(t);
  const std::string_view inner = t.substr(1, t.size() - 2);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(inner[i]);
    }
  }
  return out;
}

std::optional<std::string_view> identifier(parser::Cursor& cur) {
  const size_t from = cur.pos;
  if (!cur.eat_ident_start()) return std::nullopt;
  cur.eat_ident_rest();
  return cur.slice(from, cur.pos);
}

std::optional<std::string> dotted_name(parser::Cursor& cur) {
  const auto first = identifier(cur);
  if (!first) return std::nullopt;
  std::string name(*first);
  for (;;) {
    // Marked before the spaces, so a missing dot or name gives them back too. "a . b" becomes
    // "a.b", while "a." yields "a" with the cursor on the dot, where the caller's next check sees
    // it.
    const size_t mark = cur.pos;
    cur.skip_spaces();
    if (!cur.eat(".")) {
      cur.pos = mark;
      break;
    }
    cur.skip_spaces();
    const auto next = identifier(cur);
    if (!next) {
      cur.pos = mark;
      break;
    }
    name += '.';
    name += *next;
  }
  return name;
}

bool starts_with_keyword(std::string_view text, std::string_view keyword) {
  if (!text.starts_with(keyword)) return false;
  if (text.size() == keyword.size()) return true;
  const char c = text[keyword.size()];
  return c == '\t' || c == ' ' || c == '"' || c == ':' || c == '{';
}

// "A,, B," gives A and B. Order and duplicates are kept, and a comma inside quotes still splits.
std::vector<std::string> name_list(std::string_view text) {
  std::vector<std::string> names;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    const std::string_view piece = base::trim_white_space(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (!piece.empty()) names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    // After a trailing comma this equals the text size, where substr still validly returns an
    // empty piece.
    from = comma + 1;
  }
  return names;
}

parser::Cursor piece_cursor(std::string_view statement, size_t line_start, std::string_view piece) {
  return parser::Cursor::slice_cursor(statement, line_start, piece);
}

}  // namespace libdiag::parse
