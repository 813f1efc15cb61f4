#pragma once
// parser::Cursor: a byte position in one borrowed UTF-8 slice, with the absolute offset of that
// slice in the whole text, so every position it reports can be turned into a byte offset of the
// whole input (`offset()`).
//
//   parser::Cursor c(statement, line_start);
//   const size_t from = c.pos;
//   if (!c.eat_ident_start()) return error_at(c.offset());
//   c.eat_ident_rest();
//   std::string_view name = c.slice(from, c.pos);
//
// Contract:
// - nothing allocates; every text returned is a view into `text` and lives as long as it;
// - decoding is on the fly and bounds-safe: a byte that does not start a well-formed sequence
//   reads as U+FFFD and is stepped over as a whole, so `pos` never leaves the slice;
// - at the end every operation returns none, false or an empty view and leaves `pos` alone.
//
// Character classes (Unicode scalar values):
//   identifier start         A-Z a-z _
//   identifier continuation  A-Z a-z 0-9 _ -     ('-' continues: in "A->B" the name is "A-")
//   space                    U+0020 and U+0009 only
//   white space              Unicode White_Space (base::is_white_space)

#include <cstddef>
#include <optional>
#include <string_view>

namespace parser {

struct Cursor {
  std::string_view text;  // the slice being scanned (one statement or a piece of one)
  size_t pos = 0;         // next unread byte of text, 0 <= pos <= text.size()
  size_t base = 0;        // absolute offset of text[0] in the whole input

  Cursor() = default;
  Cursor(std::string_view t, size_t b) : text(t), base(b) {}

  // A cursor over `slice`, a view into `parent` (whose first byte sits at parent_base).
  // A slice that starts before the parent stops the program: "subslice must come from parent".
  static Cursor slice_cursor(std::string_view parent, size_t parent_base, std::string_view slice);

  size_t offset() const { return base + pos; }               // absolute position of pos
  std::optional<char32_t> peek() const;                      // character at pos, none at end
  std::optional<char32_t> bump();                            // same, and steps over it
  std::optional<char32_t> eat_ident_start();                 // steps only over A-Z a-z _
  std::string_view eat_ident_rest();                         // steps over continuation chars
  bool eat(std::string_view literal);                        // byte prefix test, steps over it
  bool starts_with(std::string_view literal) const;          // byte prefix test, no move
  void skip_spaces();                                        // U+0020 and U+0009 only
  std::string_view rest() const { return text.substr(pos); }
  // text[from, to). Positions must come from this cursor's own scanning: outside the slice or
  // inside a character stops the program (a caller error no input can cause).
  std::string_view slice(size_t from, size_t to) const;
  // skip_spaces, then everything up to the next white space or the end; none (pos after the
  // skipped spaces) when nothing is left.
  std::optional<std::string_view> word();
  bool at_end() const;                                       // rest empty or only white space
};

}  // namespace parser
