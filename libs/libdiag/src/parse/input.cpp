/*
 * Walks a text by byte offset, either a line at a time or through small recognisers. next_line
 * looks ahead without moving, and the position advances when the caller hands the returned Line to
 * consume, so a reader can inspect a line and leave it for another. The expect functions,
 * identifier and integer move past what they matched and stay put on failure. Lines, identifiers
 * and slices are views into the given text, which must outlive them.
 */
#include "parse/input.h"

#include <string>

#include "base/fatal.h"
#include "base/text.h"
#include "base/utf8.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

constexpr std::string_view kEndOfInput = "end of input";

bool is_ws_byte(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// UTF-8 continuation bytes have the top bits 10, so a slice may not begin at one.
bool is_cont_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One byte shown as the character of the same value, between single quotes.
std::string quoted_byte(char b) {
  std::string s = "'";
  // Bytes of 0x80 and above are encoded as two bytes here, so the message stays valid UTF-8 even
  // when the byte comes from the middle of a character.
  base::utf8_append(s, static_cast<unsigned char>(b));
  s += "'";
  return s;
}

std::string quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.append("'").append(s).append("'");
  return out;
}

}  // namespace

std::string ParseError::message() const {
  return "expected " + expected + ", found " + found + " at byte " + std::to_string(byte);
}

// For "ab\r\ncd" at offset 0 the line is "ab" with start 0 and next 4. At the end of the text
// start and next are equal, so callers check at_end first to avoid looping on an empty line.
Parsed<Line> ParseInput::next_line() const {
  const size_t start = pos_;
  size_t end = start;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  size_t next = end;
  if (next < text_.size()) {
    next += (text_[next] == '\r' && next + 1 < text_.size() && text_[next + 1] == '\n') ? 2 : 1;
  }
  const std::string_view line = text_.substr(start, end - start);
  if (!base::utf8_is_valid(line)) return make_error("utf-8 text", "invalid bytes", start);
  return Line{line, start, next};
}

// A line that holds just a comment counts as blank. The first line with content is left unread.
Step ParseInput::skip_blank_lines() {
  while (!at_end()) {
    auto line = next_line();
    if (!line) return line.error();
    if (!statement_text(line->text).empty()) break;
    consume(*line);
  }
  return done();
}

ParseError ParseInput::error_here(std::string_view expected) const {
  if (at_end()) return make_error(expected, kEndOfInput, pos_);
  return make_error(expected, quoted_byte(text_[pos_]), pos_);
}

Parsed<uint8_t> ParseInput::peek_byte() const {
  if (at_end()) return error_here("character");
  return static_cast<uint8_t>(text_[pos_]);
}

Parsed<bool> ParseInput::peek_is_space() const {
  auto b = peek_byte();
  if (!b) return b.error();
  return is_ws_byte(static_cast<char>(*b));
}

void ParseInput::skip_whitespace() {
  while (!at_end() && is_ws_byte(text_[pos_])) ++pos_;
}

Step ParseInput::expect_whitespace() {
  if (at_end() || !is_ws_byte(text_[pos_])) return error_here("whitespace");
  skip_whitespace();
  return done();
}

Step ParseInput::expect_space_or_tab() {
  if (at_end() || (text_[pos_] != ' ' && text_[pos_] != '\t')) return error_here("space or tab");
  while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  return done();
}

Step ParseInput::expect_newline() {
  if (looking_at("\r\n")) {
    pos_ += 2;
    return done();
  }
  if (looking_at("\n")) {
    pos_ += 1;
    return done();
  }
  return error_here("newline");
}

// The at_end test also makes an empty literal fail at the end of the text.
bool ParseInput::looking_at(std::string_view literal) const {
  return !at_end() && text_.substr(pos_).starts_with(literal);
}

// On success the result is the caller's own literal, not a view into the text, so it lives as long
// as the argument does.
Parsed<std::string_view> ParseInput::expect_literal(std::string_view literal) {
  if (looking_at(literal)) {
    pos_ += literal.size();
    return literal;
  }
  if (at_end()) return make_error(quoted(literal), kEndOfInput, pos_);
  const std::string_view here = text_.substr(pos_, literal.size());
  // Cutting the text to the literal's length may split a multi-byte character; the message then
  // shows empty quotes in place of broken bytes.
  return make_error(quoted(literal), base::utf8_is_valid(here) ? quoted(here) : "''", pos_);
}

Parsed<std::string_view> ParseInput::slice_range(size_t start, size_t end) const {
  // An empty range at the very end is refused too, because start must lie on an existing byte.
  if (!(start < text_.size() && end <= text_.size())) {
    return make_error("valid range", "start=" + std::to_string(start) + ", end=" + std::to_string(end), start);
  }
  if (end < start) base::fatal("slice_range: end before start");
  // An end equal to the text size has no byte to test and is a valid boundary.
  if (is_cont_byte(text_[start]) || (end < text_.size() && is_cont_byte(text_[end]))) base::fatal("Invalid utf8");
  return text_.substr(start, end - start);
}

Parsed<Ident> ParseInput::identifier() {
  auto b = peek_byte();
  if (!b) return b.error();
  if (!is_alpha(static_cast<char>(*b))) return error_here("identifier");
  const size_t start = pos_;
  ++pos_;
  while (!at_end() && (is_alpha(text_[pos_]) || is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
  return Ident{text_.substr(start, pos_ - start), start, pos_};
}

Parsed<Integer> ParseInput::integer() {
  const size_t start = pos_;
  size_t p = pos_;
  if (p < text_.size() && text_[p] == '-') ++p;
  if (p >= text_.size()) {
    // A second ParseInput reports the error at p, just past a lone '-', while this one keeps its
    // position.
    ParseInput at(text_);
    at.pos_ = p;
    return at.error_here("character");
  }
  if (!is_digit(text_[p])) return make_error("digit", quoted_byte(text_[p]), start);
  const bool negative = text_[start] == '-';
  // Accumulate toward the sign so the most negative value reads without overflow.
  int64_t value = 0;
  bool overflow = false;
  // Digits are still consumed after an overflow so that the error can quote the whole number. For
  // -9223372036854775808 the last step is -9223372036854775800 - 8, which fits, whereas the same
  // digits without a sign overflow.
  while (p < text_.size() && is_digit(text_[p])) {
    const int d = text_[p] - '0';
    if (!overflow) {
      if (negative ? __builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, d, &value)
                   : __builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, d, &value))
        overflow = true;
    }
    ++p;
  }
  if (overflow) return make_error("valid integer", quoted(text_.substr(start, p - start)), start);
  pos_ = p;
  return Integer{start, p, value};
}

std::string_view ParseInput::rest_of_line() {
  const size_t start = pos_;
  size_t end = start;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  const std::string_view line = text_.substr(start, end - start);
  pos_ = end;
  if (looking_at("\r\n")) pos_ += 2;
  else if (looking_at("\n")) pos_ += 1;
  return base::trim_white_space(line);
}

}  // namespace libdiag::parse
