#pragma once
// ParseInput: the diagram text and the offset of the next unread line. Statement readers take
// whole lines (next_line, consume); the byte-level recognisers below work on single bytes at
// `pos` and belong to the library's interface for readers of other line formats.
//
// `pos` only moves forward. Line ends are "\n", "\r\n" and a lone "\r"; the last line may have
// none. A line that is not valid UTF-8 fails "utf-8 text" / "invalid bytes" at its start, so
// every line a reader sees decodes cleanly.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parse/parse_error.h"

namespace libdiag::parse {

struct Line {
  std::string_view text;  // without its end
  size_t start = 0;       // offset of its first byte
  size_t next = 0;        // offset just after its end (the caller consumes by moving pos there)
};

struct Ident {
  std::string_view text;
  size_t start = 0, end = 0;
};

struct Integer {
  size_t start = 0, end = 0;
  int64_t value = 0;
};

class ParseInput {
 public:
  explicit ParseInput(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  size_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }
  void consume(const Line& line) { pos_ = line.next; }

  // ---- lines ----
  Parsed<Line> next_line() const;  // at the end: an empty line at the end
  Step skip_blank_lines();         // consumes lines whose statement text is empty

  // ---- byte-level recognisers ----
  // A failure names what was expected; found is the byte at pos as one character between
  // single quotes, or "end of input"; byte is pos unless said otherwise.
  Parsed<uint8_t> peek_byte() const;           // "character" at the end
  Parsed<bool> peek_is_space() const;          // tab, line feed, carriage return or space
  void skip_whitespace();                      // over those four bytes; never fails
  Step expect_whitespace();                    // one or more, "whitespace"
  Step expect_space_or_tab();                  // one or more, "space or tab"
  Step expect_newline();                       // "\r\n" or "\n", "newline"
  bool looking_at(std::string_view literal) const;
  Parsed<std::string_view> expect_literal(std::string_view literal);  // "'lit'"
  // text[start, end) when start is before the end and end is not past it, else "valid range"
  // with found "start={}, end={}" at byte start. end < start, or an offset inside a character,
  // is a caller error that stops the program.
  Parsed<std::string_view> slice_range(size_t start, size_t end) const;
  Parsed<Ident> identifier();                  // ASCII letter, then letters, digits, '_'
  Parsed<Integer> integer();                   // optional '-', digits; checked signed 64-bit
  std::string_view rest_of_line();             // trimmed; consumes "\r\n" or "\n" (not a lone "\r")

 private:
  ParseError error_here(std::string_view expected) const;
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace libdiag::parse
