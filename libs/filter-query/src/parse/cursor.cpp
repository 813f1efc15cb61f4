// The parser's cursor: character classes, keywords and error positions.
#include "base/text.h"
#include "base/utf8.h"
#include "filter_query/parse.h"

namespace filter_query {

// Stops at the first character that is not white space, and also at an invalid byte, so bad input
// stays for the caller to read or report.
void skip_white_space(FilterParser& p) {
  while (p.pos < p.text.size()) {
    const base::Utf8Step st = base::utf8_next(p.text, p.pos);
    if (!st.valid || !base::is_white_space(st.scalar)) return;
    p.pos += st.length;
  }
}

// Returns nothing at the end of the text, and otherwise moves past the character it returns.
std::optional<char32_t> next_char(FilterParser& p) {
  if (p.pos >= p.text.size()) return std::nullopt;
  const base::Utf8Step st = base::utf8_next(p.text, p.pos);
  p.pos += st.length;
  return st.scalar;
}

// The offset counts bytes from the cursor, which does not move. The end of the text is a boundary,
// and so is a single & or |, although the operators need two.
bool at_word_boundary(const FilterParser& p, size_t offset) {
  const size_t at = p.pos + offset;
  if (at >= p.text.size()) return true;
  const base::Utf8Step st = base::utf8_next(p.text, at);
  if (st.valid && base::is_white_space(st.scalar)) return true;
  switch (p.text[at]) {
    case '\'': case '"': case '!': case '(': case ')': case ':': case '<': case '=': case '>':
    case '&': case '|':
      return true;
    default:
      return false;
  }
}

// The word must be given in lower case, since just the text is folded. "OR" and "or(" match "or",
// but "order" does not, because d is no boundary. The cursor must not lie past the end, or the
// subtraction would wrap around.
bool keyword(const FilterParser& p, std::string_view word) {
  if (p.text.size() - p.pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = p.text[p.pos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  // The keywords are ASCII, so the byte after them starts a character.
  return at_word_boundary(p, word.size());
}

// Reports the cursor's present place without moving it, so callers must build the error before
// they step on or go back.
FilterParseError error_at(const FilterParser& p, std::string_view expected) {
  FilterParseError e;
  e.expected = std::string(expected);
  e.pos = p.pos;
  if (p.pos >= p.text.size()) {
    e.found = "end of input";
  } else {
    const base::Utf8Step st = base::utf8_next(p.text, p.pos);
    e.found.push_back('\'');
    base::utf8_append(e.found, st.scalar);  // an invalid byte shows as U+FFFD
    e.found.push_back('\'');
  }
  return e;
}

}  // namespace filter_query
