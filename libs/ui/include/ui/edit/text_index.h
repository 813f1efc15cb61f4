#pragma once
// Where a text's characters and lines lie, worked out once per text so that a text input of
// megabytes finds its caret's bytes and its lines without reading the text again each frame.
//
//   TextIndex::of(text)        one pass over the text (memchr for the line feeds, eight bytes
//                              at a time through ASCII)
//   spliced(before, after, splice)   the index of `after`, made from this one (the index of
//                              `before`) by reading only around the change: what a keystroke
//                              costs, instead of a pass over the whole text
//   chars() bytes() valid()    characters, bytes, whether the text is well-formed UTF-8
//   lines() line_start(i)      lines end at a line feed, which belongs to the line it ends;
//                              a text without one is one line; line_start(lines()) = bytes()
//   line_of(byte)              the line holding that byte (the last line for bytes())
//   byte_of(text, i)           the byte where character i starts (bytes() from chars() on)
//   char_of(text, byte)        the characters before that byte (a byte inside a character
//                              counts that character as before it)
//   held_bytes(bytes, lines)   the most an index of a text of that many bytes and lines holds
//                              on the heap: a line start per line (4 bytes) and a mark per kMarkGap bytes
//                              (of() sizes both exactly), for a caller that bounds what a text
//                              costs before it is shown
//
// Characters are the steps of base::utf8_next: a Unicode scalar value, or one U+FFFD for each
// byte sequence that is not well-formed, as text inputs read their values everywhere. Every
// `text` argument is the text the index was made of.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/edit/line_starts.h"

namespace ui::edit {

// One replacement: bytes [from, to) of a text became `inserted` bytes starting at `from`.
struct Splice {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t inserted = 0;
  friend bool operator==(const Splice&, const Splice&) = default;
};

class TextIndex {
 public:
  // Bytes between marks at most (a byte or character lookup reads no more than this).
  static constexpr std::size_t kMarkGap = 4096;

  TextIndex() = default;  // the empty text
  static constexpr std::size_t held_bytes(std::size_t bytes, std::size_t lines) {
    return lines * LineStarts::kBytesPerLine + (bytes / kMarkGap + 1) * sizeof(std::size_t) * 2;
  }
  static TextIndex of(std::string_view text);
  // `before` is the text of this index, `after` the text after the splice. Valid texts only:
  // where either is not well-formed UTF-8 the index of `after` is made afresh.
  TextIndex spliced(std::string_view before, std::string_view after, const Splice& s) const;

  std::size_t chars() const { return chars_; }
  std::size_t bytes() const { return bytes_; }
  bool valid() const { return valid_; }
  std::size_t lines() const { return line_starts_.size(); }
  std::size_t line_start(std::size_t line) const { return line < line_starts_.size() ? line_starts_[line] : bytes_; }
  std::size_t line_of(std::size_t byte) const;
  std::size_t byte_of(std::string_view text, std::size_t char_index) const;
  std::size_t char_of(std::string_view text, std::size_t byte) const;

 private:
  // A character boundary and the characters before it.
  struct Mark {
    std::size_t byte = 0;
    std::size_t chars = 0;
  };
  static_assert(sizeof(Mark) == 2 * sizeof(std::size_t), "held_bytes counts a mark as two words");

  LineStarts line_starts_ = LineStarts::one_line();
  std::vector<Mark> marks_{Mark{}};  // from {0, 0}, at most kMarkGap bytes (plus a character) apart
  std::size_t chars_ = 0;
  std::size_t bytes_ = 0;
  bool valid_ = true;
};

}  // namespace ui::edit
