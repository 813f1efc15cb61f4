#pragma once
// Editing the text of one text input: the operations input dispatch applies, on the field's
// characters, caret and selection anchor, without knowing the message type.
//
//   Field                      text (characters), caret (clamped), anchor (as stored)
//     selection()              [start, end) when the anchor differs from the caret
//     delete_selection()       removes the selection; the caret goes to its start, the anchor away
//   FieldKind                  multi-line, Enter submits, masked, wrap width, font
//   Edit                       consumed (the event goes no further), changed (commit the text)
//   insertable(s, multi)       the characters of s that may enter a field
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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/geom.h"
#include "gfx/input.h"

namespace ui::edit {

struct Field {
  std::u32string text{};
  std::size_t caret = 0;
  std::optional<std::size_t> anchor{};

  std::optional<std::pair<std::size_t, std::size_t>> selection() const;
  std::size_t delete_selection();
  std::string selected_utf8() const;
  std::string utf8() const;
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

std::u32string insertable(std::string_view s, bool multi_line);
Edit insert_text(Field& f, std::string_view s, const FieldKind& k);
Edit replace_text(Field& f, std::string_view s, std::uint64_t caret, const FieldKind& k);
Edit type_char(Field& f, char32_t c);
Edit plain_key(Field& f, gfx::window::NamedKey key, bool shift, const FieldKind& k);
Edit word_key(Field& f, gfx::window::NamedKey key, bool shift);
Edit command_char(Field& f, char32_t c, const FieldKind& k);

std::u32string chars_of(std::string_view utf8);

}  // namespace ui::edit
