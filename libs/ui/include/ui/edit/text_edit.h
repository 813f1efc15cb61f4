#pragma once
// Editing the text of one text input: the operations input dispatch applies, on the field's
// text, caret and selection anchor, without knowing the message type.
//
//   Field                      text (UTF-8, shared), caret and anchor (character indexes)
//     Field(chars, caret, anchor)          from characters (tests, callers outside the runtime)
//     Field(text, index, caret, anchor)    from a text as the runtime holds it, with its index
//                                          when known
//     text() size() index()    the text now, its characters, its index (made when first asked)
//     selection()              [start, end) when the anchor differs from the caret
//     delete_selection()       removes the selection; the caret goes to its start, the anchor away
//     selected_utf8() utf8()   copies of the selection and of the text
//     next_index()             the index of the edited text, from the old one and the change
//                              when the field changed once (what a keystroke costs), else anew
//     source() source_index() splice()    the text the field was made with, its index, and
//                              that one change in its bytes
//   FieldKind                  multi-line, Enter submits, masked, wrap width, font
//   Edit                       consumed (the event goes no further), changed (commit the text)
//   insertable(s, multi)       the characters of s that may enter a field, as UTF-8
//   insert_text(f, s, k)       text events and pastes: insertable characters at the caret
//   replace_text(f, s, c, k)   the whole text replaced (same filter), caret min(c, length)
//   type_char(f, c)            one typed character; control characters are consumed unused
//   plain_key(f, key, shift, k)    Enter, Backspace, Delete, arrows, Home, End without command/alt
//   word_key(f, key, shift)    Backspace, Delete, Left, Right by words (command or alt held)
//   command_char(f, c, k)      x cut, c copy, v paste, a select all, w delete the word before
//
// Shift rule of caret moves: with Shift the anchor stays (or is set where the caret was);
// without it the anchor goes. Caret moves never change the text. Cut deletes the selection only
// once the clipboard took it; a masked (password) field never hands its text to the clipboard.
//
// Cost: a caret move reads the characters it passes (and Up/Down the lines beside the caret);
// a change copies the text once. No operation converts or measures the whole text. A text that
// is not well-formed UTF-8 is edited as its reading (each bad sequence one U+FFFD), which is
// what a change commits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/geom.h"
#include "gfx/input.h"
#include "ui/edit/shared_text.h"
#include "ui/edit/text_index.h"

namespace ui::edit {

class Field {
 public:
  std::size_t caret = 0;               // clamped to size() by every operation
  std::optional<std::size_t> anchor{};  // as stored

  Field() = default;
  Field(std::u32string_view chars, std::size_t caret, std::optional<std::size_t> anchor = std::nullopt);
  Field(SharedText text, std::shared_ptr<const TextIndex> index, std::size_t caret,
        std::optional<std::size_t> anchor);

  const SharedText& text() const { return text_; }
  std::size_t size() const { return index().chars(); }
  const TextIndex& index() const;
  std::shared_ptr<const TextIndex> shared_index() const;

  std::optional<std::pair<std::size_t, std::size_t>> selection() const;
  std::size_t delete_selection();
  std::string selected_utf8() const;
  std::string utf8() const { return text_.str(); }

  // Characters [from, to) replaced by the well-formed UTF-8 text `with`; caret and anchor are
  // left to the caller.
  void replace(std::size_t from, std::size_t to, std::string_view with);
  // The byte where character i starts.
  std::size_t byte_of(std::size_t i) const { return index().byte_of(text_.view(), i); }

  std::shared_ptr<const TextIndex> next_index() const;
  // The text the field was made with (read as UTF-8) and its index, and the one change made to
  // it; no splice when unchanged or changed more than once.
  const SharedText& source() const { return changes_ == 0 ? text_ : source_; }
  const std::shared_ptr<const TextIndex>& source_index() const { return changes_ == 0 ? index_ : source_index_; }
  const std::optional<Splice>& splice() const { return splice_; }

 private:
  SharedText text_{};
  mutable std::shared_ptr<const TextIndex> index_{};  // of text_; made when first asked
  // Before the first change: the text and its index, and that change.
  SharedText source_{};
  std::shared_ptr<const TextIndex> source_index_{};
  std::optional<Splice> splice_{};
  std::size_t changes_ = 0;
};

struct FieldKind {
  bool multi_line = false;
  bool enter_submits = false;
  bool masked = false;
  float wrap_width = 1.0f;  // multi-line rows: max(full width - 4, 1)
  gfx::FontId font = 0;
};

struct Edit {
  bool consumed = false;
  bool changed = false;
  friend bool operator==(const Edit&, const Edit&) = default;
};

std::string insertable(std::string_view s, bool multi_line);
Edit insert_text(Field& f, std::string_view s, const FieldKind& k);
Edit replace_text(Field& f, std::string_view s, std::uint64_t caret, const FieldKind& k);
Edit type_char(Field& f, char32_t c);
Edit plain_key(Field& f, gfx::window::NamedKey key, bool shift, const FieldKind& k);
Edit word_key(Field& f, gfx::window::NamedKey key, bool shift);
Edit command_char(Field& f, char32_t c, const FieldKind& k);

std::u32string chars_of(std::string_view utf8);

}  // namespace ui::edit
