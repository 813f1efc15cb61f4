/*
 * Scans forward through a borrowed slice by moving one index, `pos`. The character and word steps
 * decode through base::utf8_next, while the identifier, space and literal steps look at raw bytes.
 * A single-character or literal test that fails leaves `pos` alone, so a caller can try one
 * alternative after another.
 */
#include "parser/cursor.h"

#include <functional>

#include "base/fatal.h"
#include "base/text.h"
#include "base/utf8.h"

namespace parser {

namespace {

bool is_ident_start(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident_rest(char32_t c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }
bool is_space(char32_t c) { return c == ' ' || c == '\t'; }
bool is_cont_byte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

}  // namespace

// std::less orders any two pointers, whereas a plain < on pointers into unrelated buffers has no
// specified result.
Cursor Cursor::slice_cursor(std::string_view parent, size_t parent_base, std::string_view slice) {
  // Only the start is compared: the end of a slice is the caller's business.
  if (std::less<const char*>()(slice.data(), parent.data())) base::fatal("subslice must come from parent");
  return Cursor(slice, parent_base + static_cast<size_t>(slice.data() - parent.data()));
}

std::optional<char32_t> Cursor::peek() const {
  if (pos >= text.size()) return std::nullopt;
  return base::utf8_next(text, pos).scalar;
}

std::optional<char32_t> Cursor::bump() {
  if (pos >= text.size()) return std::nullopt;
  const base::Utf8Step st = base::utf8_next(text, pos);
  pos += st.length;
  return st.scalar;
}

std::optional<char32_t> Cursor::eat_ident_start() {
  const auto c = peek();
  if (!c || !is_ident_start(*c)) return std::nullopt;
  ++pos;  // ASCII: one byte
  return c;
}

std::string_view Cursor::eat_ident_rest() {
  const size_t from = pos;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    // A byte of 0x80 or more belongs to a multi-byte character, so stopping before it keeps `pos`
    // on a character boundary.
    if (c >= 0x80 || !is_ident_rest(c)) break;
    ++pos;
  }
  return text.substr(from, pos - from);
}

bool Cursor::starts_with(std::string_view literal) const { return rest().starts_with(literal); }

bool Cursor::eat(std::string_view literal) {
  if (!starts_with(literal)) return false;
  pos += literal.size();
  return true;
}

void Cursor::skip_spaces() {
  while (pos < text.size() && is_space(static_cast<unsigned char>(text[pos]))) ++pos;
}

std::string_view Cursor::slice(size_t from, size_t to) const {
  if (from > to || to > text.size()) base::fatal("cursor slice out of range");
  // The size tests let either position equal the end, where there is no byte to inspect.
  if ((from < text.size() && is_cont_byte(text[from])) || (to < text.size() && is_cont_byte(text[to])))
    base::fatal("cursor slice inside a character");
  return text.substr(from, to - from);
}

std::optional<std::string_view> Cursor::word() {
  skip_spaces();
  const size_t from = pos;
  while (pos < text.size()) {
    const base::Utf8Step st = base::utf8_next(text, pos);
    // A malformed sequence never ends a word; it is stepped over and stays in the returned view.
    if (st.valid && base::is_white_space(st.scalar)) break;
    pos += st.length;
  }
  if (pos == from) return std::nullopt;
  return text.substr(from, pos - from);
}

// This accepts more than skip_spaces does: a lone line feed counts as the end here, though
// skip_spaces would not move over it.
bool Cursor::at_end() const { return base::trim_white_space_start(rest()).empty(); }

}  // namespace parser
