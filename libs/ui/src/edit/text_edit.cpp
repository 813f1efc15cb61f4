/*
 * Applies keys, typed characters, pastes and commands to a Field, and answers with an Edit that
 * says whether the input was consumed and whether the text changed. Caret and anchor are character
 * indices, while the text is UTF-8, so TextIndex translates between characters and bytes. The
 * edits change the text through Field::replace, which drops the index and remembers the first
 * change as a splice; next_index can then derive the new index from the old one. The caret may lie
 * past the end of the text, so the key handlers clamp it before they use it.
 */
#include "ui/edit/text_edit.h"

#include <algorithm>

#include "base/utf8.h"
#include "layout/unicode.h"
#include "ui/edit/caret.h"
#include "ui/runtime/clipboard.h"

namespace ui::edit {
namespace {

using gfx::window::NamedKey;

constexpr Edit kIgnored{false, false};
// Also the answer for input that is consumed without any visible effect, such as a word delete
// with nothing to delete.
constexpr Edit kMoved{true, false};
constexpr Edit kChanged{true, true};

// Covers line feed and tab too, which is why insertable tests for the line feed before it asks
// this.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_space(char32_t c) { return layout::char_class(c) == layout::CharClass::WhiteSpace; }

std::string utf8_of(char32_t c) {
  std::string out;
  base::utf8_append(out, c);
  return out;
}

// A position in well-formed UTF-8: a byte offset and the characters before it.
struct Cursor {
  std::size_t byte = 0;
  std::size_t index = 0;
};

bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// The character before c (c.index > 0), and c moved back over it.
char32_t step_back(std::string_view t, Cursor& c) {
  // Walks back over continuation bytes to the lead byte, at most four bytes in all. For "é" (C3
  // A9) with c.byte = 2, b passes A9 and stops at 0. This relies on the text being well-formed,
  // which the Field constructor sees to.
  std::size_t b = c.byte - 1;
  while (b > 0 && c.byte - b < 4 && is_continuation(t[b])) --b;
  c.byte = b;
  --c.index;
  return base::utf8_next(t, b).scalar;
}

// The character after c (c.index < size), and c moved over it.
char32_t step_forward(std::string_view t, Cursor& c) {
  const base::Utf8Step s = base::utf8_next(t, c.byte);
  c.byte += s.length;
  ++c.index;
  return s.scalar;
}

// Word boundaries as caret.h defines them on characters, read from the caret outwards.
std::size_t prev_word(const Field& f, std::size_t i) {
  const std::string_view t = f.text().view();
  Cursor c{f.byte_of(i), i};
  // `at` trails one step behind c, so when c has crossed the first character that is not a space,
  // `at` still stands just after it. In "foo  bar" from 5, `at` ends at 3 and the run before it is
  // measured from there.
  Cursor at = c;
  while (c.index > 0) {
    if (!is_space(step_back(t, c))) break;
    at = c;
  }
  if (at.index == 0) return 0;
  Cursor probe = at;
  const layout::CharClass k = layout::char_class(step_back(t, probe));
  at = probe;
  while (at.index > 0) {
    probe = at;
    if (layout::char_class(step_back(t, probe)) != k) break;
    at = probe;
  }
  return at.index;
}

std::size_t next_word(const Field& f, std::size_t i) {
  const std::size_t n = f.size();
  if (i >= n) return n;
  const std::string_view t = f.text().view();
  Cursor at{f.byte_of(i), i};
  Cursor probe = at;
  char32_t c = 0;
  while (at.index < n) {
    probe = at;
    c = step_forward(t, probe);
    if (!is_space(c)) break;
    at = probe;
  }
  // Past this point c holds the first character that is not a space, while `at` still stands
  // before it; the loop below reads it again as the first of its run.
  if (at.index == n) return n;
  const layout::CharClass k = layout::char_class(c);
  while (at.index < n) {
    probe = at;
    if (layout::char_class(step_forward(t, probe)) != k) break;
    at = probe;
  }
  return at.index;
}

// The start and the end (its line feed, or the text's end) of the caret's line.
std::size_t line_start_of(const Field& f, std::size_t i) {
  const TextIndex& x = f.index();
  const std::string_view t = f.text().view();
  return x.char_of(t, x.line_start(x.line_of(x.byte_of(t, i))));
}
std::size_t line_end_of(const Field& f, std::size_t i) {
  const TextIndex& x = f.index();
  const std::string_view t = f.text().view();
  const std::size_t line = x.line_of(x.byte_of(t, i));
  // The last line has no line feed to stop at, so its end is the end of the text.
  if (line + 1 >= x.lines()) return x.chars();
  // The byte before the next line's start is this line's line feed, which is where the caret
  // belongs at the end of a line.
  return x.char_of(t, x.line_start(line + 1) - 1);
}

// Up and Down look at the caret's line and the lines on either side only: those lines as
// characters, and the caret moved among them by the rule of caret.h.
std::size_t vertical(const Field& f, int direction, float width, gfx::FontId font) {
  const TextIndex& x = f.index();
  const std::string_view t = f.text().view();
  const std::size_t line = x.line_of(x.byte_of(t, f.caret));
  const std::size_t from = x.line_start(line > 0 ? line - 1 : 0);
  const std::size_t to = line + 2 < x.lines() ? x.line_start(line + 2) - 1 : x.bytes();
  const std::size_t first = x.char_of(t, from);
  const std::u32string lines = chars_of(t.substr(from, to - from));
  return first + vertical_move(lines, f.caret - first, direction, width, font);
}

// Caret moves: with Shift the anchor stays, or is set where the caret was; without, it goes.
Edit move_to(Field& f, std::size_t to, bool shift) {
  if (shift) {
    if (!f.anchor) f.anchor = f.caret;
  } else {
    f.anchor.reset();
  }
  // The clamp lets callers pass one past the end, as Right does with caret + 1.
  f.caret = std::min(to, f.size());
  return kMoved;
}

// Replaces the selection if there is one, else inserts at the caret. count must be the number of
// characters in utf8, not bytes, because the caret advances by it: "é" is two bytes but moves the
// caret by 1.
Edit insert_at_caret(Field& f, std::string_view utf8, std::size_t count) {
  std::size_t from = std::min(f.caret, f.size());
  std::size_t to = from;
  if (auto sel = f.selection()) {
    from = sel->first;
    to = sel->second;
  }
  f.replace(from, to, utf8);
  f.caret = from + count;
  f.anchor.reset();
  return kChanged;
}

Edit remove_range(Field& f, std::size_t from, std::size_t to) {
  f.replace(from, to, {});
  f.caret = from;
  f.anchor.reset();
  return kChanged;
}

}  // namespace

Field::Field(std::u32string_view chars, std::size_t caret_at, std::optional<std::size_t> anchor_at)
    : caret(caret_at), anchor(anchor_at) {
  std::string utf8;
  utf8.reserve(chars.size());
  for (char32_t c : chars) base::utf8_append(utf8, c);
  text_ = SharedText(std::move(utf8));
}

Field::Field(SharedText text, std::shared_ptr<const TextIndex> index, std::size_t caret_at,
             std::optional<std::size_t> anchor_at)
    : caret(caret_at), anchor(anchor_at), text_(std::move(text)), index_(std::move(index)) {
  // A text that is not well-formed is edited as its reading, character for character, so
  // that caret moves can step back over a character by its bytes.
  if (!this->index().valid()) {
    text_ = SharedText(base::utf8_lossy(text_.view()));
    // The index describes the bytes before the conversion, so it is dropped and made anew on the
    // next use.
    index_.reset();
  }
}

// Takes the index the text already carries, and reads the whole text only when there is none. It
// fills index_ from a const method, so calls on one Field from several threads need outside
// locking.
const TextIndex& Field::index() const {
  if (!index_) index_ = text_.made_index();
  if (!index_) index_ = std::make_shared<const TextIndex>(TextIndex::of(text_.view()));
  return *index_;
}

std::shared_ptr<const TextIndex> Field::shared_index() const {
  index();
  return index_;
}

// Both ends are clamped, and equal ends count as no selection. Anchor 5 with caret 2 gives {2, 5},
// so callers need not care which way it was made.
std::optional<std::pair<std::size_t, std::size_t>> Field::selection() const {
  if (!anchor) return std::nullopt;
  const std::size_t n = size();
  const std::size_t a = std::min(*anchor, n);
  const std::size_t c = std::min(caret, n);
  if (a == c) return std::nullopt;
  return std::pair{std::min(a, c), std::max(a, c)};
}

// The anchor goes even when nothing was selected, and the returned caret is within the text.
std::size_t Field::delete_selection() {
  if (auto sel = selection()) {
    replace(sel->first, sel->second, {});
    caret = sel->first;
  } else {
    caret = std::min(caret, size());
  }
  anchor.reset();
  return caret;
}

std::string Field::selected_utf8() const {
  auto sel = selection();
  if (!sel) return {};
  const std::size_t from = byte_of(sel->first);
  return std::string(text_.view().substr(from, byte_of(sel->second) - from));
}

void Field::replace(std::size_t from, std::size_t to, std::string_view with) {
  const std::size_t b0 = byte_of(from);
  // When `to` lies before `from`, nothing is removed and `with` is inserted at `from`.
  const std::size_t b1 = std::max(b0, byte_of(to));
  const std::string_view old = text_.view();
  // Built in full before text_ is replaced, since `old` views the current text. In "abcd",
  // replacing 1 to 3 with "xyz" reserves 4 - 2 + 3 = 5 bytes and gives "axyzd".
  std::string next;
  next.reserve(old.size() - (b1 - b0) + with.size());
  next.append(old.substr(0, b0)).append(with).append(old.substr(b1));
  // A splice describes one change against source_. Its offsets would not fit a second change, so
  // from then on there is no splice and next_index falls back to a full build.
  if (changes_ == 0) {
    source_ = text_;
    // Must be taken while text_ is still the old text; afterwards index_ is reset and a new one
    // would describe the new text.
    source_index_ = shared_index();
    splice_ = Splice{b0, b1, with.size()};
  } else {
    splice_.reset();
  }
  ++changes_;
  text_ = SharedText(std::move(next));
  index_.reset();
}

std::shared_ptr<const TextIndex> Field::next_index() const {
  // changes_ == 1 is exactly the state in which replace has left splice_ set, so it may be
  // dereferenced.
  if (!index_ && changes_ == 1 && source_index_) {
    index_ = std::make_shared<const TextIndex>(source_index_->spliced(source_.view(), text_.view(), *splice_));
  }
  return shared_index();
}

std::u32string chars_of(std::string_view utf8) {
  std::u32string out;
  // Each character takes at least one byte, so the byte count is enough room and push_back does
  // not reallocate.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const base::Utf8Step step = base::utf8_next(utf8, pos);
    out.push_back(step.scalar);
    pos += step.length;
  }
  return out;
}

std::string insertable(std::string_view s, bool multi_line) {
  std::string kept;
  kept.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const base::Utf8Step step = base::utf8_next(s, pos);
    const char32_t c = step.scalar;
    // A line feed depends on multi_line alone and other control characters are dropped: "a\r\nb"
    // becomes "a\nb" in a multi-line field and "ab" in a single-line one.
    if (c == U'\n' ? multi_line : !is_control(c)) base::utf8_append(kept, c);
    pos += step.length;
  }
  return kept;
}

Edit insert_text(Field& f, std::string_view s, const FieldKind& k) {
  const std::string kept = insertable(s, k.multi_line);
  // Input that is filtered away entirely leaves the selection in place instead of deleting it.
  if (kept.empty()) return kIgnored;
  return insert_at_caret(f, kept, base::utf8_count(kept));
}

// The whole text from outside (a platform text field): filtered like every other insertion, so
// no control character reaches the application through this road either.
Edit replace_text(Field& f, std::string_view s, std::uint64_t caret, const FieldKind& k) {
  const std::string kept = insertable(s, k.multi_line);
  // Runs even when nothing is kept, which empties the field. The caret is clamped afterwards,
  // against the new size.
  f.replace(0, f.size(), kept);
  f.caret = static_cast<std::size_t>(std::min<std::uint64_t>(caret, f.size()));
  f.anchor.reset();
  return kChanged;
}

// Refuses a line feed as well, whatever the kind of field; line breaks are typed through Enter in
// plain_key.
Edit type_char(Field& f, char32_t c) {
  if (is_control(c)) return kMoved;  // consumed, nothing typed
  return insert_at_caret(f, utf8_of(c), 1);
}

Edit plain_key(Field& f, NamedKey key, bool shift, const FieldKind& k) {
  const std::size_t n = f.size();
  f.caret = std::min(f.caret, n);
  switch (key) {
    case NamedKey::Enter:
      // With enter_submits, plain Enter is left to the caller and Shift+Enter breaks the line. A
      // single-line field ignores both.
      if (!k.multi_line || (!shift && k.enter_submits)) return kIgnored;
      return insert_at_caret(f, "\n", 1);
    case NamedKey::Backspace:
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      if (f.caret == 0) return kIgnored;
      return remove_range(f, f.caret - 1, f.caret);
    case NamedKey::Delete:
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      if (f.caret >= n) return kIgnored;
      // The removed character lies after the caret, so the caret keeps its index.
      f.replace(f.caret, f.caret + 1, {});
      f.anchor.reset();
      return kChanged;
    case NamedKey::Left:
      // Without Shift a selection collapses to its near edge rather than moving a further step:
      // with 2 to 5 selected, Left gives 2 and Right gives 5.
      if (auto sel = f.selection(); sel && !shift) {
        f.caret = sel->first;
        f.anchor.reset();
        return kMoved;
      }
      return move_to(f, f.caret == 0 ? 0 : f.caret - 1, shift);
    case NamedKey::Right:
      if (auto sel = f.selection(); sel && !shift) {
        f.caret = sel->second;
        f.anchor.reset();
        return kMoved;
      }
      return move_to(f, f.caret + 1, shift);
    case NamedKey::Home: return move_to(f, line_start_of(f, f.caret), shift);
    case NamedKey::End: return move_to(f, line_end_of(f, f.caret), shift);
    case NamedKey::Up:
    case NamedKey::Down:
      if (!k.multi_line) return kIgnored;
      return move_to(f, vertical(f, key == NamedKey::Up ? -1 : 1, k.wrap_width, k.font), shift);
    default: return kIgnored;  // Tab, Escape, paging, Insert, function and media keys
  }
}

Edit word_key(Field& f, NamedKey key, bool shift) {
  f.caret = std::min(f.caret, f.size());
  switch (key) {
    case NamedKey::Backspace: {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = prev_word(f, f.caret);
      // At the start of the text the key is still consumed, unlike plain Backspace, which is
      // ignored there.
      if (b == f.caret) return kMoved;
      return remove_range(f, b, f.caret);
    }
    case NamedKey::Delete: {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = next_word(f, f.caret);
      if (b == f.caret) return kMoved;
      const std::size_t at = f.caret;
      remove_range(f, at, b);
      return kChanged;
    }
    case NamedKey::Left: return move_to(f, prev_word(f, f.caret), shift);
    case NamedKey::Right: return move_to(f, next_word(f, f.caret), shift);
    default: return kIgnored;
  }
}

Edit command_char(Field& f, char32_t c, const FieldKind& k) {
  f.caret = std::min(f.caret, f.size());
  switch (c) {
    case U'x':
      if (!f.selection()) return kIgnored;
      // A password never leaves the field; and the selection is only deleted once the clipboard
      // holds it, so a busy clipboard loses nothing.
      if (k.masked || !runtime::clipboard::set_text(f.selected_utf8())) return kMoved;
      f.delete_selection();
      return kChanged;
    case U'c':
      if (!f.selection()) return kIgnored;
      // In a masked field the key is consumed but the clipboard stays as it was. A failed copy
      // gets the same answer, as the text is unchanged either way.
      if (!k.masked) static_cast<void>(runtime::clipboard::set_text(f.selected_utf8()));
      return kMoved;
    case U'v': {
      base::Result<std::string> pasted = runtime::clipboard::get_text();
      if (!pasted) return kMoved;
      const Edit e = insert_text(f, *pasted, k);
      // The paste counts as consumed even when insert_text kept nothing and answered kIgnored.
      return Edit{true, e.changed};
    }
    case U'a':
      // In an empty text both ends are 0, which selection() reports as nothing selected.
      f.anchor = 0;
      f.caret = f.size();
      return kMoved;
    case U'w': {
      if (f.selection()) {
        f.delete_selection();
        return kChanged;
      }
      const std::size_t b = prev_word(f, f.caret);
      if (b >= f.caret) return kMoved;
      return remove_range(f, b, f.caret);
    }
    default: return kIgnored;
  }
}

}  // namespace ui::edit
